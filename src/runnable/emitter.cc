// The emitter's steps: the names (names.h), the statements numbered (flow/nodes.h), each
// statement checked once for what stops it, with its diagnostics (node_code.h), the paths
// followed and the forms decided (flow/), then each unit written in its layout and the whole
// framed (program_text.h).
#include "runnable/emitter.h"

#include <map>
#include <set>

#include "runnable/flow/plan.h"
#include "runnable/layout.h"
#include "runnable/program_text.h"

namespace transbas::runnable {
namespace {

class Emission {
 public:
  Emission(const Program& program, std::string_view name, const EmitOptions& options)
      : program_(program),
        name_(name),
        names_(program, name),
        numbers_(names_, options.exact),
        x_(names_, numbers_, diagnostics_),
        nodes_(flow::numberNodes(program, names_)) {
    x_.setTrapping(nodes_.traps());
    // Trial writes of the functions' bodies: what they find is said when the bodies are written.
    diagnostics_.setMuted(true);
    prepareFunctions(names_, x_);
    diagnostics_.setMuted(false);
    checks_ = findStops(program_, names_, nodes_, x_, diagnostics_);
    const auto& stops = checks_.stops;
    reach_ = flow::explore(program_, nodes_, stops);
    if (nodes_.handlerCalled()) callHandler(stops, options.dynamic);
    plan_ = flow::plan(program_, names_, nodes_, reach_, stops, flow::Options{options.dynamic});
    shared_.arrays = flow::arrayStates(program_, nodes_, names_, stops, reach_);
    chooseFunctions(names_, x_, unsureFunctions());
    // A function chosen at run time is called through its chooser (perhaps with the line), and
    // its DEFs say which one runs: the statements are written again rather than taken as the
    // check wrote them.
    if (!names_.choices().empty()) checks_.written.assign(checks_.written.size(), std::nullopt);
  }

  Emitted write() {
    Context c{program_,        names_, nodes_,       plan_,  checks_.stops,
              checks_.written, x_,     diagnostics_, shared_};
    nameThings(c);
    diagnostics_.setMuted(true);
    std::vector<UnitText> units;
    for (std::size_t u = 0; u < plan_.units.size(); ++u)
      units.push_back(unitText(c, static_cast<int>(u)));
    diagnostics_.setMuted(false);
    std::string text = programText(c, name_, units, declarations_);
    return {text, diagnostics_.all(), figures()};
  }

  std::string describe() const { return flow::dump(program_, nodes_, plan_); }

  Figures figures() const {
    Figures f;
    for (const auto& [node, loop] : plan_.loops) {
      ++f.fors;
      f.dos += loop.form == flow::LoopForm::kDo;
    }
    for (const auto& [entry, sub] : plan_.subs) {
      ++f.gosubTargets;
      f.subroutines += sub.form == flow::CallForm::kSubroutine;
    }
    for (const flow::Unit& unit : plan_.units) f.structured = f.structured && unit.structured;
    return f;
  }

 private:
  // The trap's handler as a subroutine: the paths followed with each error a call of it, so
  // that a RETURN or NEXT that cannot fail where it stands needs no check. Where the paths
  // forbid it, the handler is jumped to and from, as the interpreter does it.
  void callHandler(const std::vector<std::optional<std::string>>& stops, bool dynamic) {
    if (dynamic || nodes_.runsAgain) return jumpToHandler("the program is written dynamic", stops);
    std::vector<char> raises = nodes_.raises;
    std::vector<int> quiet = flow::cannotFail(nodes_, reach_, stops);
    if (!quiet.empty()) {
      for (int node : quiet) nodes_.raises[static_cast<std::size_t>(node)] = 0;
      reach_ = flow::explore(program_, nodes_, stops);
    }
    std::string why = flow::whyHandlerNotCalled(program_, nodes_, reach_);
    if (why.empty()) return;
    nodes_.raises = std::move(raises);
    jumpToHandler(why, stops);
  }

  void jumpToHandler(const std::string& why, const std::vector<std::optional<std::string>>& stops) {
    nodes_.inHandler.clear();
    nodes_.whyNoHandlerCall = why;
    reach_ = flow::explore(program_, nodes_, stops);
  }

