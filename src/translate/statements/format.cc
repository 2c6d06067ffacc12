#include "translate/statements/format.h"

#include "base/basic_text.h"
#include "base/errors.h"

namespace transbas {

void takeHollerith(std::string_view& list, std::string& format) {
  long closing = instr(list, "\"", 2);
  if (closing == 0) refuseStatement("a quoted text that is not closed");
  long length = closing - 2;
  format += numberText(static_cast<float>(length));
  format += 'H';
  format += mid(list, 2, length);
  list = mid(list, closing + 2);
}

std::string_view itemDescriptor(std::string_view rest, std::string_view text) {
  if (left(rest, 3).find('$') != std::string_view::npos) return text;
  if (!rest.empty() && rest.front() >= 'I' && rest.front() <= 'N') return "I10,";
  return "F16.6,";
}

}  // namespace transbas
