#include "runnable/node_code.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "runnable/fortran_text.h"
#include "runnable/statements.h"

namespace transbas::runnable {
namespace {

using flow::Step;

// The sign of a literal step: 1, -1, or 0 for a step that is not a literal.
int literalSign(const Code& c) {
  if (!isConstant(c)) return 0;
  return c.constant[0] == '-' ? -1 : 1;
}

class Coder {
 public:
  // `node` is a plan node; `statement_` the statement it writes.
  Coder(Context& c, int node) : c_(c), node_(node), statement_(c.plan.statementOf(node)) {
    c_.x.setLine(lineNumberOf(c_, node));
  }

  NodeCode run() {
    if (c_.plan.isTest(node_)) return loopTest(c_.plan.forOfTest(node_));
    const Stmt& s = *c_.nodes.nodes[statement_].stmt;
    if (c_.stops[statement_]) return stopsWith(*c_.stops[statement_]);
    ensureArrays(s);
    if (isSimple(s)) {
      if (const auto& kept = c_.written[static_cast<std::size_t>(statement_)]) {
        out_.code.insert(out_.code.end(), kept->begin(), kept->end());
        return on(to(Step::Kind::kNext));
      }
      FortranOut lines(1, FortranOut::Keeps::kStatements);
      Writer w{c_.x, lines, c_.diagnostics, c_.names, {}};
      if (const auto* dim = s.as<Dim>())
        for (const Expr& e : dim->arrays)
          if (const Array* a = c_.names.array(e.text);
              a && c_.shared.arrays.perhapsMade(statement_, a->fortran))
            w.perhapsMade.insert(a->fortran);
      if (auto stop = writeSimple(w, s)) return stopsWith(*stop);
      for (const std::string& line : lines.statements()) out_.code.push_back(line);
      return on(to(Step::Kind::kNext));
    }
    if (const auto* jump = s.as<Goto>()) return jumpTo(jump->line);
    if (const auto* branch = s.as<If>())
      return test(condition(branch->condition), to(Step::Kind::kTrue), to(Step::Kind::kFalse));
    if (s.is<For>()) return forStatement();
    if (s.is<Next>()) return next();
    if (s.is<While>()) return whileStatement();
    if (s.is<Wend>()) {
      if (c_.nodes.wendWhile[statement_] < 0) return stopsWith("WEND without WHILE");
      return on(to(Step::Kind::kNext));
    }
    if (s.is<Gosub>() || s.is<OnGosub>()) return gosub(s);
    if (const auto* on = s.as<OnGoto>()) return onGoto(*on);
    if (const auto* back = s.as<Return>()) return returnStatement(*back);
    if (const auto* resume = s.as<Resume>()) return resumeStatement(*resume);
    if (const auto* run = s.as<Run>()) {
      if (run->line && !flow::jumpTarget(c_.program, c_.nodes, *run->line))
        return stopsWith("Undefined line number");
      out_.code.push_back("call clear_variables()");
      out_.code.push_back("call rt_run(" + line() + ")");
      int start = to(Step::Kind::kNext);
      return on(start < 0 ? kProgramEnd : start);
    }
    if (s.is<End>()) {
      // With a trap, running off the end is "No RESUME" in a handler; END is not.
      if (!c_.nodes.traps()) return on(kProgramEnd);
      out_.code.push_back("call rt_end()");
      return on(kNowhere);
    }
    if (s.is<Stop>()) {
      out_.code.push_back("call rt_stop(" + line() + ")");
      return on(kNowhere);
    }
    return stopsWith("Syntax error");
  }

 private:
  std::string line() const { return c_.x.line(); }

  int to(Step::Kind kind, int choice = 0) const {
    for (const flow::Edge& e : c_.plan.edges[static_cast<std::size_t>(node_)])
      if (e.kind == kind && e.choice == choice) return e.to;
    return kNowhere;
  }

  NodeCode on(int target) {
    out_.kind = NodeCode::Kind::kOn;
    out_.ways.push_back(Way{{}, {}, {}, target});
    return std::move(out_);
  }

  NodeCode stopsWith(const std::string& message) {
    out_.code.push_back("call rt_error(" + quote(message) + ", " + line() + ")");
    return on(kNowhere);
  }

