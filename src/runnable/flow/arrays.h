// Which arrays are made where each statement starts. An array no DIM or ERASE names is made at
// the start; the others when a DIM of them runs or, as in the interpreter, when an element is
// first used (with ten as each bound); ERASE unmakes them. A DIM of an array perhaps made
// already has to look (the interpreter stops with "Duplicate Definition"); an element of an
// array not surely made has to make it first.
//
// The same for the user functions: a DEF FN defines its name when its line runs, RUN and CLEAR
// forget every DEF; a call where its DEF has not surely run has to look.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runnable/flow/reach.h"
#include "runnable/names.h"

namespace transbas::runnable::flow {

// Things (arrays, functions) that statements make and unmake, followed along the paths.
class MadeStates {
 public:
  // Whether the thing `name` is made on every path to `node`, or on some.
  bool surelyMade(int node, const std::string& name) const;
  bool perhapsMade(int node, const std::string& name) const;

 private:
  friend MadeStates followMade(const Program&, const Nodes&,
                               const std::vector<std::optional<std::string>>&, const Reach&,
                               std::vector<std::string>, const std::vector<char>&,
                               std::vector<std::vector<std::size_t>>,
                               std::vector<std::vector<std::size_t>>);
  bool known_ = false;  // false: nothing is sure, everything perhaps
  std::map<std::string, std::size_t> index_;
  std::vector<std::vector<char>> sure_, maybe_;  // per node, per thing
};

// The arrays a statement uses elements of, its own expressions and the DEF FN bodies they
// call, as Fortran names.
std::vector<std::string> arraysUsed(const Stmt& s, const Names& names);
// The user functions the same may call, by their BASIC names ("FNA$").
std::vector<std::string> functionsCalled(const Stmt& s, const Names& names);

MadeStates arrayStates(const Program& program, const Nodes& nodes, const Names& names,
                       const std::vector<std::optional<std::string>>& stops, const Reach& reach);
// Made: the user functions whose DEF has run, by their BASIC names.
MadeStates functionStates(const Program& program, const Nodes& nodes, const Names& names,
                          const std::vector<std::optional<std::string>>& stops, const Reach& reach);

}  // namespace transbas::runnable::flow
