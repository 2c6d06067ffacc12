/*
 * Gathers the scalars, arrays and DEF FN functions of a BASIC program and gives them Fortran names
 * that do not clash, upper and lower case counting as the same. The constructor first settles the
 * default type of each letter, since keys and names depend on it, then walks the statements with
 * provisional names, and last makes those names unique. Entries are filed under keyOf(), so
 * different spellings of one variable meet in one entry. After construction choose() and makeUp()
 * can still hand out names, drawing on the same set of taken ones.
 */
#include "runnable/names.h"

#include <algorithm>
#include <cctype>

namespace transbas::runnable {
namespace {

// The longest name that Fortran 2003 and later accept.
constexpr std::size_t kFortranNameLimit = 63;

// Fortran names the written program calls or relies on, and statement words a reader would
// not want as a variable: a BASIC variable of such a name takes a "_V".
const std::set<std::string>& reservedNames() {
  // Held in upper case, so a name has to pass through upper() before it is looked up here.
  static const std::set<std::string> names = {
      "ABS",      "ACHAR",     "AINT",     "ALLOCATED", "ATAN",   "BLOCK",      "CASE",
      "CHAR",     "CHARACTER", "CONTAINS", "COS",       "CYCLE",  "DBLE",       "DO",
      "EXIT",     "EXP",       "FLOOR",    "FUNCTION",  "HUGE",   "IAND",       "IEOR",
      "IMPLICIT", "INT",       "INTEGER",  "IOR",       "LBOUND", "LEN",        "LOG",
      "LOGICAL",  "MAX",       "MERGE",    "MIN",       "MOD",    "MODULE",     "NINT",
      "NONE",     "NOT",       "PRESENT",  "PROGRAM",   "REAL",   "RECURSIVE",  "REPEAT",
      "SELECT",   "SIGN",      "SIN",      "SIZE",      "SQRT",   "SUBROUTINE", "TAN",
      "THEN",     "TRIM",      "TYPE",     "UBOUND",    "USE",    "WHILE",
  };
  return names;
}

// The procedures of the exact numbers' negation, which a program sees by these names.
bool negationName(const std::string& upperName) {
  return upperName == "NEG_S" || upperName == "NEG_D";
}

std::string upper(std::string s) {
  // The cast to unsigned char comes first because toupper() is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

const char* suffixOf(Type t) {
  switch (t) {
    case Type::kString:
      return "_S";
    case Type::kInteger:
      return "_I";
    case Type::kDouble:
      return "_D";
    default:
      return "_F";
  }
}

char suffixChar(Type t) {
  switch (t) {
    case Type::kString:
      return '$';
    case Type::kInteger:
      return '%';
    case Type::kDouble:
      return '#';
    default:
      return '!';
  }
}

bool isSuffix(char c) {
  return c == '$' || c == '%' || c == '!' || c == '#';
}

// Undoes suffixChar(). A character that is no suffix also gives a single, so callers test
// isSuffix() first.
Type suffixType(char c) {
  switch (c) {
    case '$':
      return Type::kString;
    case '%':
      return Type::kInteger;
    case '#':
      return Type::kDouble;
    default:
      return Type::kSingle;
  }
}

std::string baseOf(const std::string& name) {
  return !name.empty() && isSuffix(name.back()) ? name.substr(0, name.size() - 1) : name;
}

}  // namespace

// "A.B" becomes "A__B". The result can be longer than the BASIC name, and its length is dealt with
// only in unique().
std::string fortranSpelling(std::string_view basicBase) {
  std::string out;
  for (char c : basicBase) {
    if (c == '.')
      out += "__";
    else
      out += c;
  }
  return out;
}

Names::Names(const Program& program, std::string_view programName)
    : programName_(upper(std::string(programName))) {
  // The letter types must be complete before collect() runs: a DEFINT found halfway would give the
  // same variable two keys. Where several statements set a letter, the last in the text wins.
  letterTypes_.fill(Type::kSingle);
  // DEFINT and OPTION BASE hold for the whole program, as the interpreter has them once run.
  for (const Line& line : program.lines) {
    for (const Stmt& s : line.stmts) {
      if (const auto* def = s.as<DefType>()) {
        for (int i = 0; i < 26; ++i)
          if (def->letters[i]) letterTypes_[i] = def->type;
      }
      if (const auto* option = s.as<OptionBase>()) base_ = option->base;
    }
  }
  // Entered before collecting, because collect() can already ask makeUp() for a name.
  taken_.insert(programName_);
  for (std::size_t i = 0; i < program.lines.size(); ++i)
    collect(program.lines[i].stmts, static_cast<int>(i));
  // Scalars first, then arrays: BASIC keeps A and A() apart, Fortran needs two names.
  for (auto& [key, v] : scalars_) v.fortran = unique(v.fortran);
  for (auto& [key, a] : arrays_) {
    // With a scalar A present, the array A() becomes A_ARR; should that be taken too, unique()
    // makes it A_ARR_2.
    if (taken_.count(upper(a.fortran))) a.fortran += "_ARR";
    a.fortran = unique(a.fortran);
  }
  for (auto& [key, defs] : functions_)
    for (Function& f : defs) f.fortran = unique(f.fortran);
  // The lookup table still holds the provisional names, so it is refilled from the final ones.
  // Only then may byWritten_ take pointers into it; clearing it later would leave them dangling.
  scalarLookup_.clear();
  scalarLookup_.insert(scalars_.begin(), scalars_.end());
  for (const auto& [written, key] : keyByWritten_)
    byWritten_.emplace(written, &scalarLookup_.at(key));
  keyByWritten_.clear();
}

Type Names::typeOf(const std::string& name) const {
  if (!name.empty() && isSuffix(name.back())) return suffixType(name.back());
  // The type of FNX follows X, not F, while a name that is just "FN" follows F. An unsuffixed name
  // must be non-empty and have a capital A to Z at that place, as it indexes the 26 letters.
  std::size_t letter = name.compare(0, 2, "FN") == 0 && name.size() > 2 ? 2 : 0;
  return letterTypes_[name[letter] - 'A'];
}

std::string Names::keyOf(const std::string& name) const {
  bool suffixed = !name.empty() && isSuffix(name.back());
  std::string key(name, 0, name.size() - (suffixed ? 1 : 0));
  // Under the default type "A" and "A!" both give "A!"; after DEFINT A, plain "A" gives "A%" and
  // "A!" stays apart.
  key += suffixChar(typeOf(name));
  return key;
}

// A spelling met while collecting is found directly, any other through its key. A variable that
// was never collected makes at() throw std::out_of_range.
const Variable& Names::scalar(const std::string& name) const {
  auto found = byWritten_.find(name);
  if (found != byWritten_.end()) return *found->second;
  return scalarLookup_.at(keyOf(name));
}

const Array* Names::array(const std::string& name) const {
  auto found = arrays_.find(keyOf(name));
  return found != arrays_.end() ? &found->second : nullptr;
}

std::optional<int> Names::fieldSlot(const std::string& name) const {
  if (fieldSlots_.empty()) return std::nullopt;
  auto found = fieldSlots_.find(keyOf(name));
  if (found == fieldSlots_.end()) return std::nullopt;
  return found->second;
}

const Function* Names::function(const std::string& name) const {
  if (const Choice* c = choice(name)) return &c->call;
  auto found = functions_.find(keyOf(name));
  return found != functions_.end() ? &found->second.back() : nullptr;
}

// The pointers lead into functions_, which does not change once the constructor is done.
std::vector<const Function*> Names::definitions(const std::string& name) const {
  std::vector<const Function*> out;
  auto found = functions_.find(keyOf(name));
  if (found != functions_.end())
    for (const Function& f : found->second) out.push_back(&f);
  return out;
}

std::vector<const Function*> Names::allDefinitions() const {
  std::vector<const Function*> out;
  for (const auto& [key, defs] : functions_)
    for (const Function& f : defs) out.push_back(&f);
  return out;
}

bool Names::choose(const std::string& name) {
  std::string key = keyOf(name);
  auto found = functions_.find(key);
  if (found == functions_.end()) return false;
  // A second request keeps the first choice, so no further names are used up.
  if (choices_.count(key)) return true;
  const std::vector<Function>& defs = found->second;
  // One call text has to fit whichever DEF ran last, so the count and types of the parameters must
  // agree with the first DEF. This is checked before any name is made, so a refusal leaves nothing
  // behind.
  for (const Function& f : defs) {
    if (f.params.size() != defs.front().params.size()) return false;
    for (std::size_t i = 0; i < f.params.size(); ++i)
      if (f.params[i].type != defs.front().params[i].type) return false;
  }
  // For a function written FNA the state becomes FNA_which and the call FNA_call, numbered if
  // those are taken.
  Choice c{defs.front(), makeUp(defs.front().fortran + "_which")};
  c.call.fortran = makeUp(defs.front().fortran + "_call");
  // The call is a copy of the first DEF but points to the definition of the last, the one
  // function() gives when there is no choice.
  c.call.def = defs.back().def;
  choices_.emplace(key, std::move(c));
  return true;
}

const Choice* Names::choice(const std::string& name) const {
  auto found = choices_.find(keyOf(name));
  return found != choices_.end() ? &found->second : nullptr;
}

std::string Names::makeUp(const std::string& wanted) {
  return unique(wanted);
}

// The Fortran name of a BASIC name of `type`: the type's suffix when it is not the letter's.
std::string Names::fortranOf(const std::string& base, Type type) {
  std::string name = fortranSpelling(base);
  std::size_t letter = base.compare(0, 2, "FN") == 0 && base.size() > 2 ? 2 : 0;
  bool userFunction = letter == 2;
  // Under the default type A! is "A" and A$ is "A_S"; after DEFSTR A it is A$ that is "A" and A!
  // that is "A_F". A string function carries "_S" even when its letter is already a string.
  if (type != letterTypes_[base[letter] - 'A'] || (userFunction && type == Type::kString))
    name += suffixOf(type);
  // Tested after the suffix is added: LEN becomes LEN_V, but LEN$ is LEN_S and needs no change.
  // NEG$ becomes NEG_S and so NEG_S_V.
  if (reservedNames().count(upper(name)) || negationName(upper(name)) ||
      upper(name) == programName_)
    name += "_V";
  return name;
}

// Keeps a name apart from those given: a name too long for Fortran, or one given already, is
// cut and numbered.
std::string Names::unique(std::string name) {
  // Cutting to 55 characters leaves eight for the '_' and the number.
  if (name.size() > kFortranNameLimit) name.resize(kFortranNameLimit - 8);
  std::string candidate = name;
  // The first holder keeps the plain name and the next gets "_2". Names are compared in upper case
  // because Fortran does not tell A from a.
  for (int n = 2; taken_.count(upper(candidate)) || candidate.size() > kFortranNameLimit; ++n)
    candidate = name + "_" + std::to_string(n);
  taken_.insert(upper(candidate));
  return candidate;
}

void Names::addScalar(const std::string& name) {
  // Every use of every variable passes here: a name as written is looked up once.
  if (keyByWritten_.count(name)) return;
  std::string key = keyOf(name);
  keyByWritten_.emplace(name, key);
  // Another spelling of a variable already known: only its written form is new.
  if (scalarLookup_.count(key)) return;
  Variable v{fortranOf(baseOf(name), typeOf(name)), typeOf(name)};
  scalarLookup_.emplace(key, v);
  scalars_.emplace(std::move(key), std::move(v));
}

void Names::addArray(const std::string& name, std::size_t rank, int lineIndex) {
  std::string key = keyOf(name);
  auto found = arrays_.find(key);
  if (found != arrays_.end()) {
    // An ERASE enters the array with rank 0, and the first use with subscripts supplies the real
    // one. A rank already set is kept.
    if (found->second.rank == 0) found->second.rank = rank;
    return;
  }
  arrays_[key] = Array{fortranOf(baseOf(name), typeOf(name)),
                       typeOf(name),
                       rank,
                       false,
                       false,
                       rank != 0 ? lineIndex : -1};
}

void Names::collectExpr(const Expr& e, int lineIndex) {
  // Parameters of the DEF FN being read are skipped, or they would be declared as variables of the
  // program. Array elements are not hidden by them.
  if (e.kind == Expr::Kind::kVariable && (hidden_.empty() || !hidden_.count(keyOf(e.text))))
    addScalar(e.text);
  if (e.kind == Expr::Kind::kElement) addArray(e.text, e.args.size(), lineIndex);
  // A chain of operators is deep on its left: walked as a loop.
  const Expr* at = &e;
  // For A+B+C the loop collects C, then B, and stops at A, so a long chain costs no stack depth.
  while (at->kind == Expr::Kind::kBinary) {
    collectExpr(at->args[1], lineIndex);
    at = &at->args[0];
  }
  // The leftmost operand has not been looked at yet. When nothing was descended, e is not binary
  // and its arguments are walked below.
  if (at != &e) return collectExpr(*at, lineIndex);
  for (const Expr& arg : e.args) collectExpr(arg, lineIndex);
}

void Names::collect(const Block& stmts, int lineIndex) {
  auto exprs = [&](std::initializer_list<const Expr*> list) {
    for (const Expr* e : list)
      if (e) collectExpr(*e, lineIndex);
  };
  for (const Stmt& s : stmts) {
    if (const auto* branch = s.as<If>()) {
      exprs({&branch->condition});
      collect(branch->thenPart, lineIndex);
      collect(branch->elsePart, lineIndex);
      // Both branches have been walked with their own statements, so the general walk at the end
      // is not needed.
      continue;
    }
    // Slots count from 1 without gaps: a variable named in a second FIELD keeps its first slot,
    // and the size does not grow.
    if (const auto* field = s.as<Field>()) {
      // Each variable a FIELD names has its slot, by which the run-time ties it to a record.
      for (const FieldPart& part : field->parts)
        fieldSlots_.emplace(keyOf(part.variable.text), static_cast<int>(fieldSlots_.size()) + 1);
    }
    if (const auto* def = s.as<DefFn>()) {
      // A name defined again adds to the list, so the DEFs stand in text order and are numbered
      // from 1.
      std::vector<Function>& defs = functions_[keyOf(def->name)];
      Function f{fortranOf(baseOf(def->name), typeOf(def->name)),
                 typeOf(def->name),
                 def,
                 lineIndex,
                 {},
                 static_cast<int>(defs.size()) + 1};
      for (const std::string& p : def->params) {
        // A parameter named again is one the body never uses (the parser refuses the others):
        // it gets a name of its own, as a Fortran function's arguments must.
        bool again = !hidden_.insert(keyOf(p)).second;
        // In DEF FNA(X,X) the second X becomes fn_unused. An ordinary parameter name does not go
        // through unique(), so it may equal that of a program variable.
        std::string fortran = again ? makeUp("fn_unused") : fortranOf(baseOf(p), typeOf(p));
        f.params.push_back(Variable{fortran, typeOf(p)});
      }
      defs.push_back(std::move(f));
      // The parameters hide the program's variables of their names inside the body.
      exprs({&def->body});
      // Must be emptied before the next statement, or later uses of variables with these names
      // would not be collected.
      hidden_.clear();
    }
    if (const auto* dim = s.as<Dim>()) {
      for (const Expr& a : dim->arrays) {
        // Has to come before the flag is set: arrays_[] on a missing key would create an entry
        // with no Fortran name.
        addArray(a.text, a.args.size(), lineIndex);
        arrays_[keyOf(a.text)].dimmed = true;
        for (const Expr& bound : a.args) exprs({&bound});
      }
    }
    if (const auto* erase = s.as<Erase>()) {
      for (const std::string& name : erase->arrays) {
        // Rank 0 marks an array that so far is only named, not subscripted.
        addArray(name, 0, lineIndex);
        arrays_[keyOf(name)].erased = true;
      }
    }
    // Also reached for a RUN or CLEAR inside an IF, as collect() calls itself for both branches.
    if (s.is<Run>() || s.is<Clear>()) clears_ = true;
    // DEF FN and DIM have had their expressions collected above. Walking a DEF FN body again here,
    // with hidden_ empty, would enter its parameters as variables.
    if (!s.is<DefFn>() && !s.is<Dim>())
      forEachExpression(s, [&](const Expr& e) { collectExpr(e, lineIndex); });
  }
}

}  // namespace transbas::runnable
