#include "runnable/program_text.h"

#include <map>
#include <set>

#include "runnable/fortran_text.h"
#include "runnable/statements.h"

namespace transbas::runnable {
namespace {

// The user functions a DEF FN body calls.
void calledFunctions(const Expr& e, std::set<std::string>& out) {
  const Expr* at = &e;
  while (at->kind == Expr::Kind::kBinary) {
    calledFunctions(at->args[1], out);
    at = &at->args[0];
  }
  if (at->kind == Expr::Kind::kFnCall) out.insert(at->text);
  for (const Expr& arg : at->args) calledFunctions(arg, out);
}

// The functions that call themselves, directly or through others: the interpreter runs out
// of memory calling them ("Out of memory" in the calling line).
std::set<std::string> selfCalling(const Names& names) {
  std::map<std::string, std::set<std::string>> calls;
  for (const Function* f : names.allDefinitions()) {
    std::set<std::string> called;
    calledFunctions(f->def->body, called);
    // A call may run any DEF of the name.
    for (const std::string& name : called)
      for (const Function* g : names.definitions(name)) calls[f->fortran].insert(g->fortran);
  }
  std::set<std::string> out;
  for (const auto& [name, direct] : calls) {
    std::set<std::string> seen;
    std::vector<std::string> work(direct.begin(), direct.end());
    while (!work.empty()) {
      std::string at = work.back();
      work.pop_back();
      if (!seen.insert(at).second) continue;
      if (at == name) {
        out.insert(name);
        break;
      }
      for (const std::string& next : calls[at]) work.push_back(next);
    }
  }
  return out;
}

// The body of a DEF FN: `fn_result = value`, or the run-time error it stops with.
std::string functionBody(const Function& f, Expressions& x, Diagnostics& diagnostics,
                         bool recursive) {
  if (recursive) return "call rt_error('Out of memory', fn_line)";
  x.enterFunction(f);
  std::string body;
  try {
    Code value = x.value(f.def->body);
    if ((value.type == Type::kString) != (f.type == Type::kString)) throw TypeMismatch{};
    body = "fn_result = " + x.as(std::move(value), f.type).text;
  } catch (const TypeMismatch&) {
    diagnostics.error("type mismatch in " + f.def->name);
    body = "call rt_error('Type mismatch', fn_line)";
  } catch (const UndefinedFunction&) {
    body = "call rt_error('Undefined user function', fn_line)";
  } catch (const SubscriptCount&) {
    body = "call rt_error('Subscript out of range', fn_line)";
  }
  x.leaveFunction();
  return body;
}

std::string argumentDeclaration(const Variable& p, const Numbers& numbers) {
  return "    " + (p.type == Type::kString ? "character(*)" : numbers.declaredType(p.type)) +
         ", intent(in) :: " + p.fortran + "\n";
}

std::string functionText(const Function& f, Context& c, bool recursive) {
  const Numbers& numbers = c.x.numbers();
  const Line& owner = c.program.lines[static_cast<std::size_t>(f.lineIndex)];
  c.diagnostics.setPhysical(owner.physical);
  std::string body = functionBody(f, c.x, c.diagnostics, recursive);
  std::string params;
  std::string declarations;
  for (const Variable& p : f.params) {
    params += (params.empty() ? "" : ", ") + p.fortran;
    declarations += argumentDeclaration(p, numbers);
  }
  if (c.x.takesLine(f)) {
    params += std::string(params.empty() ? "" : ", ") + "fn_line";
    declarations += "    integer, intent(in) :: fn_line\n";
  }
  FortranOut out(2);
  out.comment(owner.source);
  std::string text = out.text();
  text += wrapFortranLine("  function " + f.fortran + "(" + params + ") result(fn_result)") + "\n";
  text += declarations;
  text += "    " + numbers.declaredType(f.type) + " :: fn_result\n";
  if (body.compare(0, 9, "fn_result") != 0)
    text += "    fn_result = " + numbers.initialValue(f.type, false) + "\n";
  text += wrapFortranLine("    " + body) + "\n";
  text += "  end function " + f.fortran + "\n";
  return text;
}

// The function a call of a name with a choice names: the DEF that ran last.
std::string choiceText(const Choice& choice, const Names& names, Context& c) {
  const Numbers& numbers = c.x.numbers();
  const Function& call = choice.call;
  std::string params;
  std::string declarations;
  for (const Variable& p : call.params) {
    params += p.fortran + ", ";
    declarations += argumentDeclaration(p, numbers);
  }
  std::string text = "  function " + call.fortran + "(" + params + "fn_line) result(fn_result)";
  text = wrapFortranLine(text) + "\n" + declarations;
  text += "    integer, intent(in) :: fn_line\n";
  text += "    " + numbers.declaredType(call.type) + " :: fn_result\n";
  text += "    select case (" + choice.state + ")\n";
  for (const Function* f : names.definitions(call.def->name)) {
    std::string args;
    for (std::size_t i = 0; i < f->params.size(); ++i)
      args += (i ? ", " : "") + call.params[i].fortran;
    if (c.x.takesLine(*f)) args += std::string(args.empty() ? "" : ", ") + "fn_line";
    text += "    case (" + std::to_string(f->number) + ")\n";
    text += wrapFortranLine("      fn_result = " + f->fortran + "(" + args + ")") + "\n";
  }
  text += "    case default\n";
  text += "      fn_result = " + numbers.initialValue(call.type, false) + "\n";
  text += "      call rt_error('Undefined user function', fn_line)\n";
  text += "    end select\n";
  text += "  end function " + call.fortran + "\n";
  return text;
}

// DATA items in the order of the text, with their lines, for READ.
std::string dataLoader(const Context& c) {
  FortranOut out(2);
  for (const Line& line : c.program.lines) {
    for (const Stmt& s : line.stmts) {
      const auto* data = s.as<Data>();
      if (!data) continue;
      // A statement's items in calls of up to 12.
      for (std::size_t first = 0; first < data->items.size(); first += 12) {
        std::string call = "call rt_data_list(" + std::to_string(line.number);
        for (std::size_t i = first; i < std::min(first + 12, data->items.size()); ++i)
          call += ", " + quote(data->items[i]);
        out.line(call + ")");
      }
    }
  }
  if (out.empty()) return "";
  return "\n  subroutine load_data()\n" + out.text() + "  end subroutine load_data\n";
}

// RUN and CLEAR: every variable back to its first value, every array gone.
std::string clearVariables(const Names& names, const Numbers& numbers) {
  FortranOut out(2);
  for (const auto& [key, v] : names.scalars())
    out.line(v.fortran + " = " + numbers.initialValue(v.type, false));
  for (const auto& [key, a] : names.arrays())
    out.line("if (allocated(" + a.fortran + ")) deallocate(" + a.fortran + ")");
  // The DEFs are forgotten too.
  for (const auto& [key, choice] : names.choices()) out.line(choice.state + " = 0");
  return "\n  subroutine clear_variables()\n" + out.text() + "  end subroutine clear_variables\n";
}

int overflowingConstants(const Expr& e) {
  int count = beyondRange(e) ? 1 : 0;
  for (const Expr& arg : e.args) count += overflowingConstants(arg);
  return count;
}

int overflowingConstants(const Block& stmts) {
  int count = 0;
  for (const Stmt& s : stmts) {
    forEachExpression(s, [&](const Expr& e) { count += overflowingConstants(e); });
    if (const auto* def = s.as<DefFn>()) count += overflowingConstants(def->body);
    if (const auto* branch = s.as<If>())
      count += overflowingConstants(branch->thenPart) + overflowingConstants(branch->elsePart);
  }
  return count;
}

int overflowingConstants(const Program& program) {
  int count = 0;
  for (const Line& line : program.lines) count += overflowingConstants(line.stmts);
  return count;
}

// Declarations of one type share a statement, as long as it fits on a line.
class Declarations {
 public:
  void add(const std::string& type, std::string entity) {
    auto [at, fresh] = index_.emplace(type, groups_.size());
    if (fresh) groups_.push_back({type, {}});
    groups_[at->second].entities.push_back(std::move(entity));
  }

