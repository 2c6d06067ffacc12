// INPUT becomes a READ on unit 5 with its FORMAT, preceded, when the statement has a quoted
// prompt, by a WRITE on unit 6 with a FORMAT that shows the prompt. It takes two FORMAT labels.
#pragma once

#include <string_view>

namespace transbas {

struct OutputGroup;
struct Statement;
struct Translation;

void translateInput(Translation& translation, const Statement& statement, OutputGroup& group);

// The edit descriptor of an input variable: "A16," for a "$" among the first three
// characters, "I10," for a first letter I to N, else "F16.6,".
std::string_view inputDescriptor(std::string_view rest);

}  // namespace transbas
