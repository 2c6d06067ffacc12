// Which arrays are made where each statement starts. An array no DIM or ERASE names is made at
// the start; the others when a DIM of them runs or, as in the interpreter, when an element is
// first used (with ten as each bound); ERASE unmakes them. A DIM of an array perhaps made
// already has to look (the interpreter stops with "Duplicate Definition"); an element of an
// array not surely made has to make it first.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runnable/flow/reach.h"
#include "runnable/names.h"

namespace transbas::runnable::flow {

class ArrayStates {
 public:
  // Whether the array `fortran` is made on every path to `node`, or on some.
  bool surelyMade(int node, const std::string& fortran) const;
  bool perhapsMade(int node, const std::string& fortran) const;

 private:
  friend ArrayStates arrayStates(const Program&, const Nodes&, const Names&,
                                 const std::vector<std::optional<std::string>>&, const Reach&);
  bool known_ = false;  // false: nothing is sure, everything perhaps
  std::map<std::string, std::size_t> index_;
  std::vector<std::vector<char>> sure_, maybe_;  // per node, per array
};

// The arrays a statement uses elements of, its own expressions and the DEF FN bodies they
// call, as Fortran names.
std::vector<std::string> arraysUsed(const Stmt& s, const Names& names);

ArrayStates arrayStates(const Program& program, const Nodes& nodes, const Names& names,
                        const std::vector<std::optional<std::string>>& stops, const Reach& reach);

}  // namespace transbas::runnable::flow