  NodeCode test(Code condition, int yes, int no) {
    out_.kind = NodeCode::Kind::kTest;
    out_.ways.push_back(Way{std::move(condition), {}, {}, yes});
    out_.ways.push_back(Way{{}, {}, {}, no});
    return std::move(out_);
  }

  Code condition(const Expr& e) { return c_.x.condition(e); }

  // Before a statement that uses an element of an array some ERASE removes: the interpreter
  // gives the array back at its implicit size.
  // An element of an array that may not be made yet makes it, ten to each bound.
  void ensureArrays(const Stmt& s) {
    if (c_.names.arrays().empty()) return;
    std::vector<std::string> used = flow::arraysUsed(s, c_.names);
    for (const auto& [key, a] : c_.names.arrays()) {
      if (a.rank == 0 || !std::binary_search(used.begin(), used.end(), a.fortran) ||
          c_.shared.arrays.surelyMade(statement_, a.fortran))
        continue;
      out_.code.push_back("if (.not. allocated(" + a.fortran + ")) allocate(" + a.fortran + "(" +
                          implicitBounds(c_.names, a.rank) +
                          "), source=" + c_.x.numbers().initialValue(a.type, true) + ")");
    }
  }

  NodeCode jumpTo(int line) {
    int target = to(Step::Kind::kNext);
    if (target == kNowhere && !flow::jumpTarget(c_.program, c_.nodes, line))
      return stopsWith("Undefined line number");
    return on(target);
  }

  const Variable& loopVariable(int forNode) const {
    return c_.names.scalar(c_.nodes.nodes[forNode].stmt->as<For>()->variable.text);
  }

  // The step as it is added to the variable: a literal in its type, or its variable.
  Code stepCode(int forNode) {
    const For& f = *c_.nodes.nodes[forNode].stmt->as<For>();
    const Variable& v = loopVariable(forNode);
    auto kept = c_.shared.steps.find(forNode);
    if (kept != c_.shared.steps.end()) return Code{kept->second, v.type, kAtom};
    if (!f.step) return c_.x.numbers().integerLiteral(1, v.type);
    return c_.x.as(c_.x.numeric(*f.step), v.type);
  }
  std::string stepText(int forNode) { return stepCode(forNode).text; }

  std::string limitText(int forNode) {
    const For& f = *c_.nodes.nodes[forNode].stmt->as<For>();
    const Variable& v = loopVariable(forNode);
    auto kept = c_.shared.limits.find(forNode);
    if (kept != c_.shared.limits.end()) return kept->second;
    return c_.x.as(c_.x.numeric(f.limit), v.type).text;
  }

  // `V = V + step`, a negative literal step as a subtraction; an INTEGER% that may step past
  // 32767 (or below -32768) through rt_cint, which says Overflow as the interpreter does.
  std::string stepped(const Variable& v, const Code& step) {
    if (v.type == Type::kInteger && !staysInRange(step))
      return v.fortran + " = " + integerStep(v, step.text);
    if (!step.text.empty() && step.text[0] == '-')
      return v.fortran + " = " + v.fortran + " - " + step.text.substr(1);
    return v.fortran + " = " + v.fortran + " + " + step.text;
  }

  // An INTEGER% stepped in a double, through rt_cint, which says Overflow past 16 bits.
  std::string integerStep(const Variable& v, const std::string& step) {
    std::string wide = c_.x.as(Code{v.fortran, v.type, kAtom}, Type::kDouble).text;
    return "rt_cint(" + wide + " + " + step + ", " + line() + ")";
  }

  // Whether a DO on an integer with literal bounds and step can never step out of 16 bits.
  bool staysInRange(const Code& step) {
    const For& f = *c_.nodes.nodes[forOfStep_].stmt->as<For>();
    Code limit = c_.x.at(f.limit, Type::kInteger);
    if (!isConstant(limit) || !isConstant(step)) return false;
    double end = constantValue(limit) + constantValue(step);
    return end <= 32767 && end >= -32768;
  }

