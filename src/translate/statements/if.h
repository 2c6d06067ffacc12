// IF condition THEN ... [ELSE ...] becomes a logical IF with GO TO jumps, skip and end labels
// with their CONTINUE landing points, and the translated statements of its clauses.
//
// Each clause statement is translated into a group of its own through the keyword dispatch,
// with the label field it is to carry; its lines then join the IF's group as post-lines (its
// lead pair, pre-lines, statement line, post-lines), and its FORMAT line joins the IF's
// tail. So every WRITE and READ of a clause keeps its FORMAT, an INPUT prompt stays under
// the condition, and a label given to a clause statement stands where that statement puts
// its own label.
#pragma once

#include <string>
#include <string_view>

namespace transbas {

struct OutputGroup;
struct Statement;
struct Translation;

void translateIf(Translation& translation, const Statement& statement, OutputGroup& group);

// The condition with the relational and logical operators in FORTRAN form, the twelve rules
// applied in their order, every occurrence each, wherever it stands. An AND or OR at the
// very first character makes the cut before it fail (RunError).
std::string rewriteCondition(std::string_view condition);

}  // namespace transbas
