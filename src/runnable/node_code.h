// What each node of the plan does, written once for both layouts: its own lines of Fortran
// and its ways on, each with the lines it runs on that way and where it goes. A layout only
// turns the ways into Fortran: gotos, or IF and SELECT CASE constructs with EXIT and CYCLE.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runnable/expressions.h"
#include "runnable/flow/arrays.h"
#include "runnable/flow/plan.h"
#include "runnable/names.h"

namespace transbas::runnable {

// Where a way goes: a node, the program's end, or nowhere (its lines stop the program).
constexpr int kProgramEnd = flow::Step::kEnd;
constexpr int kNowhere = -2;
constexpr int kUnitEnd = -3;  // a subroutine's RETURN

struct Way {
  Code condition;  // kTest: the first way's condition (a Fortran logical); the second: not it
  std::vector<int> cases;         // kSelect: the values that take it; empty: every other value
  std::vector<std::string> code;  // lines run on this way, before it goes on
  int to = -2;                    // a node, kProgramEnd, kNowhere or kUnitEnd
};

struct NodeCode {
  enum class Kind {
    kOn,      // ways[0] alone
    kTest,    // ways[0] when ways[0].condition holds, else ways[1]
    kSelect,  // select case (selector): the ways by their cases
  };
  std::vector<std::string> code;  // the node's own lines, before it chooses its way
  Kind kind = Kind::kOn;
  std::string selector;
  std::vector<Way> ways;
  // In a program with an error trap, the number of a statement that can fail: each way first
  // asks whether it failed into the trap. 0: no such check.
  int trap = 0;
};

// The names and numbers the written program shares between its units.
struct Shared {
  std::map<int, int> stackFors;            // FOR node kept on the stack: its number for rt_for
  std::map<int, std::string> subroutines;  // entry node: its subroutine's name
  std::map<int, std::string> limits;       // DO FOR node: its limit's variable, if it has one
  std::map<int, std::string> steps;        // DO FOR node: its step's variable, if it has one
  std::map<int, std::string> depths;       // DO FOR node: the loop stack's depth at it, if kept
  flow::MadeStates arrays;                 // which arrays are made where
};

// What the check pass finds, by node: the run-time error a node stops with whenever it runs
// (a type mismatch, an undefined function), none when it runs; and for a simple statement that
// runs on, the lines it was written with, which the layouts take as they are (a DIM, whose
// lines depend on the arrays made before it, has none kept and is written again). They hold
// while nothing decided after the check changes how a statement is written: where something
// does (functions chosen at run time), the emitter drops them all.
struct Checks {
  std::vector<std::optional<std::string>> stops;
  std::vector<std::optional<std::vector<std::string>>> written;
};

struct Context {
  const Program& program;
  Names& names;  // for the names the layouts make up
  const flow::Nodes& nodes;
  const flow::Plan& plan;
  const std::vector<std::optional<std::string>>& stops;
  const std::vector<std::optional<std::vector<std::string>>>& written;  // Checks::written
  Expressions& x;
  Diagnostics& diagnostics;
  Shared& shared;
};

// Each node's fate before anything is decided (Checks). The diagnostics of every statement
// are given here, once.
Checks findStops(const Program& program, const Names& names, const flow::Nodes& nodes,
                 Expressions& x, Diagnostics& diagnostics);

// The code of `node` (a statement or a loop test). Writing it again gives the same text.
NodeCode codeOf(Context& c, int node);

// The BASIC line number of a node (a loop test: its FOR's).
int lineNumberOf(const Context& c, int node);

// The bounds an array has before any DIM: "0:10" a subscript (or from OPTION BASE).
std::string implicitBounds(const Names& names, std::size_t rank);

}  // namespace transbas::runnable