  // The condition on which the loop of a DO FOR makes a pass.
  Code passCondition(int forNode) {
    const For& f = *c_.nodes.nodes[forNode].stmt->as<For>();
    const Variable& v = loopVariable(forNode);
    std::string limit = limitText(forNode);
    int sign = f.step ? literalSign(c_.x.as(c_.x.numeric(*f.step), v.type)) : 1;
    if (sign > 0) return Code{v.fortran + " <= " + limit, Type::kLogical, kRel};
    if (sign < 0) return Code{v.fortran + " >= " + limit, Type::kLogical, kRel};
    // A step kept in a variable: its sign turns the test round (0 counts as positive).
    std::string step = stepText(forNode);
    return Code{"(" + step + " >= 0 .and. " + v.fortran + " <= " + limit + ") .or. (" + step +
                    " < 0 .and. " + v.fortran + " >= " + limit + ")",
                Type::kLogical, kOr};
  }

  NodeCode loopTest(int forNode) {
    c_.x.setLine(lineNumberOf(c_, forNode));
    return test(passCondition(forNode), to(Step::Kind::kTrue), to(Step::Kind::kFalse));
  }

  NodeCode forStatement() {
    const flow::Loop& loop = c_.plan.loops.at(statement_);
    if (loop.form == flow::LoopForm::kStops) {
      const flow::ForPairing& pairing = c_.nodes.forNext[statement_];
      if (pairing.why == flow::Unpaired::kOtherVariable) {
        out_.code.push_back("call rt_error('NEXT without FOR', " +
                            std::to_string(pairing.otherLine) + ")");
        return on(kNowhere);
      }
      return stopsWith("FOR without NEXT");
    }
    const For& f = *c_.nodes.nodes[statement_].stmt->as<For>();
    const Variable& v = loopVariable(statement_);
    out_.code.push_back(v.fortran + " = " + c_.x.at(f.start, v.type).text);
    if (loop.form == flow::LoopForm::kDo) return doFor(f, v);
    std::string limit = c_.x.as(c_.x.as(c_.x.numeric(f.limit), v.type), Type::kDouble).text;
    std::string step = f.step ? c_.x.as(c_.x.as(c_.x.numeric(*f.step), v.type), Type::kDouble).text
                              : c_.x.numbers().integerLiteral(1, Type::kDouble).text;
    std::string id = std::to_string(c_.shared.stackFors.at(statement_));
    std::string value = c_.x.as(Code{v.fortran, v.type, kAtom}, Type::kDouble).text;
    NodeCode code = test(Code{"rt_for(" + id + ", " + value + ", " + limit + ", " + step + ")",
                              Type::kLogical, kAtom},
                         to(Step::Kind::kEnter), to(Step::Kind::kSkip));
    // A loop that does not run still takes one step: FOR I=5 TO 1 leaves I at 6.
    code.ways[1].code.push_back(stackStep(statement_));
    return code;
  }

  NodeCode doFor(const For& f, const Variable& v) {
    forOfStep_ = statement_;
    auto depth = c_.shared.depths.find(statement_);
    if (depth != c_.shared.depths.end()) out_.code.push_back(depth->second + " = rt_loop_depth()");
    auto limit = c_.shared.limits.find(statement_);
    if (limit != c_.shared.limits.end())
      out_.code.push_back(limit->second + " = " + c_.x.at(f.limit, v.type).text);
    auto step = c_.shared.steps.find(statement_);
    if (step != c_.shared.steps.end())
      out_.code.push_back(step->second + " = " + c_.x.at(*f.step, v.type).text);
    // A FOR whose start is past its limit makes no pass but still takes its step: FOR I=5 TO 1
    // leaves 6. Known at once when both bounds are literals.
    Code start = c_.x.at(f.start, v.type);
    Code end = c_.x.at(f.limit, v.type);
    int sign = f.step ? literalSign(c_.x.at(*f.step, v.type)) : 1;
    bool known = isConstant(start) && isConstant(end) && sign != 0;
    bool runs = known && (sign > 0 ? constantValue(start) <= constantValue(end)
                                   : constantValue(start) >= constantValue(end));
    if (!known || !runs) {
      std::string skip = "if (" + negated(passCondition(statement_)) + ") ";
      if (known) skip.clear();
      out_.code.push_back(skip + stepped(v, stepCode(statement_)));
    }
    return on(to(Step::Kind::kNext));
  }

