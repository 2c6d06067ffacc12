// Both stages in memory on arbitrary bytes. Whatever the source holds and whenever Esc, a
// signal, a full disk or a missing printer strike, a run must end in one of its defined ways
// and leave whole lines behind; anything else stops the fuzzer.
//
// Input: a header of kHeaderSize bytes with the choices below, then the BASIC source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/basic_text.h"
#include "base/errors.h"
#include "control/console.h"
#include "control/run_flow.h"
#include "structure/line_source.h"
#include "structure/quoted_text.h"
#include "structure/splitter.h"
#include "test_support.h"
#include "translate/catalogue.h"
#include "translate/line_translator.h"

namespace {

using namespace transbas;
using namespace transbas::testing;

constexpr std::size_t kHeaderSize = 6;

// Header byte 0, one choice a bit.
constexpr unsigned kHardcopy = 1u << 0;
constexpr unsigned kNoStructuredFile = 1u << 1;
constexpr unsigned kNoFortranFile = 1u << 2;
constexpr unsigned kPrinterMissing = 1u << 3;
constexpr unsigned kTerminalKeyboard = 1u << 4;  // typed-ahead keys are thrown away
constexpr unsigned kSignalNotEsc = 1u << 5;      // the poll of byte 1 sees SIGTERM instead
constexpr unsigned kCommaAnswerFirst = 1u << 6;  // "?Redo from start" before the real answer
constexpr unsigned kAnswersRunOut = 1u << 7;     // only the source answer is given

// Header byte 5.
constexpr unsigned kTerminalConsole = 1u << 0;  // ANSI sequences and colours
constexpr unsigned kIntoDirectory = 1u << 1;    // the structured file goes to OUT/
constexpr unsigned kDirectoryExists = 1u << 2;

constexpr std::uint8_t kSmallReads = 32;

struct Choices {
  unsigned flags = 0;
  int escPoll = 0;    // byte 1; 0 for none
  int otherPoll = 0;  // byte 2; 0 for none
  // Byte 3: 0 for none, else the file that fills (bit 0: the ".FOR", else the ".SBA") and
  // the bytes it takes before it does (the other bits, times 32).
  int diskFull = 0;
  // Byte 4: how many bytes one read of a file gives when below kSmallReads, else all at
  // once. Small reads put line ends, CR LF pairs and Ctrl-Z at the borders of what was read;
  // such a run is made twice, the second time with whole reads.
  std::size_t readSize = 0;
  unsigned more = 0;  // byte 5
};

Choices readChoices(const std::uint8_t* data, std::size_t size) {
  Choices choices;
  if (size < kHeaderSize) return choices;
  choices.flags = data[0];
  choices.escPoll = data[1];
  choices.otherPoll = data[2];
  choices.diskFull = data[3];
  choices.readSize = data[4] < kSmallReads ? data[4] : 0;
  choices.more = data[5];
  return choices;
}

std::vector<std::string> answersFor(const Choices& choices) {
  std::vector<std::string> answers;
  if (choices.flags & kCommaAnswerFirst) answers.push_back("a,b");
  answers.push_back("prog.bas");
  if (choices.flags & kAnswersRunOut) return answers;
  if (choices.flags & kNoStructuredFile) {
    answers.push_back("N");
  } else {
    answers.push_back((choices.more & kIntoDirectory) ? "out/" : "");
  }
  answers.push_back((choices.flags & kHardcopy) ? "y" : "");
  answers.push_back((choices.flags & kNoFortranFile) ? "N" : "");
  return answers;
}

// The in-memory files, read in pieces of the chosen size.
class FuzzFileSystem : public MemoryFileSystem {
 public:
  explicit FuzzFileSystem(std::size_t readSize) : readSize_(readSize) {}
  std::unique_ptr<LineReader> openForReading(const std::string& name) override {
    auto bytes = content(name);
    if (!bytes) return MemoryFileSystem::openForReading(name);  // the fake's own failures
    return std::make_unique<PieceReader>(std::move(*bytes), readSize_);
  }

