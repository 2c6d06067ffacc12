// The text rules of free-form Fortran that the emitter writes by: character literals and the
// 132-column line limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace transbas::runnable {

constexpr std::size_t kFortranLineLimit = 132;

// A Fortran expression for `text`: a character literal with its quotes doubled; control and
// non-ASCII characters joined in as achar(N).
std::string quote(std::string_view text);

// Cuts a line longer than the limit into continuation lines ("&" at the end of a line and
// at the start of the next, which also continues a character literal or a name).
std::string wrapFortranLine(std::string_view line);

}  // namespace transbas::runnable
