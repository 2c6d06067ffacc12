// PRINT and LPRINT become a WRITE on unit 6 or 7 with a FORMAT built from the item list;
// CLS becomes a WRITE with a page-eject FORMAT. Every one of them takes a FORMAT label.
#pragma once

#include <string>
#include <string_view>

namespace transbas {

struct OutputGroup;
struct Statement;
struct Translation;

void translatePrint(Translation& translation, const Statement& statement, OutputGroup& group);
void translateCls(Translation& translation, const Statement& statement, OutputGroup& group);

// The edit descriptor of an output item, chosen from the first three characters of what is
// left of the list: "A6," for a "$" there, "I10," for a first letter I to N, else "F16.6,".
std::string_view printDescriptor(std::string_view rest);

}  // namespace transbas