  // The step of a loop on the stack, in the variable's own precision; an INTEGER% stepped
  // past 32767 overflows.
  std::string stackStep(int forNode) {
    const Variable& v = loopVariable(forNode);
    std::string step = "rt_for_step(" + std::to_string(c_.shared.stackFors.at(forNode)) + ")";
    if (v.type == Type::kInteger) return v.fortran + " = " + integerStep(v, step);
    Code stepped = c_.x.as(Code{step, Type::kDouble, kAtom}, v.type);
    return v.fortran + " = " + v.fortran + " + " + stepped.text;
  }

  NodeCode next() {
    int forNode = c_.nodes.nextFor[statement_];
    auto loop = forNode >= 0 ? c_.plan.loops.find(forNode) : c_.plan.loops.end();
    if (loop == c_.plan.loops.end() || loop->second.form == flow::LoopForm::kStops)
      return stopsWith("NEXT without FOR");
    const Variable& v = loopVariable(forNode);
    if (loop->second.form == flow::LoopForm::kDo) {
      forOfStep_ = forNode;
      auto depth = c_.shared.depths.find(forNode);
      if (depth != c_.shared.depths.end())
        out_.code.push_back("call rt_loop_drop(" + depth->second + ")");
      out_.code.push_back(stepped(v, stepCode(forNode)));
      return on(to(Step::Kind::kNext));
    }
    std::string id = std::to_string(c_.shared.stackFors.at(forNode));
    out_.code.push_back("call rt_next(" + id + ", " + line() + ")");
    out_.code.push_back(stackStep(forNode));
    std::string value = c_.x.as(Code{v.fortran, v.type, kAtom}, Type::kDouble).text;
    return test(Code{"rt_for_again(" + id + ", " + value + ")", Type::kLogical, kAtom},
                to(Step::Kind::kAgain), to(Step::Kind::kDone));
  }

  NodeCode whileStatement() {
    Code cond = condition(c_.nodes.nodes[statement_].stmt->as<While>()->condition);
    return test(cond, to(Step::Kind::kTrue), to(Step::Kind::kFalse));
  }

  std::string selectorOf(const Expr& e) {
    return "rt_on(" + c_.x.integer(e).text + ", " + line() + ")";
  }

  // The code of a GOSUB's call: a subroutine's call, or the return point kept on the stack.
  // False when its line does not exist.
  bool callCode(const Stmt& s, int choice, Way& way) {
    auto entry = flow::jumpTarget(c_.program, c_.nodes, flow::calledLine(s, choice));
    if (!entry || *entry < 0) {
      way.code.push_back("call rt_error('Undefined line number', " + line() + ")");
      way.to = kNowhere;
      return false;
    }
    auto sub = c_.shared.subroutines.find(*entry);
    if (sub != c_.shared.subroutines.end()) {
      way.code.push_back("call " + sub->second + "()");
      way.to = s.is<OnGosub>() ? to(Step::Kind::kDefault) : to(Step::Kind::kNext);
      return true;
    }
    way.code.push_back("call rt_gosub(" +
                       std::to_string(c_.plan.returnPoints.at(c_.nodes.nodes[statement_].next)) +
                       ")");
    way.to = to(Step::Kind::kCall, choice);
    return true;
  }

  NodeCode gosub(const Stmt& s) {
    if (s.is<Gosub>()) {
      Way way;
      callCode(s, 0, way);
      out_.kind = NodeCode::Kind::kOn;
      out_.ways.push_back(std::move(way));
      return std::move(out_);
    }
    const OnGosub& on = *s.as<OnGosub>();
    out_.kind = NodeCode::Kind::kSelect;
    out_.selector = selectorOf(on.selector);
    for (std::size_t i = 0; i < on.lines.size(); ++i) {
      Way way;
      way.cases.push_back(static_cast<int>(i) + 1);
      callCode(s, static_cast<int>(i) + 1, way);
      addWay(std::move(way));
    }
    out_.ways.push_back(Way{{}, {}, {}, to(Step::Kind::kDefault)});
    return std::move(out_);
  }

  // A way with the same code and target as one before shares its case.
  void addWay(Way way) {
    for (Way& w : out_.ways) {
      if (w.code == way.code && w.to == way.to && !w.cases.empty()) {
        w.cases.insert(w.cases.end(), way.cases.begin(), way.cases.end());
        return;
      }
    }
    out_.ways.push_back(std::move(way));
  }

