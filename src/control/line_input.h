#pragma once

#include <string>
#include <string_view>

namespace transbas {

class Console;
class Keyboard;

// Shows the prompt and "? ", reads one line and returns it without the blanks around it.
// An answer holding a comma is refused with "?Redo from start" and asked again; the end of
// input is an empty answer. Input that does not come from a person is echoed, so that the
// output reads as the screen would.
std::string lineInput(Console& console, Keyboard& keyboard, std::string_view prompt);

// The answer without blanks (spaces, tabs) around it and without a carriage return.
std::string trimAnswer(std::string_view typed);

}  // namespace transbas