  std::string text() const {
    std::string text;
    for (const Group& g : groups_) {
      std::string line;
      for (const std::string& entity : g.entities) {
        if (!line.empty() && line.size() + 2 + entity.size() > kWidth) {
          text += wrapFortranLine(line) + "\n";
          line.clear();
        }
        line += line.empty() ? "  " + g.type + " :: " + entity : ", " + entity;
      }
      text += wrapFortranLine(line) + "\n";
    }
    return text;
  }

 private:
  static constexpr std::size_t kWidth = 100;
  struct Group {
    std::string type;
    std::vector<std::string> entities;
  };
  std::map<std::string, std::size_t> index_;
  std::vector<Group> groups_;
};

}  // namespace

void prepareFunctions(const Names& names, Expressions& x) {
  std::set<std::string> recursive = selfCalling(names);
  Diagnostics quiet;
  quiet.setMuted(true);
  std::vector<const Function*> all = names.allDefinitions();
  for (const Function* f : all)
    if (recursive.count(f->fortran)) x.setTakesLine(*f);
  for (bool changed = true; changed;) {
    changed = false;
    for (const Function* f : all) {
      if (x.takesLine(*f)) continue;
      if (functionBody(*f, x, quiet, false).find("fn_line") == std::string::npos) continue;
      x.setTakesLine(*f);
      changed = true;
    }
  }
}

void chooseFunctions(Names& names, Expressions& x, const std::set<std::string>& unsure) {
  std::set<std::string> chosen = unsure;
  for (const Function* f : names.allDefinitions())
    if (f->number > 1) chosen.insert(f->def->name);
  for (const std::string& name : chosen)
    if (names.choose(name)) x.setTakesLine(*names.function(name));
}

std::string programText(Context& c, std::string_view programName,
                        const std::vector<UnitText>& units,
                        const std::vector<MadeUpVariable>& madeUp) {
  const Numbers& numbers = c.x.numbers();
  // The units after `contains` first: what they write may need constants of its own.
  std::string contained;
  for (std::size_t i = 1; i < units.size(); ++i) {
    const UnitText& u = units[i];
    contained += "\n" + u.heading;
    contained +=
        std::string("  ") + (u.recursive ? "recursive " : "") + "subroutine " + u.name + "()\n";
    contained += u.body;
    contained += "  end subroutine " + u.name + "\n";
  }
  std::set<std::string> recursive = selfCalling(c.names);
  for (const Function* f : c.names.allDefinitions())
    contained += "\n" + functionText(*f, c, recursive.count(f->fortran) != 0);
  for (const auto& [key, choice] : c.names.choices())
    contained += "\n" + choiceText(choice, c.names, c);
  std::string loader = dataLoader(c);
  contained += loader;
  if (c.names.clearsVariables()) contained += clearVariables(c.names, numbers);

  std::string name(programName);
  std::string text =
      "program " + name + "\n  use " + numbers.runtimeModule() + "\n  implicit none\n";
  Declarations declarations;
  for (const auto& [key, v] : c.names.scalars())
    declarations.add(
        numbers.declaredType(v.type),
        v.fortran + (v.type == Type::kString ? "" : " = " + numbers.initialValue(v.type, false)));
  for (const MadeUpVariable& v : madeUp) declarations.add(v.type, v.entity);
  for (const auto& [key, choice] : c.names.choices())
    declarations.add("integer", choice.state + " = 0");
  for (const auto& [key, a] : c.names.arrays()) {
    std::string shape = "(:";
    for (std::size_t i = 1; i < std::max<std::size_t>(1, a.rank); ++i) shape += ",:";
    declarations.add(numbers.declaredElementType(a.type) + ", allocatable",
                     a.fortran + shape + ")");
  }
  for (const auto& [type, constant] : numbers.constantDeclarations())
    declarations.add(type, constant);
  text += declarations.text();
  text += "\n  call rt_start(" + std::to_string(c.names.optionBase()) + ", " +
          std::to_string(c.shared.stackFors.size()) + ")\n";
  for (const std::string& s : numbers.startStatements()) text += wrapFortranLine("  " + s) + "\n";
  for (const auto& [key, v] : c.names.scalars())
    if (v.type == Type::kString) text += "  " + v.fortran + " = ''\n";
  for (const auto& [key, a] : c.names.arrays()) {
    if (!madeAtStart(a)) continue;
    text += wrapFortranLine("  allocate(" + a.fortran + "(" + implicitBounds(c.names, a.rank) +
                            "), source=" + numbers.initialValue(a.type, true) + ")") +
            "\n";
  }
  if (!loader.empty()) text += "  call load_data()\n";
  if (c.program.directStatement) text += "  call rt_message('Direct statement in file')\n";
  // The interpreter reads each constant beyond its range with "Overflow" when it loads.
  for (int i = overflowingConstants(c.program); i > 0; --i)
    text += "  call rt_message('Overflow')\n";
  text += units.front().body;
  if (!contained.empty()) text += "\ncontains\n" + contained;
  text += "end program " + name + "\n";
  return text;
}

}  // namespace transbas::runnable