  NodeCode onGoto(const OnGoto& on) {
    out_.kind = NodeCode::Kind::kSelect;
    out_.selector = selectorOf(on.selector);
    for (std::size_t i = 0; i < on.lines.size(); ++i) {
      Way way;
      way.cases.push_back(static_cast<int>(i) + 1);
      way.to = to(Step::Kind::kCase, static_cast<int>(i) + 1);
      if (way.to == kNowhere && !flow::jumpTarget(c_.program, c_.nodes, on.lines[i]))
        way.code.push_back("call rt_error('Undefined line number', " + line() + ")");
      addWay(std::move(way));
    }
    out_.ways.push_back(Way{{}, {}, {}, to(Step::Kind::kDefault)});
    return std::move(out_);
  }

  NodeCode returnStatement(const Return& back) {
    if (c_.plan.unitOf[node_] > 0) return on(kUnitEnd);
    std::vector<int> points;
    for (const flow::Edge& e : c_.plan.edges[static_cast<std::size_t>(node_)])
      if (e.kind == Step::Kind::kReturn) points.push_back(e.to);
    if (back.line && points.empty() && !flow::jumpTarget(c_.program, c_.nodes, *back.line))
      return stopsWith("Undefined line number");
    if (back.line || points.size() <= 1) {
      out_.code.push_back("call rt_return_to(" + line() + ")");
      return on(points.empty() ? kNowhere : points.front());
    }
    out_.kind = NodeCode::Kind::kSelect;
    out_.selector = "rt_return(" + line() + ")";
    for (int point : points)
      out_.ways.push_back(Way{{}, {c_.plan.returnPoints.at(point)}, {}, point});
    return std::move(out_);
  }

  // RESUME and RESUME NEXT: to the statement rt_resume names, or the one after it; RESUME n:
  // the error is over, and the program goes on at n.
  NodeCode resumeStatement(const Resume& resume) {
    if (resume.kind == Resume::Kind::kLine) {
      if (!flow::jumpTarget(c_.program, c_.nodes, resume.line))
        return stopsWith("Undefined line number");
      out_.code.push_back("call rt_resume_to(" + line() + ")");
      return on(to(Step::Kind::kResume));
    }
    if (c_.nodes.handlerCalled()) {
      // Back to the statement that failed, to run it again or go on after it; outside the
      // handler no error is being handled, and RESUME ends the program.
      bool again = resume.kind == Resume::Kind::kAgain;
      out_.code.push_back(std::string(again ? "call rt_resume_again(" : "call rt_resume_next(") +
                          line() + ")");
      return on(c_.nodes.inHandler[static_cast<std::size_t>(statement_)] ? kUnitEnd : kNowhere);
    }
    out_.kind = NodeCode::Kind::kSelect;
    out_.selector = "rt_resume(" + line() + ")";
    for (const flow::Edge& e : c_.plan.edges[static_cast<std::size_t>(node_)]) {
      if (e.kind != Step::Kind::kResume) continue;
      Way way;
      way.cases.push_back(e.choice);
      way.to = e.to < 0 ? kProgramEnd : e.to;
      addWay(std::move(way));
    }
    out_.ways.push_back(Way{{}, {}, {}, kNowhere});
    return std::move(out_);
  }

