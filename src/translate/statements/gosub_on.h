// GOSUB n becomes CALL Sn; ON e GOTO becomes KGOTO=IFIX(e) and a computed GO TO; ON e GOSUB
// becomes KGOSUB=IFIX(e) and one IF (KGOSUB.EQ.k) CALL per target. An ON with neither word
// passes through unchanged.
#pragma once

namespace transbas {

struct OutputGroup;
struct Statement;
struct Translation;

void translateGosub(Translation& translation, const Statement& statement, OutputGroup& group);
void translateOn(Translation& translation, const Statement& statement, OutputGroup& group);

}  // namespace transbas
