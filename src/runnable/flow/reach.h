// Where the program can go, and with what on the interpreter's two stacks: the open loops
// and the GOSUBs waiting for their RETURN. The program is run over every path at once; what a
// path does not decide (a condition, an answer, a value) goes both ways.
//
// The stacks are the interpreter's: a FOR opens its loop unless its start is past its limit
// (a loop of the same FOR still open stays where it is on the stack); a NEXT continues only
// the loop of the FOR it was paired with, ending the loops opened above it, and stops the
// program when that loop is not open; RETURN takes the innermost GOSUB and leaves the loops.
//
// The GOSUB stack is followed exactly (its innermost calls, when it keeps growing). The loop
// stack is followed as what holds on every path that meets at a statement: the loops surely
// open, those perhaps open, and for two loops perhaps open together, which may lie above
// which. That is enough to know, at each NEXT, whether its loop is always open and which
// loops a NEXT may end, and it stays small where loops are left open by jumps.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runnable/flow/nodes.h"

namespace transbas::runnable::flow {

// A GOSUB waiting for its RETURN: the GOSUB or ON ... GOSUB node and which of its lines.
// An error that called the trap's handler is kept as such a call: its site is the statement
// that failed, its choice kTrap.
struct Call {
  static constexpr int kTrap = -1;
  int site = 0;
  int choice = 0;  // the position in an ON ... GOSUB list, 0 for GOSUB
  auto operator<=>(const Call&) const = default;
};

// The loop stack as known at a statement (FOR nodes, sorted).
struct Loops {
  std::vector<int> sure;   // open on every path here
  std::vector<int> maybe;  // open on some path (holds `sure`)
  // (a, b): on some path both are open with a above b.
  std::vector<std::pair<int, int>> above;
  bool operator==(const Loops&) const = default;

  bool surelyOpen(int loop) const;
  bool perhapsOpen(int loop) const;
  bool mayLieAbove(int upper, int lower) const;
};

// A statement reached with a GOSUB stack, and what is known of the loops there.
struct Reached {
  std::vector<Call> calls;   // innermost last
  bool deeperCalls = false;  // more GOSUBs wait below those followed, their returns unknown
  Loops loops;
};

// How a node hands the program on, as the interpreter runs it. `to` is a node, or kEnd when
// the program ends there (the last line runs out, a RETURN to a GOSUB that was the last
// statement).
struct Step {
  enum class Kind {
    kNext,     // on to the node after, or the node a jump names
    kTrue,     // IF or WHILE: the condition holds
    kFalse,    // it does not
    kCase,     // ON: `choice` is the position in its list
    kDefault,  // ON: none of the list (0, or past its end)
    kEnter,    // FOR: its loop runs
    kSkip,     // FOR: its start is past its limit
    kAgain,    // NEXT: the loop runs again
    kDone,     // NEXT: the loop is over
    kCall,     // GOSUB, ON GOSUB: into the subroutine
    kReturn,   // RETURN: back after its GOSUB
    kTrap,     // an error the trap takes: to a handler
    kResume,   // RESUME: `choice` is the number of the statement that failed (0: RESUME n)
  };
  static constexpr int kEnd = -1;
  int to = kEnd;
  Kind kind = Kind::kNext;
  int choice = 0;
};

struct Reach {
  // False when the paths grew beyond what is followed: nothing can then be proven, and `why`
  // says so.
  bool complete = true;
  std::string why;
  // Per node, each GOSUB stack it is reached with; empty for a node never reached.
  std::vector<std::vector<Reached>> at;
  // Per node, the steps it can take, deduplicated, in order.
  std::vector<std::vector<Step>> steps;
  // Per FOR: the nodes from which its NEXT can still be reached without the FOR running
  // again (where a loop of it left open still matters). Empty when not worked out (a very
  // long program): every loop then counts as live everywhere.
  std::map<int, std::vector<char>> live;

  bool isLive(int loop, int node) const;
};

// The target of a jump to `line` from `node`: its first node, or none when the program has
// no such line (the interpreter stops with "Undefined line number").
std::optional<int> jumpTarget(const Program& program, const Nodes& nodes, int line);
// The line a GOSUB or an ON ... GOSUB names at `choice`.
int calledLine(const Stmt& s, int choice);

// Runs `program` over all its paths. `stops[i]` holds the run-time error node i stops with
// whenever it runs (a type mismatch found while writing it), none when it runs normally.
Reach explore(const Program& program, const Nodes& nodes,
              const std::vector<std::optional<std::string>>& stops);

// For a program whose handler nodes.handlerCalled() found to be a subroutine, explored as
// such: why the paths forbid it after all (the handler entered without an error, a statement
// that fails choosing where the program goes on by a list or a stack, or a choice that fails
// under a handler that may RESUME it), or "" when they do not.
std::string whyHandlerNotCalled(const Program& program, const Nodes& nodes, const Reach& reach);
// The statements that can fail elsewhere but not where they stand: a GOSUB to a line there
// is, a RETURN reached only with a GOSUB waiting, a NEXT of a single reached only with its
// loop open.
std::vector<int> cannotFail(const Nodes& nodes, const Reach& reach,
                            const std::vector<std::optional<std::string>>& stops);

// The steps each node can take with any stacks at all: a RETURN to after every GOSUB, a NEXT
// both ways. For the form that decides everything at run time, and where explore() could not
// follow every path.
std::vector<std::vector<Step>> everyStep(const Program& program, const Nodes& nodes,
                                         const std::vector<std::optional<std::string>>& stops);

}  // namespace transbas::runnable::flow
