#include "control/line_input.h"

#include "base/errors.h"
#include "control/console.h"
#include "control/keyboard.h"

namespace transbas {

std::string trimAnswer(std::string_view typed) {
  if (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
  auto first = typed.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  auto last = typed.find_last_not_of(" \t");
  return std::string(typed.substr(first, last - first + 1));
}

std::string lineInput(Console& console, Keyboard& keyboard, std::string_view prompt) {
  for (;;) {
    std::string shown = std::string(prompt) + "? ";
    if (!keyboard.editsLines()) console.print(shown);
    console.flush();
    std::optional<std::string> typed = keyboard.readLine(shown);
    std::string_view asTyped = typed ? std::string_view(*typed) : std::string_view();
    if (!asTyped.empty() && asTyped.back() == '\r') asTyped.remove_suffix(1);
    if (keyboard.interactive()) {
      console.noteLineEntered();
    } else {
      console.printLine(escapeControls(asTyped));
    }
    std::string answer = trimAnswer(asTyped);
    if (answer.find(',') == std::string::npos) return answer;
    console.printLine("?Redo from start");
  }
}

}  // namespace transbas
