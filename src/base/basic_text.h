// BASIC's text and number rules, which every stage follows to the letter: 1-based positions,
// 0 for "not found", cuts that fail on a start before 1 or a negative length, VAL and STR$
// of single-precision numbers. The returned views borrow the text they cut.
#pragma once

#include <string>
#include <string_view>

#include "base/byte_search.h"

namespace transbas {

// The PC character set's vertical line (179): the bar between the two columns of the
// listing, shown by the console as the terminal's box character.
inline constexpr char kBarChar = static_cast<char>(179);

// The failure of a cut that the rules make invalid: RunError kUntranslatableStatement.
[[noreturn]] void failCut();

// MID$(text, start, length): throws RunError kUntranslatableStatement when start < 1 or
// length < 0; past the end it gives what is there, or nothing.
inline std::string_view mid(std::string_view text, long start, long length) {
  if (start < 1 || length < 0) failCut();
  auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from, static_cast<std::size_t>(length));
}
// MID$(text, start): everything from start on.
inline std::string_view mid(std::string_view text, long start) {
  if (start < 1) failCut();
  auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from);
}
// LEFT$(text, n): throws on n < 0.
inline std::string_view left(std::string_view text, long n) {
  if (n < 0) failCut();
  return text.substr(0, static_cast<std::size_t>(n));
}
// INSTR(start, text, pattern): position of the first occurrence at or after start, 0 when
// none; throws on start < 1. A start past the end finds nothing.
long instr(std::string_view text, std::string_view pattern, long start = 1);
// INSTR for one character, as most searches are (the first blank of a line).
inline long instr(std::string_view text, char pattern, long start = 1) {
  if (start < 1) failCut();
  auto from = static_cast<std::size_t>(start - 1);
  auto found = from >= text.size() ? std::string_view::npos : text.find(pattern, from);
  return found == std::string_view::npos ? 0 : static_cast<long>(found) + 1;
}
// INSTR(text, " "): the first blank, which ends a line's number and a statement's keyword;
// every line is searched for it, most of them a few bytes long.
inline long instrBlank(std::string_view text) {
  auto found = findAnyOf<' '>(text);
  return found == std::string_view::npos ? 0 : static_cast<long>(found) + 1;
}

// The long way of val below, for a text that may begin with a number.
float valOfNumber(std::string_view text);

// VAL: leading blanks skipped, then the longest number at the front (sign, digits with an
// optional point, an exponent E/e/D/d that needs a digit), rounded to single precision; 0
// when the text does not begin with a number. Beyond the range: the largest single value.
inline float val(std::string_view text) {
  // Most texts read here are unnumbered lines: blanks, then a letter.
  const std::size_t i = leadingBlanks(text);
  if (i == text.size() || (text[i] >= 'A' && text[i] <= 'Z')) return 0.0f;
  return valOfNumber(text.substr(i));
}

// STR$ of a single-precision number: " 12.25", "-5", " 1.234568E+08".
std::string strNumber(float x);
// STR$ less its first character: the text of labels and line numbers ("100"; -1 gives "1").
std::string numberText(float x);
// A number shown as a console item: STR$ followed by one blank (" 120 ").
std::string numberItem(float x);

// Letter case as the program folds it, for names and answers: only a-z and A-Z, whatever the
// locale, so that 8-bit bytes stay as they are.
inline char upperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
std::string upperCase(std::string_view text);
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The label field of a line without label.
inline const std::string kBlankField(6, ' ');

// The 6-column label field: the label text padded with blanks and cut to 6 columns.
std::string labelField(std::string_view labelText);

}  // namespace transbas
