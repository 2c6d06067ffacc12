// The text rules of free-form Fortran that the emitter writes by: character literals and the
// 132-column line limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace transbas::runnable {

constexpr std::size_t kFortranLineLimit = 132;

// A Fortran expression for `text`: a character literal with its quotes doubled; control and
// non-ASCII characters joined in as achar(N).
std::string quote(std::string_view text);

// Cuts a line longer than the limit into continuation lines ("&" at the end of a line and
// at the start of the next, which also continues a character literal or a name).
std::string wrapFortranLine(std::string_view line);

// Fortran lines as they are written, each indented by the constructs it stands in (two
// blanks a level, the program's statements at level 1); statement labels at the margin.
class FortranOut {
 public:
  // What it keeps of the lines: the text (indented, cut), the statements as given, or both.
  enum class Keeps { kBoth, kText, kStatements };
  explicit FortranOut(int depth = 1, Keeps keeps = Keeps::kBoth) : depth_(depth), keeps_(keeps) {}

  void line(std::string_view statement);
  void label(int number);               // "N continue"
  void comment(std::string_view text);  // "! text", control characters as blanks
  void indent() { ++depth_; }
  void outdent() { --depth_; }
  int depth() const { return depth_; }
  Keeps keeps() const { return keeps_; }
  void append(const FortranOut& other);
  void append(FortranOut&& other);
  bool empty() const { return text_.empty() && statements_.empty(); }
  const std::string& text() const { return text_; }
  // The text, handed over.
  std::string takeText() { return std::move(text_); }
  // The statements given to line(), as given (unindented, not cut).
  const std::vector<std::string>& statements() const { return statements_; }
  // The statements given so far, handed over; the text starts again empty.
  std::vector<std::string> takeStatements();

 private:
  std::string text_;
  std::vector<std::string> statements_;
  int depth_;
  Keeps keeps_;
};

}  // namespace transbas::runnable
