#include "runnable/statements.h"

#include <map>
#include <optional>
#include <vector>

#include "runnable/fortran_text.h"

namespace transbas::runnable {
namespace {

std::string bounds(Writer& w, const Expr& array, int base) {
  std::string text;
  for (std::size_t i = 0; i < array.args.size(); ++i) {
    if (i) text += ", ";
    // A negative bound is "Illegal function call" (rt_dim).
    std::string bound = w.x.integer(array.args[i]).text;
    if (bound.find_first_not_of("0123456789") != std::string::npos)
      bound = std::string("rt_dim(").append(bound).append(", ").append(w.x.line()).append(")");
    text += std::to_string(base) + ":" + bound;
  }
  return text;
}

void writeLet(Writer& w, const Let& s) {
  Code target = w.x.target(s.target);
  Code value = w.x.value(s.value);
  if ((target.type == Type::kString) != (value.type == Type::kString)) throw TypeMismatch{};
  Code converted = w.x.as(value, target.type);
  writeStore(w, target.text, inRange(value, converted));
  untie(w, s.target);
}

void writeRead(Writer& w, const Read& s) {
  for (const Expr& e : s.targets) {
    Code target = w.x.target(e);
    if (target.type == Type::kString) {
      writeStore(w, target.text, "rt_read_str(" + w.x.line() + ")");
    } else {
      Code item{"rt_read_num(" + w.x.line() + ")", Type::kDouble, kAtom};
      writeStore(w, target.text, inRange(item, w.x.as(item, target.type)));
    }
    untie(w, e);
  }
}

void writeDim(Writer& w, const Dim& s) {
  const Names& names = w.names;
  std::set<std::string> dimmed;  // by this statement already
  for (const Expr& e : s.arrays) {
    const Array& a = *names.array(e.text);
    if (e.args.size() != a.rank) {
      w.diagnostics.error("array " + e.text + " is used with " + std::to_string(a.rank) +
                          " subscripts elsewhere and " + std::to_string(e.args.size()) + " here");
      throw SubscriptCount{};
    }
    std::string shape = bounds(w, e, names.optionBase());
    if (w.perhapsMade.count(a.fortran) || !dimmed.insert(a.fortran).second)
      w.out.line("if (allocated(" + a.fortran + ")) call rt_error('Duplicate Definition', " +
                 w.x.line() + ")");
    w.out.line("allocate(" + a.fortran + "(" + shape +
               "), source=" + w.x.numbers().initialValue(a.type, true) + ")");
  }
}

void writeSwap(Writer& w, const Swap& s) {
  Code first = w.x.target(s.first);
  Code second = w.x.target(s.second);
  if (first.type != second.type) throw TypeMismatch{};
  w.out.line("call rt_swap(" + first.text + ", " + second.text + ")");
}

// An integer seed is taken as its 16 bits, any other as a single.
void writeRandomize(Writer& w, const Randomize& s) {
  if (!s.seed) {
    w.out.line("call rt_randomize_ask()");
    return;
  }
  Code seed = w.x.numeric(*s.seed);
  // RANDOMIZE -1: a negative constant seeds as a single would.
  const Expr& e = *s.seed;
  if (e.kind == Expr::Kind::kUnary && e.text == "-" && e.args[0].kind == Expr::Kind::kNumber)
    seed = w.x.as(std::move(seed), Type::kSingle);
  if (seed.type == Type::kInteger)
    w.out.line("call bf_randomize_int(" + seed.text + ")");
  else
    w.out.line("call bf_randomize(" + w.x.as(std::move(seed), Type::kDouble).text + ")");
}

void writeMidAssign(Writer& w, const MidAssign& s) {
  Code target = w.x.target(s.target);
  if (target.type != Type::kString) throw TypeMismatch{};
  std::string start = w.x.integer(s.start).text;
  std::string length = s.length ? w.x.integer(*s.length).text : "-1";
  Code value = w.x.string(s.value);
  if (s.value.kind == Expr::Kind::kVariable && s.target.kind == Expr::Kind::kVariable &&
      value.text == target.text) {
    // MID$(C$,2)=C$ copies from the string as it changes.
    w.out.line("call rt_mid_set_self(" + target.text + ", " + start + ", " + length + ", " +
               w.x.line() + ")");
    return;
  }
  w.out.line("call rt_mid_set(" + target.text + ", " + start + ", " + length + ", " + value.text +
             ", " + w.x.line() + ")");
}

// --- files
void writeOpen(Writer& w, const Open& s) {
  std::string call = "call rt_open(" + w.x.string(s.mode).text + ", " + w.x.integer(s.number).text +
                     ", " + w.x.string(s.name).text + ", " + w.x.line();
  if (s.recordLength) call += ", " + w.x.integer(*s.recordLength).text;
  w.out.line(call + ")");
}

void writeClose(Writer& w, const Close& s) {
  if (s.numbers.empty()) return w.out.line("call rt_close_all(" + w.x.line() + ")");
  for (const Expr& number : s.numbers)
    w.out.line("call rt_close(" + w.x.integer(number).text + ", " + w.x.line() + ")");
}

// WRITE [#n,]: items between commas, strings in quotes; no file number is the screen.
void writeWrite(Writer& w, const Write& s) {
  std::string number = s.file ? w.x.integer(*s.file).text : "0";
  w.out.line("call rt_write_begin(" + number + ", " + w.x.line() + ")");
  for (const Expr& item : s.items) {
    Code c = w.x.value(item);
    if (c.type == Type::kString)
      w.out.line("call rt_write_str(" + c.text + ")");
    else
      w.out.line("call rt_write_num(" + w.x.numericOf(std::move(c)).text + ")");
  }
  w.out.line("call rt_write_end()");
}

void writeField(Writer& w, const Field& s) {
  w.out.line("call rt_field_start(" + w.x.integer(s.number).text + ", " + w.x.line() + ")");
  for (const FieldPart& part : s.parts) {
    if (w.x.target(part.variable).type != Type::kString) throw TypeMismatch{};
    w.out.line("call rt_field(" + std::to_string(*w.names.fieldSlot(part.variable.text)) + ", " +
               w.x.integer(part.width).text + ", " + w.x.line() + ")");
  }
}

// GET and PUT: a record number may go past the integers' range.
void writeRecord(Writer& w, const Record& s) {
  std::string call = std::string("call rt_") + (s.put ? "put(" : "get(") +
                     w.x.integer(s.number).text + ", " + w.x.line();
  if (s.record) call += ", nint(" + w.x.as(w.x.numeric(*s.record), Type::kDouble).text + ")";
  w.out.line(call + ")");
}

void writeJustify(Writer& w, const Justify& s) {
  Code target = w.x.target(s.target);
  if (target.type != Type::kString) throw TypeMismatch{};
  std::optional<int> slot;
  if (s.target.kind == Expr::Kind::kVariable) slot = w.names.fieldSlot(s.target.text);
  w.out.line(std::string("call rt_") + (s.right ? "rset(" : "lset(") +
             std::to_string(slot.value_or(0)) + ", " + target.text + ", " +
             w.x.string(s.value).text + ")");
}

// The arguments of a quiet statement the interpreter checks: each given one out of its range
// is Illegal function call (COLOR's on the text screen only).
void writeDeviceArguments(Writer& w, const Device& s) {
  struct Range {
    int low, high;  // high 0: the text screen's width
    bool textScreen;
  };
  static const std::map<std::string, std::vector<std::optional<Range>>> kRanges = {
      {"COLOR", {Range{0, 31, true}, Range{0, 15, true}, Range{0, 15, true}}},
      {"LOCATE",
       {Range{1, 25, false}, Range{1, 0, false}, Range{0, 1, false}, Range{0, 31, false},
        Range{0, 31, false}}},
      {"SOUND", {Range{37, 32767, false}}},
      {"KEY", {Range{1, 10, false}}},
      {"POKE", {std::nullopt, Range{0, 255, false}}},
      {"OUT", {std::nullopt, Range{0, 255, false}}},
      {"PALETTE", {Range{0, 15, false}, Range{-1, 63, false}}},
  };
  if (s.keyword == "WIDTH") {
    if (!s.args.empty() && s.places[0] == 0)
      w.out.line("call rt_width(" + w.x.integer(s.args[0]).text + ", " + w.x.line() + ")");
    return;
  }
  auto found = kRanges.find(s.keyword);
  if (found == kRanges.end()) return;
  // A list that ends in a comma lacks its last argument; LOCATE's may all be left out.
  if (s.endsInComma && s.keyword != "LOCATE" && s.keyword != "PALETTE")
    w.out.line("call rt_error('Missing operand', " + w.x.line() + ")");
  for (std::size_t i = 0; i < s.args.size(); ++i) {
    if (s.places[i] >= found->second.size() || !found->second[s.places[i]]) continue;
    const Range& r = *found->second[s.places[i]];
    w.out.line(std::string(r.textScreen ? "call rt_text_arg(" : "call rt_device_arg(") +
               w.x.integer(s.args[i]).text + ", " + std::to_string(r.low) + ", " +
               std::to_string(r.high) + ", " + w.x.line() + ")");
  }
}

// The screen of a translated program is text in a pipe: nothing of these shows. SCREEN keeps
// its mode, in which a graphics statement draws nothing; on the text screen the interpreter
// refuses it.
void writeDevice(Writer& w, const Device& s) {
  switch (s.kind) {
    case Device::Kind::kQuiet:
      w.diagnostics.warn(s.keyword + " does nothing here: the screen is text in a pipe");
      writeDeviceArguments(w, s);
      return;
    case Device::Kind::kScreen:
      w.diagnostics.warn("SCREEN only keeps its mode here: nothing is drawn");
      if (!s.args.empty())
        w.out.line("call rt_screen(" + w.x.integer(s.args[0]).text + ", " + w.x.line() + ")");
      return;
    case Device::Kind::kGraphics:
      w.diagnostics.warn(s.keyword +
                         " draws nothing here; on the text screen it is Illegal function call");
      w.out.line("call rt_graphics(" + w.x.line() + ")");
      return;
  }
}

}  // namespace

void untie(Writer& w, const Expr& target) {
  if (target.kind != Expr::Kind::kVariable) return;
  if (std::optional<int> slot = w.names.fieldSlot(target.text))
    w.out.line("call rt_field_unlink(" + std::to_string(*slot) + ")");
}

void writeRunError(Writer& w, const std::string& message) {
  w.out.line("call rt_error(" + quote(message) + ", " + w.x.line() + ")");
}

void writeStore(Writer& w, const std::string& target, const std::string& value) {
  // An element of a string array is set through a call: gfortran loses the array's bounds
  // when a subscript holds a call on the left of an assignment to the element's text.
  const std::string component = "%s";
  if (target.size() > component.size() &&
      target.compare(target.size() - component.size(), component.size(), component) == 0) {
    w.out.line("call rt_let(" + target.substr(0, target.size() - component.size()) + ", " + value +
               ")");
    return;
  }
  if (w.x.trapping())
    w.out.line("call rt_set(" + target + ", " + value + ")");
  else
    w.out.line(target + " = " + value);
}

bool isSimple(const Stmt& s) {
  return !(s.is<Goto>() || s.is<Gosub>() || s.is<Return>() || s.is<OnGoto>() || s.is<OnGosub>() ||
           s.is<If>() || s.is<For>() || s.is<Next>() || s.is<While>() || s.is<Wend>() ||
           s.is<End>() || s.is<Stop>() || s.is<SyntaxError>() || s.is<Resume>() || s.is<Run>());
}

std::optional<std::string> writeSimple(Writer& w, const Stmt& s) {
  return attempt(w, [&](Writer& in) {
    if (const auto* let = s.as<Let>()) return writeLet(in, *let);
    if (const auto* print = s.as<Print>()) return writePrint(in, *print);
    if (const auto* input = s.as<Input>()) return writeInput(in, *input);
    if (const auto* input = s.as<LineInput>()) return writeLineInput(in, *input);
    if (const auto* read = s.as<Read>()) return writeRead(in, *read);
    if (const auto* restore = s.as<Restore>()) {
      in.out.line("call rt_restore(" + std::to_string(restore->line.value_or(0)) + ")");
      return;
    }
    if (const auto* dim = s.as<Dim>()) return writeDim(in, *dim);
    if (const auto* swap = s.as<Swap>()) return writeSwap(in, *swap);
    if (const auto* erase = s.as<Erase>()) {
      for (const std::string& name : erase->arrays) {
        const std::string& array = in.names.array(name)->fortran;
        // An array erased already is not there to erase.
        in.out.line("if (.not. allocated(" + array + ")) call rt_error('Illegal function call', " +
                    in.x.line() + ")");
        std::string release = "if (allocated(" + array + ")) deallocate(";
        release.append(array).append(")");
        in.out.line(release);
      }
      return;
    }
    if (s.is<Cls>()) return in.out.line("call rt_cls()");
    if (s.is<OptionBase>()) {
      // After a DIM the base is fixed.
      for (const auto& [key, a] : in.names.arrays())
        if (a.dimmed)
          in.out.line("if (allocated(" + a.fortran + ")) call rt_error('Duplicate Definition', " +
                      in.x.line() + ")");
      return;
    }
    if (const auto* seed = s.as<Randomize>()) return writeRandomize(in, *seed);
    if (const auto* mid = s.as<MidAssign>()) return writeMidAssign(in, *mid);
    if (const auto* trap = s.as<OnError>())
      return in.out.line("call rt_on_error(" + std::to_string(trap->line) + ")");
    if (const auto* error = s.as<ErrorStatement>())
      return in.out.line("call rt_error_code(" + in.x.integer(error->code).text + ", " +
                         in.x.line() + ")");
    if (const auto* device = s.as<Device>()) return writeDevice(in, *device);
    if (s.is<Clear>()) {
      in.out.line("call clear_variables()");
      return in.out.line("call rt_clear()");
    }
    if (const auto* open = s.as<Open>()) return writeOpen(in, *open);
    if (const auto* close = s.as<Close>()) return writeClose(in, *close);
    if (const auto* write = s.as<Write>()) return writeWrite(in, *write);
    if (const auto* kill = s.as<Kill>())
      return in.out.line("call rt_kill(" + in.x.string(kill->name).text + ", " + in.x.line() + ")");
    if (const auto* rename = s.as<Rename>())
      return in.out.line("call rt_name(" + in.x.string(rename->from).text + ", " +
                         in.x.string(rename->to).text + ", " + in.x.line() + ")");
    if (const auto* field = s.as<Field>()) return writeField(in, *field);
    if (const auto* record = s.as<Record>()) return writeRecord(in, *record);
    if (const auto* justify = s.as<Justify>()) return writeJustify(in, *justify);
    if (const auto* unsupported = s.as<Unsupported>()) {
      in.diagnostics.warn(unsupported->keyword + " is not supported");
      in.out.line("call rt_unsupported(" + quote(unsupported->keyword) + ", " + in.x.line() + ")");
    }
    if (const auto* def = s.as<DefFn>()) {
      // From here on a call runs this DEF.
      if (const Choice* choice = in.names.choice(def->name))
        for (const Function* f : in.names.definitions(def->name))
          if (f->def == def) in.out.line(choice->state + " = " + std::to_string(f->number));
      return;
    }
    // REM, DATA and DEFINT write nothing where they stand.
  });
}

}  // namespace transbas::runnable
