// The decisions of the middle stage, each with its reason: for every FOR whether it is a
// Fortran DO or keeps the interpreter's loop stack, for every GOSUB target whether it is an
// internal subroutine or keeps the GOSUB stack, which program unit each statement belongs
// to, and whether a unit's jumps are written as Fortran constructs (its graph is reducible)
// or as labels and gotos. The emitter only writes what is decided here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runnable/flow/graph.h"
#include "runnable/flow/nodes.h"
#include "runnable/flow/reach.h"

namespace transbas::runnable::flow {

struct Options {
  // Every construct on the run-time stacks and every jump a goto: the form that decides
  // everything at run time, kept to check the structured form against.
  bool dynamic = false;
};

enum class LoopForm {
  kDo,     // a DO construct: `V = a; if (V > V_to) V = V + s; do while (V <= V_to) ...`
  kStack,  // the loop stack: rt_for, rt_next
  kStops,  // the FOR stops the program (no NEXT, a string variable, a bound in error)
};

struct Loop {
  int next = -1;  // the NEXT part it pairs with
  LoopForm form = LoopForm::kStack;
  std::string reason;
  int test = -1;  // kDo: the node of its test, before each pass
  int slot = 0;   // kDo: 0, or 1, 2 ... for a loop of the same variable open at the same time
  // kDo: a loop kept on the stack may be open inside it at its NEXT, which ends such loops as
  // the interpreter's NEXT does: the stack goes back to where it stood at the FOR.
  int dropsAbove = -1;  // the FOR of one such loop, or -1
};

enum class CallForm {
  kSubroutine,  // an internal subroutine reached by `call`
  kStack,       // the GOSUB stack: rt_gosub, a jump, rt_return and a jump back
};

struct Sub {
  int line = 0;  // its BASIC line
  CallForm form = CallForm::kStack;
  std::string reason;
  int unit = 0;  // kSubroutine: its unit
};

// An edge of the graph as decided: `to` a node (a statement or a loop test), or Step::kEnd.
struct Edge {
  int to = Step::kEnd;
  Step::Kind kind = Step::Kind::kNext;
  int choice = 0;
};

// A program unit: the main program, or an internal subroutine. A subroutine holds the
// statements that run under the same GOSUB targets: a target's own statements, or those two
// targets share (one running on into the other, two with a common tail). Where a unit runs on
// into another, it calls it and returns.
struct Unit {
  int entry = -1;            // -1: the main program of a program without statements
  int sub = -1;              // the subroutine's entry node; -1 for the main program
  std::vector<int> members;  // its statement nodes in the order of the text
  bool structured = true;    // false: labels and gotos
  bool recursive = false;    // calls itself, through others or not
  std::string reason;        // why not structured, or what structuring it took
  // The error trap's handler, which each statement that can fail calls when the trap took
  // its error; its RESUME [NEXT] returns. `returns`: it holds a RESUME (else it always ends
  // the program).
  bool handler = false;
  bool returns = false;
};

// A node of the plan's graphs: a statement, the test of a DO loop before each pass, or a copy
// of either made to give an irreducible loop one entry.
struct PlanNode {
  int statement = -1;  // the statement it writes; -1 for a loop test
  int test = -1;       // a loop test: its FOR statement
  int copyOf = -1;     // a copy: the plan node copied
};

struct Plan {
  bool complete = true;  // the paths were all followed
  std::string why;       // when not
  // The first `statements` nodes are the statements, by their numbers; then the loop tests,
  // then the copies.
  std::vector<PlanNode> nodes;
  std::vector<std::vector<Edge>> edges;  // per plan node
  std::map<int, Loop> loops;             // by FOR node
  std::map<int, Sub> subs;               // by entry node
  std::vector<int> unitOf;               // per plan node: its unit, -1 when never reached
  std::vector<Unit> units;               // units[0]: the main program
  // The stack GOSUBs' return points (the node after the GOSUB, or Step::kEnd), numbered
  // from 1 in the order of the text; their numbers are what rt_gosub keeps.
  std::map<int, int> returnPoints;
  std::size_t statements = 0;

  bool isTest(int node) const { return nodes[static_cast<std::size_t>(node)].test >= 0; }
  int forOfTest(int node) const { return nodes[static_cast<std::size_t>(node)].test; }
  int statementOf(int node) const { return nodes[static_cast<std::size_t>(node)].statement; }
  bool isCopy(int node) const { return nodes[static_cast<std::size_t>(node)].copyOf >= 0; }
  // The graph of one unit, for its layout: its nodes' edges, the rest empty.
  Graph graphOf(int unit) const;
};

// Gives the loops of `unit` that are entered at more than one place a single entry, by
// copying statements (at most `budget` of them); false when that does not make the unit's
// graph reducible within the budget (the plan is then partly changed).
bool splitLoops(Plan& plan, int unit, std::size_t budget);

// Decides for `program` (numbered as `nodes`, `stops` as explore() takes them).
Plan plan(const Program& program, const Names& names, const Nodes& nodes, const Reach& reach,
          const std::vector<std::optional<std::string>>& stops, const Options& options);

// A compact text of the decisions and of the graph, for tests and for reading: one line a
// node ("120.2 FOR -> 120.3 enter, 160 skip [main]"), then the loops, the subroutines and the
// units with their reasons.
std::string dump(const Program& program, const Nodes& nodes, const Plan& plan);

}  // namespace transbas::runnable::flow
