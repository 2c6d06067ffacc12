// Double-quoted texts in a BASIC line: nothing inside one is a colon or a marker, for the
// splitter and the IF translator alike. This is the one place that tracks quotes.
//
// Positions are 1-based, 0 for "not found", as everywhere in the core (BASIC's INSTR).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace transbas {

// Finds patterns outside quoted texts, front to back, counting each quote of `text` once: a
// search may start anywhere, but one that starts at or after the previous one goes on
// counting where that one stopped, so that a line is read once for all its colons.
class OutsideQuotes {
 public:
  // *text must outlive the finder.
  explicit OutsideQuotes(std::string_view text) : text_(text) {}

  // Position of the first occurrence of `pattern` at or after `start` whose first character
  // lies outside quoted texts, the quotes counted from the first character of the text; 0
  // when there is none. `pattern` must not hold a quote.
  long find(std::string_view pattern, long start = 1);

 private:
  std::string_view text_;
  std::size_t counted_ = 0;  // the quotes before this offset have been counted
  bool inside_ = false;      // whether offset counted_ lies inside a quoted text
  // The offset of the first quote at or after counted_ (npos for none), while known: most
  // lines hold no quote, and are then searched for one only once.
  std::size_t nextQuote_ = 0;
  bool nextQuoteKnown_ = false;
};

inline long findOutsideQuotes(std::string_view text, std::string_view pattern, long start = 1) {
  return OutsideQuotes(text).find(pattern, start);
}

// A blank put after every colon outside quoted texts that is the last character or stands
// before a non-blank.
std::string blankAfterColons(std::string_view line);
// The same into *out, which is left as it was when no colon lacks its blank; false then.
bool blankAfterColons(std::string_view line, std::string& out);

}  // namespace transbas