 private:
  std::size_t readSize_;
};

[[noreturn]] void fail(const char* what, const std::string& context) {
  std::fprintf(stderr, "transbas_fuzz: %s\n%s\n", what, context.c_str());
  std::abort();
}

// What a run leaves: its status (kInterrupted after the signal), the screen, the report, the
// printer's paper and every file.
constexpr int kInterrupted = -1;

struct Outcome {
  int status = kInterrupted;
  std::string screen;
  std::string errors;
  std::string printed;
  std::map<std::string, std::string> files;
};

Outcome runOnce(const Choices& choices, const std::string& source, std::size_t readSize) {
  FuzzFileSystem files(readSize);
  files.add("PROG.BAS", source);
  if (choices.more & kDirectoryExists) files.addDirectory("OUT");
  if (choices.diskFull != 0) {
    const char* structured = (choices.more & kIntoDirectory) ? "OUT/PROG.SBA" : "PROG.SBA";
    files.diskFullAfter((choices.diskFull & 1) ? "PROG.FOR" : structured,
                        static_cast<std::size_t>(choices.diskFull >> 1) * 32);
  }
  ScriptedKeyboard keyboard(answersFor(choices));
  if (choices.escPoll != 0) {
    if (choices.flags & kSignalNotEsc) {
      keyboard.signalAt(choices.escPoll, 15);
    } else {
      keyboard.escAt(choices.escPoll);
    }
  }
  if (choices.otherPoll != 0) keyboard.otherKeyAt(choices.otherPoll);
  if (choices.flags & kTerminalKeyboard) keyboard.asTerminal().typedAhead(2);
  MemoryPrinterPort printer;
  printer.available = !(choices.flags & kPrinterMissing);

  StringSink screen;
  StringSink errors;
  const bool terminal = (choices.more & kTerminalConsole) != 0;
  Console console(screen, terminal, terminal);
  Platform platform{console, keyboard, files, printer, errors};
  Outcome outcome;
  try {
    outcome.status = runTranslator(platform);
  } catch (const Interrupted& interrupted) {
    if (interrupted.signal != 15) fail("a signal nobody sent", std::to_string(interrupted.signal));
  }
  outcome.screen = std::move(screen.text);
  outcome.errors = std::move(errors.text);
  outcome.printed = std::move(printer.printed);
  outcome.files = std::move(files.files);
  return outcome;
}

// A file written by the run holds whole CR LF lines only.
void checkWholeLines(const Outcome& outcome) {
  for (const auto& [name, bytes] : outcome.files) {
    if (name == "PROG.BAS" || bytes.empty()) continue;
    if (!bytes.ends_with("\r\n")) fail("file ends inside a line", name);
  }
}

void checkOutcome(const Outcome& outcome, const Choices& choices) {
  checkWholeLines(outcome);
  const int status = outcome.status;
  if (status == kInterrupted) return;
  if (status != kExitDone && status != kExitAborted && status != kExitFatal) {
    fail("undefined exit status", std::to_string(status));
  }
  // A report on standard error comes with the fatal status and only with it.
  const std::string& errors = outcome.errors;
  if ((status == kExitFatal) != !errors.empty()) fail("report and status disagree", errors);
  if (status == kExitFatal && errors.find('\n') != errors.size() - 1) {
    fail("the report is not one line", errors);
  }
  if (status == kExitDone && outcome.screen.find("DONE") == std::string::npos) {
    fail("status 0 without DONE", outcome.screen);
  }
  // Without an error, the structured file ends in the final END rule.
  auto structured =
      outcome.files.find((choices.more & kIntoDirectory) ? "OUT/PROG.SBA" : "PROG.SBA");
  if (status != kExitFatal && structured != outcome.files.end()) {
    std::vector<std::string> lines = splitLines(structured->second);
    if (lines.empty() || lines.back().find("END") == std::string::npos) {
      fail("structured file without its END line", structured->second);
    }
  }
}

// The splitter's rules written out plainly, one character at a time, quotes counted from
// the front for every position: the splitter's searches, which jump from byte to byte and
// count each quote once, must give the same lines.
long plainFind(std::string_view text, std::string_view pattern, long start = 1) {
  bool inside = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!inside && static_cast<long>(i) + 1 >= start && text.substr(i).starts_with(pattern)) {
      return static_cast<long>(i) + 1;
    }
    if (text[i] == '"') inside = !inside;
  }
  return 0;
}

std::string plainBlankAfterColons(std::string_view line) {
  std::string out;
  bool inside = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    out += line[i];
    if (line[i] == '"') inside = !inside;
    if (line[i] == ':' && !inside && (i + 1 == line.size() || line[i + 1] != ' ')) out += ' ';
  }
  return out;
}

struct Split {
  std::vector<std::string> lines;
  bool refused = false;
  std::string changed;
  long firstIf = 0;
  long ifAfterThen = 0;
  bool operator==(const Split&) const = default;
};

// Where the condition of the line's first IF ends: the first " THEN ", or the first " GOTO "
// after that IF when it comes before the THEN and no ELSE stands between the IF and it.
long plainThen(std::string_view text) {
  const long then = plainFind(text, " THEN ");
  const long firstIf = plainFind(text, " IF ");
  if (firstIf == 0) return then;
  const long gotoAt = plainFind(text, " GOTO ", firstIf + 3);
  if (gotoAt == 0 || (then != 0 && then < gotoAt)) return then;
  const long elseAt = plainFind(text, "ELSE", firstIf);
  return elseAt != 0 && elseAt < gotoAt ? then : gotoAt;
}