  Context& c_;
  int node_;
  int statement_;
  int forOfStep_ = -1;  // the FOR whose step is written
  NodeCode out_;
};

}  // namespace

Checks findStops(const Program& program, const Names& names, const flow::Nodes& nodes,
                 Expressions& x, Diagnostics& diagnostics) {
  Checks checks;
  std::vector<std::optional<std::string>>& stops = checks.stops;
  stops.resize(nodes.nodes.size());
  checks.written.resize(nodes.nodes.size());
  FortranOut scratch(1, FortranOut::Keeps::kStatements);
  Writer w{x, scratch, diagnostics, names, {}};
  for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
    const flow::Node& node = nodes.nodes[i];
    const Line& line = program.lines[static_cast<std::size_t>(node.lineIndex)];
    const Stmt& s = *node.stmt;
    diagnostics.setPhysical(line.physical);
    x.setLine(line.number);
    auto undefined = [&](int target) {
      if (!flow::jumpTarget(program, nodes, target))
        diagnostics.error("undefined line number " + std::to_string(target));
    };
    if (const auto* trap = s.as<OnError>(); trap && trap->line) {
      if (!flow::jumpTarget(program, nodes, trap->line)) {
        diagnostics.error("undefined line number " + std::to_string(trap->line));
        stops[i] = "Undefined line number";
        continue;
      }
    }
    if (const auto* restore = s.as<Restore>(); restore && restore->line) {
      if (!flow::jumpTarget(program, nodes, *restore->line)) {
        diagnostics.error("undefined line number " + std::to_string(*restore->line));
        stops[i] = "Undefined line number";
        continue;
      }
    }
    if (isSimple(s)) {
      stops[i] = writeSimple(w, s);
      std::vector<std::string> lines = scratch.takeStatements();
      if (!stops[i] && !s.is<Dim>()) checks.written[i] = std::move(lines);
      continue;
    }
    if (const auto* loop = s.as<For>();
        loop && names.typeOf(loop->variable.text) == Type::kDouble) {
      // The interpreter takes no double as a loop variable.
      diagnostics.error("type mismatch: a FOR variable cannot be a double");
      stops[i] = "Type mismatch";
      continue;
    }
    if (s.is<While>() && nodes.whileWend[i] < 0) {
      stops[i] = "WHILE without WEND";
      continue;
    }
    stops[i] = attempt(w, [&](Writer& in) {
      if (const auto* branch = s.as<If>()) in.x.condition(branch->condition);
      if (const auto* loop = s.as<While>()) in.x.condition(loop->condition);
      if (const auto* on = s.as<OnGoto>()) in.x.integer(on->selector);
      if (const auto* on = s.as<OnGosub>()) in.x.integer(on->selector);
      if (const auto* loop = s.as<For>()) {
        Type t = in.x.target(loop->variable).type;
        if (t == Type::kString) throw TypeMismatch{};
        in.x.at(loop->start, t);
        in.x.at(loop->limit, t);
        if (loop->step) in.x.at(*loop->step, t);
      }
    });
    scratch.takeStatements();
    if (node.part > 0) continue;
    if (const auto* jump = s.as<Goto>()) undefined(jump->line);
    if (const auto* call = s.as<Gosub>()) undefined(call->line);
    if (const auto* back = s.as<Return>(); back && back->line) undefined(*back->line);
    if (const auto* on = s.as<OnGoto>())
      for (int target : on->lines) undefined(target);
    if (const auto* on = s.as<OnGosub>())
      for (int target : on->lines) undefined(target);
  }
  return checks;
}

std::string implicitBounds(const Names& names, std::size_t rank) {
  std::string bounds;
  for (std::size_t i = 0; i < std::max<std::size_t>(1, rank); ++i)
    bounds += (i ? ", " : "") + std::to_string(names.optionBase()) + ":10";
  return bounds;
}

int lineNumberOf(const Context& c, int node) {
  int statement = c.plan.isTest(node) ? c.plan.forOfTest(node) : c.plan.statementOf(node);
  return c.program.lines[static_cast<std::size_t>(c.nodes.nodes[statement].lineIndex)].number;
}

