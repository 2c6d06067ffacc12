#include "structure/splitter.h"

#include <algorithm>
#include <cstring>

#include "base/basic_text.h"

namespace transbas {
namespace {

// Where `pattern` next occurs at or after `from`. The markers begin with a blank, and blanks
// are everywhere in a program, so the search is for the rarer rest of the marker, with a look
// at the character before it; a line of thousands of statements is then not searched blank by
// blank for each marker.
std::size_t findText(std::string_view text, std::string_view pattern, std::size_t from) {
  if (pattern.size() < 2 || pattern.front() != ' ') return text.find(pattern, from);
  std::string_view rest = pattern.substr(1);
  for (std::size_t at = text.find(rest, from + 1); at != std::string_view::npos;
       at = text.find(rest, at + 1)) {
    if (text[at - 1] == ' ') return at - 1;
  }
  return std::string_view::npos;
}

// The positions (1-based, 0 for none) that findOutsideQuotes gives for the markers of a line,
// found in one pass over it: a line of thousands of statements is not read once per marker.
struct Markers {
  long then = 0;         // the first " THEN "
  long firstIf = 0;      // the first " IF "
  long ifAfterThen = 0;  // the first " IF " after the first " THEN "
  long apostrophe = 0;   // the first " '"
  long rem = 0;          // the first " REM "
  // A colon that is the last character or stands before a non-blank, where blankAfterColons
  // puts a blank.
  bool colonWithoutBlank = false;
};

Markers findMarkers(std::string_view text) {
  Markers found;
  bool inside = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      inside = !inside;
    } else if (inside) {
      continue;
    } else if (c == ':') {
      if (i + 1 == text.size() || text[i + 1] != ' ') found.colonWithoutBlank = true;
    } else if (c == ' ') {
      std::string_view rest = text.substr(i + 1);
      long at = static_cast<long>(i) + 1;
      if (rest.starts_with("IF ")) {
        if (found.firstIf == 0) found.firstIf = at;
        if (found.then != 0 && found.ifAfterThen == 0) found.ifAfterThen = at;
      } else if (rest.starts_with("THEN ")) {
        if (found.then == 0) found.then = at;
      } else if (rest.starts_with("'")) {
        if (found.apostrophe == 0) found.apostrophe = at;
      } else if (rest.starts_with("REM ")) {
        if (found.rem == 0) found.rem = at;
      }
    }
  }
  return found;
}

// findOutsideQuotes(text, ":") in one pass: the cut loop looks for a colon once per statement.
long firstColonOutsideQuotes(std::string_view text) {
  // Most statements hold no quote before their colon: two byte searches settle them.
  const void* colon = std::memchr(text.data(), ':', text.size());
  if (!colon) return 0;
  auto at = static_cast<std::size_t>(static_cast<const char*>(colon) - text.data());
  if (!std::memchr(text.data(), '"', at)) return static_cast<long>(at) + 1;
  bool inside = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      inside = !inside;
    } else if (text[i] == ':' && !inside) {
      return static_cast<long>(i) + 1;
    }
  }
  return 0;
}

}  // namespace

long findOutsideQuotes(std::string_view text, std::string_view pattern, long start) {
  if (start < 1) start = 1;
  bool inside = false;
  std::size_t counted = 0;  // quotes before this position have been counted
  std::size_t from = static_cast<std::size_t>(start - 1);
  while (from < text.size()) {
    std::size_t found = findText(text, pattern, from);
    if (found == std::string_view::npos) return 0;
    inside ^= (std::count(text.begin() + static_cast<long>(counted),
                          text.begin() + static_cast<long>(found), '"') &
               1) != 0;
    counted = found;
    if (!inside) return static_cast<long>(found) + 1;
    from = found + 1;
  }
  return 0;
}

std::string blankAfterColons(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 8);
  bool inside = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      inside = !inside;
    } else if (c == ':' && !inside && (i + 1 == line.size() || line[i + 1] != ' ')) {
      out.append(line.substr(copied, i + 1 - copied));
      out += ' ';
      copied = i + 1;
    }
  }
  out.append(line.substr(copied));
  return out;
}

std::optional<MultipleIf> splitLine(std::string_view line, long indent,
                                    const std::function<void(std::string_view)>& emit) {
  // Most lines hold no colon: nothing to put a blank after, and nothing to cut.
  if (line.find(':') == std::string_view::npos) {
    long thenAt = findOutsideQuotes(line, " THEN ");
    if (thenAt != 0) {
      long secondIf = findOutsideQuotes(line, " IF ", thenAt);
      if (secondIf != 0)
        return MultipleIf{std::string(line), findOutsideQuotes(line, " IF "), secondIf};
    }
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    emit(line);
    return std::nullopt;
  }

  // Most colons have their blank already: such a line needs no copy with blanks put in.
  Markers markers = findMarkers(line);
  std::string withBlanks;
  std::string_view changed = line;
  if (markers.colonWithoutBlank) {
    withBlanks = blankAfterColons(line);
    changed = withBlanks;
    markers = findMarkers(changed);
  }
  if (markers.then != 0 && markers.ifAfterThen != 0) {
    return MultipleIf{std::string(changed), markers.firstIf, markers.ifAfterThen};
  }

  std::string_view prepared = changed;
  while (!prepared.empty() && prepared.back() == ' ') prepared.remove_suffix(1);
  // The prepared line is the changed line without its trailing blanks: its first marker of a
  // kind is the changed line's, unless that one runs into the blanks cut off.
  auto inPrepared = [&prepared](long at, std::size_t size) {
    return at != 0 && static_cast<std::size_t>(at) - 1 + size <= prepared.size() ? at : 0;
  };
  const long ifPos = inPrepared(markers.firstIf, 4);
  const long thenPos = inPrepared(markers.then, 6);
  const long apostrophe = inPrepared(markers.apostrophe, 2);
  const long rem = inPrepared(markers.rem, 5);
  long commentStart = apostrophe;
  if (rem != 0 && (commentStart == 0 || rem < commentStart)) commentStart = rem;

  std::string_view text = prepared;
  long consumed = 0;
  bool first = true;
  // The indentation stays in front; only the statement after it changes.
  std::string statement(static_cast<std::size_t>(indent), ' ');
  for (;;) {
    long colon = firstColonOutsideQuotes(text);
    bool separator = colon != 0 && !(commentStart > 0 && consumed + colon > commentStart) &&
                     !(ifPos > 0 && thenPos > 0 && consumed + colon > ifPos);
    std::string_view piece;
    if (separator) {
      piece = text.substr(0, static_cast<std::size_t>(colon - 1));
      text = mid(text, colon + 2);
      consumed += colon + 1;
    } else {
      piece = text;
      text = {};
    }
    if (first) {
      emit(piece);
    } else {
      statement.resize(static_cast<std::size_t>(indent));
      statement.append(piece);
      emit(statement);
    }
    if (text.empty()) return std::nullopt;
    first = false;
  }
}

long indentOf(std::string_view line) {
  return instr(line, " ");
}

std::optional<std::string> finalEndLine(std::string_view lastWritten, long indent) {
  if (lastWritten.find("END") != std::string_view::npos) return std::nullopt;
  return std::string(static_cast<std::size_t>(indent), ' ') + "END";
}

}  // namespace transbas