Split plainSplit(std::string_view line) {
  Split split;
  const long indent = instr(line, " ");
  const std::string changed = plainBlankAfterColons(line);
  if (long then = plainThen(changed)) {
    if (long second = plainFind(changed, " IF ", then)) {
      return {{}, true, changed, plainFind(changed, " IF "), second};
    }
  }
  std::string prepared = changed;
  while (!prepared.empty() && prepared.back() == ' ') prepared.pop_back();
  const long ifPos = plainFind(prepared, " IF ");
  const long thenPos = plainThen(prepared);
  const long apostrophe = plainFind(prepared, " '");
  const long rem = plainFind(prepared, " REM ");
  long commentStart = apostrophe;
  if (rem != 0 && (commentStart == 0 || rem < commentStart)) commentStart = rem;
  std::string text = prepared;
  long consumed = 0;
  for (bool first = true;; first = false) {
    long colon = plainFind(text, ":");
    bool separator = colon != 0 && !(commentStart > 0 && consumed + colon > commentStart) &&
                     !(ifPos > 0 && thenPos > 0 && consumed + colon > ifPos);
    std::string statement = separator ? text.substr(0, static_cast<std::size_t>(colon - 1)) : text;
    text = separator ? std::string(mid(text, colon + 2)) : std::string();
    if (separator) consumed += colon + 1;
    if (!first) statement.insert(0, static_cast<std::size_t>(indent), ' ');
    split.lines.push_back(statement);
    if (text.empty()) return split;
  }
}

Split realSplit(std::string_view line) {
  Split split;
  auto refusal = splitLine(line, indentOf(line), [&](std::string_view statement) {
    split.lines.emplace_back(statement);
  });
  if (refusal) {
    return {{}, true, refusal->changedLine, refusal->firstIf, refusal->ifAfterThen};
  }
  return split;
}

// Every line of the source cut by the splitter and by the plain rules; the searches the IF
// translator makes, from every start, against the plain ones.
void checkSplitterAgainstPlainRules(const std::string& source) {
  std::size_t at = 0;
  while (at <= source.size()) {
    std::size_t end = std::min(source.find('\n', at), source.size());
    std::string_view line(source.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (realSplit(line) != plainSplit(line))
      fail("the splitter leaves the plain rules", std::string(line));
    if (blankAfterColons(line) != plainBlankAfterColons(line))
      fail("blanks after colons", std::string(line));
    for (std::string_view pattern : {":", "THEN", "ELSE", " IF ", " REM ", " GOTO "}) {
      OutsideQuotes finder(line);
      for (long start = 1; start <= static_cast<long>(line.size()) + 1 && start <= 64; ++start) {
        if (finder.find(pattern, start) != plainFind(line, pattern, start)) {
          fail("a search outside quotes", std::string(line));
        }
      }
    }
    at = end + 1;
  }
}

// The structured file through the catalogue and the translation once more: a translation
// that ends without an error must have taken exactly the loop entries the catalogue made, or
// the loops after the first miscounted statement are paired with the wrong labels.
void checkLoopEntries(const Outcome& outcome, const Choices& choices) {
  auto structured =
      outcome.files.find((choices.more & kIntoDirectory) ? "OUT/PROG.SBA" : "PROG.SBA");
  if (structured == outcome.files.end()) return;
  const std::vector<std::string> lines = splitLines(structured->second);
  try {
    Catalogue catalogue = catalogueProgram(linesOf(lines));
    Translation translation(catalogue);
    translateProgram(linesOf(lines), translation, [](const OutputGroup&) {});
    if (catalogue.loopCursor != catalogue.loopTable.size() + 1) {
      fail("the translation took other loop entries than the catalogue made",
           std::to_string(catalogue.loopCursor) + " after " +
               std::to_string(catalogue.loopTable.size()) + " entries");
    }
  } catch (const RunError&) {
    // A statement that cannot be translated ends the translation anywhere.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Choices choices = readChoices(data, size);
  const std::size_t skip = size < kHeaderSize ? 0 : kHeaderSize;
  const std::string source(reinterpret_cast<const char*>(data) + skip, size - skip);

  checkSplitterAgainstPlainRules(source);
  Outcome outcome = runOnce(choices, source, choices.readSize);
  checkOutcome(outcome, choices);
  checkLoopEntries(outcome, choices);
  // How the files are read, in small pieces or all at once, changes nothing.
  if (choices.readSize != 0) {
    Outcome whole = runOnce(choices, source, 0);
    if (whole.status != outcome.status || whole.screen != outcome.screen ||
        whole.errors != outcome.errors || whole.printed != outcome.printed ||
        whole.files != outcome.files) {
      fail("the run depends on the size of the reads", outcome.screen + "\n----\n" + whole.screen);
    }
  }
  return 0;
}
