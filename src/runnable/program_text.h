// The program's frame around its units: the declarations, the start (run-time, strings,
// arrays used without DIM, DATA), the units after `contains` (subroutines, DEF FN functions,
// the DATA loader) and the end.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runnable/node_code.h"

namespace transbas::runnable {

struct UnitText {
  std::string name;  // empty for the main program
  bool recursive = false;
  std::string heading;  // the comment above a subroutine
  std::string body;     // its statements, written at their depth
};

// Works out which DEF FN functions take the calling line (those whose body reports an error,
// or calls one that does) and which call themselves; sets the former on `x`.
void prepareFunctions(const Names& names, Expressions& x);

// Gives a choice among its DEFs at run time (names.h) to each user function named in `unsure`
// (those a call may reach before their DEF has run) and to each defined more than once; their
// calls take the line.
void chooseFunctions(Names& names, Expressions& x, const std::set<std::string>& unsure);

// A variable the emitter makes up: its type as declared ("real(4)") and its entity
// ("I_to = 0.0").
struct MadeUpVariable {
  std::string type;
  std::string entity;
};

// The whole program unit `programName`, its main program `units[0]`.
std::string programText(Context& c, std::string_view programName,
                        const std::vector<UnitText>& units,
                        const std::vector<MadeUpVariable>& madeUp);

}  // namespace transbas::runnable
