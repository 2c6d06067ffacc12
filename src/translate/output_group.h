// All FORTRAN lines made from one structured BASIC line, in the order they are emitted:
// the lead pair, the pre-lines, the statement line, the post-lines, the tail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace transbas {

inline constexpr std::size_t kPostLineCapacity = 99;

struct OutputGroup {
  // The structured line as read, shown beside the statement line; borrowed from the reader of
  // the line, valid while the group is emitted.
  std::string_view basicText;
  std::string leadLine1;  // emitted, with leadLine2, only when non-empty
  std::string leadLine2;
  // At most 5: a subroutine header's two and the three a FOR puts before its DO.
  std::vector<std::string> preLines;
  std::string statementLine;
  std::vector<std::string> postLines;
  // The FORMAT lines of the statements of an IF's clauses, in clause order; they follow the
  // post-lines so that every WRITE and READ of the clauses keeps its FORMAT.
  std::vector<std::string> clauseTails;
  std::string tailLine;  // emitted only when non-empty
  bool isComplete = true;
};

// Appends a post-line; throws RunError kTooManyPostLines beyond the capacity.
void addPostLine(OutputGroup& group, std::string line);

// Whether the group is its statement line alone, as most are: no lead pair, pre-lines,
// post-lines, clause tails or tail.
inline bool holdsStatementLineOnly(const OutputGroup& group) {
  return group.leadLine1.empty() && group.preLines.empty() && group.postLines.empty() &&
         group.clauseTails.empty() && group.tailLine.empty();
}

// Calls `send` with every FORTRAN line of a complete group in emission order, the statement
// line flagged so that a listing can put the BASIC line beside it.
template <typename Send>
void forEachLine(const OutputGroup& group, Send&& send) {
  if (!group.leadLine1.empty()) {
    send(std::string_view(group.leadLine1), false);
    send(std::string_view(group.leadLine2), false);
  }
  for (const auto& line : group.preLines) send(std::string_view(line), false);
  send(std::string_view(group.statementLine), true);
  for (const auto& line : group.postLines) send(std::string_view(line), false);
  for (const auto& line : group.clauseTails) send(std::string_view(line), false);
  if (!group.tailLine.empty()) send(std::string_view(group.tailLine), false);
}

}  // namespace transbas
