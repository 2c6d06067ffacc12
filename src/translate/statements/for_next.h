// FOR becomes KFIRST, KLAST (and KSTEP) assignments, a DO on the loop's label with the
// control variable K<label>, and the loop variable set from it; NEXT becomes the labelled
// CONTINUE that ends the DO. FOR and NEXT take their label from the loop table in order.
#pragma once

namespace transbas {

struct OutputGroup;
struct Statement;
struct Translation;

void translateFor(Translation& translation, const Statement& statement, OutputGroup& group);
void translateNext(Translation& translation, const Statement& statement, OutputGroup& group);

}  // namespace transbas
