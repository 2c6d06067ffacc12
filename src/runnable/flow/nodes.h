// The statements of a program as a numbered list, the first piece of the middle stage:
// every statement is a node, in the order of the text, an IF's THEN part and then its ELSE
// part right after the IF; a NEXT that names several variables is a node for each. A node
// is known by its index, from which its place follows (line, statement, branch).
//
// The pairings the interpreter finds by reading the text are made here too: the NEXT of
// each FOR, the WEND of each WHILE.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runnable/model.h"
#include "runnable/names.h"

namespace transbas::runnable::flow {

struct Node {
  const Stmt* stmt = nullptr;  // read only
  int lineIndex = 0;           // in Program::lines
  int part = 0;                // the variable of a NEXT J,I: 0 for J, 1 for I
  int next = -1;               // the node that runs after it in the text; -1: the program ends
  int parent = -1;             // the IF whose branch holds it
  bool inElse = false;         // in the parent's ELSE part
  std::string place;           // "120", "120.2", "120.2t1", "120.3n2" (a NEXT's 2nd variable)
};

// Why a FOR has no NEXT to pair with: the interpreter stops at the FOR.
enum class Unpaired { kNone, kNoNext, kOtherVariable };

struct ForPairing {
  int next = -1;  // the NEXT part node, -1 when unpaired
  Unpaired why = Unpaired::kNone;
  int otherLine = 0;  // kOtherVariable: the line of the NEXT found
};

struct Nodes {
  std::vector<Node> nodes;
  std::vector<int> firstOfLine;  // per line index: its first node, -1 for an empty line
  int entry = -1;                // the first node of the program, -1 when there is none

  // For each node that is a FOR: its NEXT; for each NEXT part: the FOR it closes (-1: none).
  std::vector<ForPairing> forNext;
  std::vector<int> nextFor;
  // For each WHILE: its WEND (-1: none); for each WEND: its WHILE (-1: none).
  std::vector<int> whileWend;
  std::vector<int> wendWhile;

  // Error traps: the lines the program's ON ERROR GOTOs name (none: it arms no trap), and per
  // node whether it can fail into the trap. A statement that can is known to the trap by its
  // number, node + 1.
  struct Handler {
    int line = 0;  // as ON ERROR GOTO names it, what the run-time gives back
    int node = 0;  // where it goes on: a line with no statement goes on with the next one
  };
  std::vector<Handler> handlers;
  std::vector<char> raises;
  bool traps() const { return !handlers.empty(); }
  // The handler as a subroutine: when the program arms one handler whose statements go on
  // only among themselves and end in RESUME [0], RESUME NEXT, END, STOP or the program's end,
  // an error the trap takes is a call of it and its RESUME the return to the statement that
  // failed, to run it again or go on after it. `inHandler` marks its statements (empty: the handler
  // is no such subroutine, and `whyNoHandlerCall` says why).
  std::vector<char> inHandler;
  std::string whyNoHandlerCall;
  bool handlerRetries = false;  // it holds RESUME [0]: the statement that failed runs again
  bool handlerCalled() const { return !inHandler.empty(); }
  // RUN starts the program again from wherever it stands.
  bool runsAgain = false;

  // The first node of BASIC line `number`, none when the program has no such line.
  std::optional<int> lineStart(const Program& program, int number) const;
  // The node's own branch of an IF: the nodes of the THEN or ELSE part, in order.
  std::vector<int> thenNodes(int ifNode) const;
  std::vector<int> elseNodes(int ifNode) const;
};

// Numbers the statements of `program` and pairs its loops as the interpreter does.
Nodes numberNodes(const Program& program, const Names& names);

}  // namespace transbas::runnable::flow