  // The user functions a statement may call before their DEF has surely run.
  std::set<std::string> unsureFunctions() const {
    std::set<std::string> unsure;
    flow::MadeStates defined =
        flow::functionStates(program_, nodes_, names_, checks_.stops, reach_);
    for (std::size_t n = 0; n < nodes_.nodes.size(); ++n) {
      if (checks_.stops[n]) continue;
      for (const std::string& name : flow::functionsCalled(*nodes_.nodes[n].stmt, names_))
        if (!defined.surelyMade(static_cast<int>(n), name)) unsure.insert(name);
    }
    return unsure;
  }

  // The numbers of the loops on the stack, the subroutines' names, the DO loops' limits.
  void nameThings(Context& c) {
    for (const auto& [node, loop] : plan_.loops) {
      if (loop.form == flow::LoopForm::kStack)
        shared_.stackFors[node] = static_cast<int>(shared_.stackFors.size()) + 1;
    }
    for (const flow::Unit& unit : plan_.units)
      if (unit.sub >= 0)
        shared_.subroutines[unit.sub] = names_.makeUp((unit.handler ? "on_error_" : "sub_") +
                                                      std::to_string(lineNumberOf(c, unit.sub)));
    // A DO's limit and step are taken once, at its FOR: kept in a variable of the loop
    // variable's type unless they are literals. Loops of one variable open together each have
    // their own.
    std::map<std::string, std::string> made;
    for (const auto& [node, loop] : plan_.loops) {
      if (loop.form != flow::LoopForm::kDo) continue;
      const For& f = *nodes_.nodes[node].stmt->as<For>();
      const Variable& v = names_.scalar(f.variable.text);
      c.x.setLine(lineNumberOf(c, node));
      std::string slot = loop.slot ? std::to_string(loop.slot + 1) : "";
      int forNode = node;
      auto keep = [&](const Expr& bound, const char* what, std::map<int, std::string>& into) {
        Code code = c.x.at(bound, v.type);
        if (isConstant(code)) return;
        std::string wanted = v.fortran + "_" + what + slot;
        auto found = made.find(wanted);
        if (found == made.end()) {
          found = made.emplace(wanted, names_.makeUp(wanted)).first;
          declarations_.push_back({numbers_.declaredType(v.type),
                                   found->second + " = " + numbers_.initialValue(v.type, false)});
        }
        into[forNode] = found->second;
      };
      keep(f.limit, "to", shared_.limits);
      if (f.step) keep(*f.step, "step", shared_.steps);
      // The depth of the loop stack at the FOR, for a NEXT that ends the loops above it.
      if (loop.dropsAbove >= 0) {
        std::string wanted = v.fortran + "_depth" + slot;
        auto found = made.find(wanted);
        if (found == made.end()) {
          found = made.emplace(wanted, names_.makeUp(wanted)).first;
          declarations_.push_back({"integer", found->second + " = 0"});
        }
        shared_.depths[forNode] = found->second;
      }
    }
  }

  UnitText unitText(Context& c, int unit) {
    const flow::Unit& u = plan_.units[static_cast<std::size_t>(unit)];
    UnitText text;
    FortranOut out(unit == 0 ? 1 : 2, FortranOut::Keeps::kText);
    if (u.entry >= 0) {
      if (u.structured)
        writeStructured(c, unit, out);
      else
        writeFlat(c, unit, out);
    }
    if (unit == 0) {
      if (!u.structured) out.line("call rt_end()");
    } else {
      text.name = shared_.subroutines.at(u.sub);
      text.recursive = u.recursive;
      // The lines it holds, as "500-560".
      int first = lineNumberOf(c, u.members.front());
      int last = lineNumberOf(c, u.members.back());
      FortranOut heading(1);
      heading.comment(std::to_string(first) + (last != first ? "-" + std::to_string(last) : ""));
      text.heading = heading.text();
    }
    text.body = out.takeText();
    return text;
  }

  const Program& program_;
  std::string name_;
  Diagnostics diagnostics_;
  Names names_;
  Numbers numbers_;
  Expressions x_;
  flow::Nodes nodes_;
  Checks checks_;
  flow::Reach reach_;
  flow::Plan plan_;
  Shared shared_;
  std::vector<MadeUpVariable> declarations_;
};

}  // namespace

Emitted emitProgram(const Program& program, std::string_view programName,
                    const EmitOptions& options) {
  return Emission(program, programName, options).write();
}

std::string describeFlow(const Program& program, const EmitOptions& options) {
  return Emission(program, "PROG", options).describe();
}

}  // namespace transbas::runnable