namespace {

// The handler may RESUME the statement: it runs again until it does not fail or the handler
// goes on after it.
void runAgainWhileResumed(const std::string& taken, const std::string& handler, NodeCode& code) {
  std::vector<std::string> loop{"do"};
  for (const std::string& line : code.code) loop.push_back("  " + line);
  loop.push_back("  if (.not. " + taken + ") exit");
  loop.push_back("  call " + handler + "()");
  loop.push_back("  if (.not. rt_resumed_again()) exit");
  loop.push_back("end do");
  code.code = std::move(loop);
}

// The plan node a way from `node` to statement `statement` leads to: in a loop given one
// entry, a copy's way goes to the copy, not to the statement's first node. kNowhere where
// the statement is not written.
int wayOnTo(const Context& c, int node, int statement) {
  for (const flow::Edge& e : c.plan.edges[static_cast<std::size_t>(node)])
    if (e.to >= 0 && c.plan.statementOf(e.to) == statement) return e.to;
  if (c.plan.unitOf[static_cast<std::size_t>(statement)] >= 0) return statement;
  return kNowhere;
}

// In a program whose handler is a subroutine: the check after a statement that can fail
// calls it when the trap took the error, and the statement goes on as it would have (the
// handler's RESUME NEXT returns). Inside the handler an error is not taken; running off the
// end of the text there is "No RESUME".
void callHandler(Context& c, int node, NodeCode& code) {
  auto statement = static_cast<std::size_t>(c.plan.statementOf(node));
  if (c.nodes.inHandler[statement]) {
    for (Way& way : code.ways) {
      if (way.to != kProgramEnd) continue;
      way.code.push_back("call rt_end_of_text(" + std::to_string(c.program.lines.back().number) +
                         ")");
      way.to = kNowhere;
    }
    return;
  }
  if (!c.nodes.raises[statement] || c.nodes.nodes[statement].stmt->is<Goto>()) return;
  std::string taken = "rt_trap_taken(" + std::to_string(statement + 1) + ", " +
                      std::to_string(lineNumberOf(c, node)) + ")";
  std::string handler = c.shared.subroutines.at(c.nodes.handlers.front().node);
  std::string check = "if (" + taken + ") call " + handler + "()";
  // After the handler the statement goes on after it, where the handler can come back at all
  // (one that always ends the program never does).
  int on = c.nodes.nodes[statement].next;
  int unit = c.plan.unitOf[static_cast<std::size_t>(c.nodes.handlers.front().node)];
  bool returns = unit >= 0 && c.plan.units[static_cast<std::size_t>(unit)].returns;
  if (!returns) {
    // The handler ends the program: after the check each way goes on as it would.
    for (Way& way : code.ways) way.code.insert(way.code.begin(), check);
    return;
  }
  int backTo = kNowhere;
  if (on < 0) backTo = kProgramEnd;
  if (on >= 0) backTo = wayOnTo(c, node, on);
  Way back{{}, {}, {"call " + handler + "()"}, backTo};
  // A statement that stops the program stops it only where the trap does not take the error.
  if (c.stops[statement] && code.kind == NodeCode::Kind::kOn && code.ways.front().to == kNowhere)
    code.ways.front().to = back.to;
  if (code.kind == NodeCode::Kind::kOn && code.ways.front().to != back.to) {
    // Where the statement goes elsewhere: after it when the handler was called.
    back.condition = Code{taken, Type::kInteger};
    code.ways.insert(code.ways.begin(), std::move(back));
    code.kind = NodeCode::Kind::kTest;
    return;
  } else if (code.kind == NodeCode::Kind::kTest) {
    // A choice: 0 when the trap took its error, 1 when the condition holds, 2 when not.
    code.kind = NodeCode::Kind::kSelect;
    code.selector = "rt_trap_branch(" + code.ways[0].condition.text + ", " +
                    std::to_string(statement + 1) + ", " + std::to_string(lineNumberOf(c, node)) +
                    ")";
    back.cases = {0};
    code.ways[0].cases = {1};
    code.ways.insert(code.ways.begin(), std::move(back));
    return;
  }
  if (!c.nodes.handlerRetries) {
    for (Way& way : code.ways) way.code.push_back(check);
    return;
  }
  runAgainWhileResumed(taken, handler, code);
}

}  // namespace

NodeCode codeOf(Context& c, int node) {
  NodeCode code = Coder(c, node).run();
  if (c.nodes.handlerCalled() && !c.plan.isTest(node))
    callHandler(c, node, code);
  else if (!c.plan.isTest(node) &&
           c.nodes.raises[static_cast<std::size_t>(c.plan.statementOf(node))])
    code.trap = c.plan.statementOf(node) + 1;
  // A way into another unit: that subroutine holds the rest, and this one ends with it.
  int unit = c.plan.unitOf[static_cast<std::size_t>(node)];
  for (Way& way : code.ways) {
    if (way.to < 0) continue;
    int to = c.plan.unitOf[static_cast<std::size_t>(way.to)];
    if (to == unit) continue;
    way.code.push_back(
        "call " + c.shared.subroutines.at(c.plan.units[static_cast<std::size_t>(to)].sub) + "()");
    way.to = kUnitEnd;
  }
  return code;
}

}  // namespace transbas::runnable
