// How the decisions are proven. explore() gives every statement the stacks it can run with.
// - A GOSUB target is a subroutine when the statements run under it (with a GOSUB to it the
//   innermost one waiting) run under nothing else: then nothing else enters them, and they
//   are left only by RETURN, END, STOP or an error. A RETURN n, or a GOSUB from it to a
//   target kept on the stack, keeps it on the stack too.
// - A FOR is a DO when its loop is open whenever its NEXT is reached (the NEXT never stops
//   the program, never continues another loop). Where a loop kept on the stack may be open
//   inside it there, its NEXT takes the stack back to its depth at the FOR, as the
//   interpreter's NEXT ends the loops above its own.
// - A unit whose graph is not reducible is written with labels and gotos; a loop of it stays a
//   DO where nothing jumps into its statements from outside.
#include "runnable/flow/plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace transbas::runnable::flow {
namespace {

constexpr int kMain = -1;
constexpr int kUnknownCaller = -2;  // below the GOSUBs followed

class Planner {
 public:
  Planner(const Program& program, const Names& names, const Nodes& nodes, const Reach& reach,
          const std::vector<std::optional<std::string>>& stops, const Options& options)
      : program_(program), names_(names), nodes_(nodes), reach_(reach), stops_(stops) {
    bool jumpingTrap = nodes.traps() && !nodes.handlerCalled();
    dynamic_ = options.dynamic || !reach.complete || jumpingTrap || nodes.runsAgain;
    // A trap's handler that is no subroutine is entered from wherever an error can happen,
    // and RESUME goes back there: the program is one unit of labels and gotos, its loops and
    // GOSUBs on the stacks.
    dynamicWhy_ = options.dynamic ? "the dynamic form was asked for"
                  : jumpingTrap
                      ? "the program arms an error trap: its handler is entered from every "
                        "statement that can fail, RESUME goes back to any of them (the "
                        "handler is no subroutine: " +
                            nodes.whyNoHandlerCall + ")"
                      : "the program has RUN: it starts again from wherever RUN stands";
  }

  Plan run() {
    count_ = nodes_.nodes.size();
    p_.statements = count_;
    p_.complete = reach_.complete;
    p_.why = reach_.why;
    steps_ = reach_.steps;
    if (nodes_.handlerCalled() && !dynamic_) forgetTrapSteps();
    if (dynamic_) {
      std::vector<std::vector<Step>> every = everyStep(program_, nodes_, stops_);
      for (std::size_t i = 0; i < count_; ++i)
        if (!reach_.complete || reach_.at[i].empty()) steps_[i] = every[i];
    }
    findContexts();
    decideSubs();
    if (dynamic_) assignUnits();
    decideLoops();
    // Each round only takes DOs to the stack, so the rounds end; the edges are built for
    // the decisions as they stand at the end.
    while (true) {
      buildEdges();
      numberReturnPoints();
      if (!checkUnits()) break;
    }
    return std::move(p_);
  }

 private:
  bool reached(int node) const { return dynamic_ || !reach_.at[node].empty(); }
  bool inHandler(int node) const {
    return nodes_.handlerCalled() && nodes_.inHandler[static_cast<std::size_t>(node)];
  }

  // The handler is a subroutine each statement that can fail calls, coming back where the
  // statement goes on: neither the way into it nor its RESUME is a jump. A statement that
  // chooses its way has one more, taken after the handler, to the statement after it.
  void forgetTrapSteps() {
    bool returns = false;
    for (std::size_t i = 0; i < count_; ++i)
      returns = returns || (inHandler(static_cast<int>(i)) && reached(static_cast<int>(i)) &&
                            nodes_.nodes[i].stmt->is<Resume>());
    goesOnAfterHandler_.assign(count_, 0);
    for (std::size_t i = 0; i < count_; ++i) {
      std::vector<Step>& steps = steps_[i];
      bool handler = inHandler(static_cast<int>(i));
      // A GOTO to a line there is cannot fail, and its code calls no handler: its one way is
      // the jump (one to a line there is not is refused at translation).
      bool trapped = !nodes_.nodes[i].stmt->is<Goto>() &&
                     std::any_of(steps.begin(), steps.end(),
                                 [](const Step& step) { return step.kind == Step::Kind::kTrap; });
      std::erase_if(steps, [&](const Step& step) {
        return step.kind == Step::Kind::kTrap || (handler && step.kind == Step::Kind::kResume);
      });
      int on = after(static_cast<int>(i));
      bool there =
          std::any_of(steps.begin(), steps.end(), [&](const Step& step) { return step.to == on; });
      bool back = trapped && returns && (on < 0 || reached(on));
      goesOnAfterHandler_[i] = back;
      if (back && !there) steps.push_back(Step{on, Step::Kind::kNext, 0});
    }
  }
  int after(int node) const { return nodes_.nodes[node].next; }
  int lineOf(int node) const { return program_.lines[nodes_.nodes[node].lineIndex].number; }
  std::string lineText(int node) const { return std::to_string(lineOf(node)); }

  // The entry node a call goes to, -1 when its line does not exist.
  int entryOf(const Call& call) const {
    auto to = jumpTarget(program_, nodes_, calledLine(*nodes_.nodes[call.site].stmt, call.choice));
    return to ? *to : -1;
  }

  void findContexts() {
    contexts_.assign(count_, {});
    for (std::size_t i = 0; i < count_; ++i) {
      if (dynamic_) {
        contexts_[i].insert(kMain);
        continue;
      }
      if (inHandler(static_cast<int>(i))) continue;
      for (const Reached& r : reach_.at[i])
        contexts_[i].insert(!r.calls.empty() ? entryOf(r.calls.back())
                            : r.deeperCalls  ? kUnknownCaller
                                             : kMain);
    }
    for (std::size_t i = 0; i < count_; ++i)
      for (const Step& step : steps_[i])
        if (step.kind == Step::Kind::kCall && step.to >= 0) p_.subs[step.to].line = lineOf(step.to);
  }

  std::string describe(int context) const {
    return context == kMain            ? "the main program"
           : context == kUnknownCaller ? "GOSUBs left without RETURN"
                                       : "the subroutine at " + lineText(context);
  }

  void decideSubs() {
    for (auto& [entry, sub] : p_.subs) {
      sub.form = dynamic_ ? CallForm::kStack : CallForm::kSubroutine;
      sub.reason = !reach_.complete ? "not every path could be followed: " + reach_.why
                   : dynamic_       ? dynamicWhy_
                                    : "entered only by GOSUB, left only by RETURN, END or STOP";
    }
    if (dynamic_) return;
    for (bool changed = true; changed;) {
      changed = false;
      for (auto& [entry, sub] : p_.subs) {
        if (sub.form != CallForm::kSubroutine) continue;
        std::string why = whyNotSubroutine(entry);
        if (why.empty()) continue;
        sub.form = CallForm::kStack;
        sub.reason = why;
        changed = true;
      }
      if (!changed) changed = !assignUnits();
    }
  }

  bool isCandidate(int context) const {
    auto sub = p_.subs.find(context);
    return sub != p_.subs.end() && sub->second.form == CallForm::kSubroutine;
  }

  // The statements run under a subroutine may also run under other subroutines (one that
  // runs on into it, two that share a tail), never under anything else.
  std::string whyNotSubroutine(int entry) {
    for (std::size_t i = 0; i < count_; ++i) {
      const std::set<int>& in = contexts_[i];
      if (!in.count(entry)) continue;
      int node = static_cast<int>(i);
      for (int other : in) {
        if (other == entry || isCandidate(other)) continue;
        return "line " + lineText(node) + " also runs under " + describe(other);
      }
      const Stmt& stmt = *nodes_.nodes[i].stmt;
      if (const auto* back = stmt.as<Return>(); back && back->line)
        return "RETURN " + std::to_string(*back->line) + " in " + lineText(node) +
               " goes on elsewhere than after its GOSUB";
      for (const Step& step : steps_[i]) {
        if (step.kind != Step::Kind::kCall || step.to < 0) continue;
        if (p_.subs.at(step.to).form == CallForm::kStack)
          return "line " + lineText(node) + " calls the subroutine at " + lineText(step.to) +
                 ", which keeps the GOSUB stack";
      }
    }
    return "";
  }

  // Whether a node runs under subroutines only, each to be one.
  bool inGroup(int node) const {
    const std::set<int>& in = contexts_[node];
    if (in.empty()) return false;
    for (int context : in)
      if (!isCandidate(context)) return false;
    return true;
  }

  // The units: the statements that run under the same subroutines, entered at one statement
  // each (a GOSUB target, or where another unit runs on into it); statements shared that are
  // entered at several places make a unit for each entry. False when the units of a group
  // would run on into each other in a circle: its subroutines then keep the GOSUB stack.
  bool assignUnits() {
    p_.units.assign(1, Unit{nodes_.entry, -1, {}, true, false, ""});
    p_.unitOf.assign(count_, -1);
    std::map<std::set<int>, std::vector<int>> groups;
    for (std::size_t i = 0; i < count_; ++i) {
      if (!reached(static_cast<int>(i))) continue;
      if (inGroup(static_cast<int>(i)))
        groups[contexts_[i]].push_back(static_cast<int>(i));
      else
        p_.unitOf[i] = 0;
    }
    std::vector<std::set<int>> groupOfUnit{{}};
    for (const auto& [contexts, members] : groups) {
      for (auto& [entry, nodes] : entriesOf(contexts, members)) {
        int unit = static_cast<int>(p_.units.size());
        p_.units.push_back(Unit{entry, entry, {}, true, false, ""});
        groupOfUnit.push_back(contexts);
        for (int n : nodes) p_.unitOf[static_cast<std::size_t>(n)] = unit;
      }
    }
    addHandlerUnit(groupOfUnit);
    for (std::size_t i = 0; i < count_; ++i)
      if (p_.unitOf[i] >= 0)
        p_.units[static_cast<std::size_t>(p_.unitOf[i])].members.push_back(static_cast<int>(i));
    for (Unit& unit : p_.units)
      if (unit.handler)
        unit.returns = std::any_of(unit.members.begin(), unit.members.end(),
                                   [&](int n) { return nodes_.nodes[n].stmt->is<Resume>(); });
    for (auto& [entry, sub] : p_.subs)
      if (sub.form == CallForm::kSubroutine) sub.unit = p_.unitOf[static_cast<std::size_t>(entry)];
    int circle = findRecursion();
    if (circle < 0) return true;
    for (int entry : groupOfUnit[static_cast<std::size_t>(circle)]) {
      Sub& sub = p_.subs.at(entry);
      sub.form = CallForm::kStack;
      sub.reason =
          "the statements it shares with other subroutines run on into each other in a "
          "circle, from " +
          lineText(p_.units[static_cast<std::size_t>(circle)].entry);
    }
    return false;
  }

  // The trap's handler as a subroutine of its own, when it is one and can run.
  void addHandlerUnit(std::vector<std::set<int>>& groupOfUnit) {
    if (!nodes_.handlerCalled() || dynamic_) return;
    int entry = nodes_.handlers.front().node;
    if (!reached(entry)) return;
    int unit = static_cast<int>(p_.units.size());
    Unit handler{entry, entry, {},
                 true,  false, "the trap's handler, called where it takes an error"};
    handler.handler = true;
    p_.units.push_back(handler);
    groupOfUnit.emplace_back();
    for (std::size_t i = 0; i < count_; ++i)
      if (inHandler(static_cast<int>(i)) && reached(static_cast<int>(i))) p_.unitOf[i] = unit;
  }

  // The entries of a group and the statements each reaches before another entry.
  std::map<int, std::vector<int>> entriesOf(const std::set<int>& contexts,
                                            const std::vector<int>& members) const {
    std::set<int> inside(members.begin(), members.end());
    std::set<int> entries;
    for (std::size_t i = 0; i < count_; ++i) {
      if (!reached(static_cast<int>(i))) continue;
      for (const Step& step : steps_[i]) {
        // A RETURN comes back to its GOSUB: that is no way in.
        if (step.to < 0 || !inside.count(step.to) || step.kind == Step::Kind::kReturn) continue;
        if (step.kind == Step::Kind::kCall || !inside.count(static_cast<int>(i)))
          entries.insert(step.to);
      }
    }
    (void)contexts;
    while (true) {
      std::map<int, int> owner;
      int conflict = -1;
      for (int entry : entries) {
        std::vector<int> work{entry};
        while (!work.empty() && conflict < 0) {
          int at = work.back();
          work.pop_back();
          auto [it, fresh] = owner.emplace(at, entry);
          if (!fresh) {
            if (it->second != entry) conflict = at;
            continue;
          }
          std::vector<int> onTo;
          for (const Step& step : steps_[static_cast<std::size_t>(at)]) {
            if (step.kind == Step::Kind::kReturn) continue;
            // A GOSUB comes back to the statement after it.
            onTo.push_back(step.kind == Step::Kind::kCall ? after(at) : step.to);
          }
          for (int to : onTo) {
            if (to < 0 || !inside.count(to) || (entries.count(to) && to != entry)) continue;
            work.push_back(to);
          }
        }
        if (conflict >= 0) break;
      }
      if (conflict >= 0) {
        entries.insert(conflict);
        continue;
      }
      std::map<int, std::vector<int>> out;
      for (auto [node, entry] : owner) out[entry].push_back(node);
      return out;
    }
  }

  // A unit that calls itself, through others or not, is a recursive subroutine. Gives a unit
  // that runs on into itself through others (a circle no call makes), or -1.
  int findRecursion() {
    std::size_t units = p_.units.size();
    std::vector<std::set<int>> calls(units), runsInto(units);
    for (std::size_t i = 0; i < count_; ++i) {
      int from = p_.unitOf[i];
      if (from < 0) continue;
      for (const Step& step : steps_[i]) {
        if (step.to < 0 || step.kind == Step::Kind::kReturn) continue;
        int to = p_.unitOf[static_cast<std::size_t>(step.to)];
        if (to <= 0) continue;
        bool call = step.kind == Step::Kind::kCall;
        if (call || to != from) calls[static_cast<std::size_t>(from)].insert(to);
        if (!call && to != from) runsInto[static_cast<std::size_t>(from)].insert(to);
      }
    }
    auto reaches = [&](const std::vector<std::set<int>>& edges, std::size_t u) {
      std::set<int> seen;
      std::vector<int> work(edges[u].begin(), edges[u].end());
      while (!work.empty()) {
        int at = work.back();
        work.pop_back();
        if (at == static_cast<int>(u)) return true;
        if (!seen.insert(at).second) continue;
        for (int next : edges[static_cast<std::size_t>(at)]) work.push_back(next);
      }
      return false;
    };
    for (std::size_t u = 1; u < units; ++u) {
      if (reaches(runsInto, u)) return static_cast<int>(u);
      p_.units[u].recursive = reaches(calls, u);
    }
    return -1;
  }

  void decideLoops() {
    for (std::size_t i = 0; i < count_; ++i) {
      if (!nodes_.nodes[i].stmt->is<For>() || !reached(static_cast<int>(i))) continue;
      int node = static_cast<int>(i);
      Loop loop;
      const ForPairing& pairing = nodes_.forNext[i];
      loop.next = pairing.next;
      if (stops_[i]) {
        loop.form = LoopForm::kStops;
        loop.reason = "it stops with \"" + *stops_[i] + "\"";
      } else if (pairing.why == Unpaired::kNoNext) {
        loop.form = LoopForm::kStops;
        loop.reason = "no NEXT follows it: \"FOR without NEXT\"";
      } else if (pairing.why == Unpaired::kOtherVariable) {
        loop.form = LoopForm::kStops;
        loop.reason = "the NEXT in " + std::to_string(pairing.otherLine) +
                      " names another variable: \"NEXT without FOR\"";
      } else if (dynamic_) {
        loop.reason = !reach_.complete ? "not every path could be followed" : dynamicWhy_;
      } else if (!constantStep(*nodes_.nodes[i].stmt->as<For>(),
                               variableType(*nodes_.nodes[i].stmt->as<For>()))) {
        // With STEP 0 the interpreter always makes a first pass, and then goes round while the
        // variable is at or above its limit: not the test of a DO WHILE.
        loop.reason = "its STEP is not a constant other than 0";
      } else {
        loop.form = LoopForm::kDo;
        loop.reason = "its loop is open wherever its NEXT is reached";
        for (const Reached& r : reach_.at[loop.next]) {
          if (r.loops.surelyOpen(node)) continue;
          loop.form = LoopForm::kStack;
          loop.reason =
              "its NEXT in " + lineText(loop.next) + " is also reached when its loop is not open";
          break;
        }
      }
      p_.loops[node] = loop;
    }
    settleLoops();
  }

  // A literal step other than 0, also once rounded for an integer variable (STEP .4 of an
  // INTEGER% is 0).
  static bool constantStep(const For& f, Type variable) {
    if (!f.step) return true;
    const Expr* e = &*f.step;
    if (e->kind == Expr::Kind::kUnary && e->text == "-") e = &e->args[0];
    if (e->kind != Expr::Kind::kNumber) return false;
    std::string text = e->text;
    for (char& c : text)
      if (c == 'd' || c == 'D') c = 'e';
    double value = std::abs(std::strtod(text.c_str(), nullptr));
    return variable == Type::kInteger ? value >= 1 : value > 0;
  }

  Type variableType(const For& f) const { return names_.typeOf(f.variable.text); }

  // A DO has no stack entry: a loop kept on the stack that may be open inside it at its NEXT
  // is ended there by going back to the stack's depth at the FOR.
  void settleLoops() {
    for (auto& [node, loop] : p_.loops)
      loop.dropsAbove = loop.form == LoopForm::kDo ? stackLoopAbove(node, loop.next) : -1;
    assignSlots();
  }

  // A loop kept on the stack that may lie above `loop` at `next`, or -1.
  int stackLoopAbove(int loop, int next) const {
    for (const Reached& r : reach_.at[next]) {
      for (int other : r.loops.maybe) {
        if (other == loop || !r.loops.mayLieAbove(other, loop)) continue;
        if (p_.loops.at(other).form != LoopForm::kDo) return other;
      }
    }
    return -1;
  }

  // Loops of one variable open at the same time keep their limits apart: two DOs conflict
  // where one is open at the other's NEXT; each takes the first slot no conflicting one has.
  void assignSlots() {
    for (auto& [node, loop] : p_.loops) loop.slot = 0;
    if (dynamic_) return;
    std::map<int, std::set<int>> conflicts;
    for (const auto& [node, loop] : p_.loops) {
      if (loop.form != LoopForm::kDo) continue;
      for (const Reached& r : reach_.at[loop.next]) {
        for (int other : r.loops.maybe) {
          if (other == node || p_.loops.at(other).form != LoopForm::kDo) continue;
          if (variableOf(other) != variableOf(node) || !reach_.isLive(other, loop.next)) continue;
          conflicts[node].insert(other);
          conflicts[other].insert(node);
        }
      }
    }
    for (auto& [node, loop] : p_.loops) {
      std::set<int> taken;
      for (int other : conflicts[node])
        if (other < node) taken.insert(p_.loops.at(other).slot);
      while (taken.count(loop.slot)) ++loop.slot;
    }
  }

  std::string variableOf(int forNode) const {
    return nodes_.nodes[forNode].stmt->as<For>()->variable.text;
  }

  bool isSubroutine(int entry) const {
    auto sub = p_.subs.find(entry);
    return sub != p_.subs.end() && sub->second.form == CallForm::kSubroutine;
  }

  // A FOR or NEXT of a DO goes to the loop's test; where it can fail into the handler, it
  // goes on after itself when the handler comes back, as the check after it writes.
  void addWayOnAfterHandler(std::size_t node) {
    if (goesOnAfterHandler_.empty() || !goesOnAfterHandler_[node]) return;
    p_.edges[node].push_back(Edge{after(static_cast<int>(node)), Step::Kind::kNext, 0});
  }

  void buildEdges() {
    p_.nodes.clear();
    for (std::size_t i = 0; i < count_; ++i)
      p_.nodes.push_back(PlanNode{static_cast<int>(i), -1, -1});
    p_.unitOf.resize(count_);
    for (auto& [node, loop] : p_.loops) {
      loop.test = -1;
      if (loop.form != LoopForm::kDo) continue;
      loop.test = static_cast<int>(p_.nodes.size());
      p_.nodes.push_back(PlanNode{-1, node, -1});
      p_.unitOf.push_back(p_.unitOf[node]);
    }
    p_.edges.assign(p_.nodes.size(), {});
    for (std::size_t i = 0; i < count_; ++i) {
      if (p_.unitOf[i] < 0) continue;
      int node = static_cast<int>(i);
      std::vector<Edge>& out = p_.edges[i];
      const Stmt& stmt = *nodes_.nodes[i].stmt;
      if (stmt.is<For>() && p_.loops.at(node).form == LoopForm::kDo) {
        const Loop& loop = p_.loops.at(node);
        out.push_back(Edge{loop.test, Step::Kind::kNext, 0});
        addWayOnAfterHandler(i);
        std::vector<Edge>& test = p_.edges[static_cast<std::size_t>(loop.test)];
        test.push_back(Edge{after(node), Step::Kind::kTrue, 0});
        test.push_back(Edge{after(loop.next), Step::Kind::kFalse, 0});
        continue;
      }
      if (stmt.is<Next>() && nodes_.nextFor[i] >= 0) {
        auto loop = p_.loops.find(nodes_.nextFor[i]);
        if (loop != p_.loops.end() && loop->second.form == LoopForm::kDo) {
          out.push_back(Edge{loop->second.test, Step::Kind::kNext, 0});
          addWayOnAfterHandler(i);
          continue;
        }
      }
      bool inSubroutine = p_.unitOf[i] > 0;
      if (stmt.is<Return>() && inSubroutine) continue;
      bool returns = false;
      for (const Step& step : steps_[i]) {
        if (step.kind == Step::Kind::kCall && step.to >= 0 && isSubroutine(step.to)) {
          returns = true;
          continue;
        }
        out.push_back(Edge{step.to, step.kind, step.choice});
      }
      // A call comes back to the statement after it, when it comes back at all.
      if (returns && stmt.is<Gosub>() && (after(node) < 0 || reached(after(node))))
        out.push_back(Edge{after(node), Step::Kind::kNext, 0});
    }
  }

  // Reducibility of each unit; a unit that is not reducible is written flat, with its loops
  // on the stack. Gives true when that changed a decision (the edges are then built again).
  bool checkUnits() {
    bool changed = false;
    for (std::size_t u = 0; u < p_.units.size(); ++u) {
      Unit& unit = p_.units[u];
      if (dynamic_) {
        unit.structured = false;
        unit.reason =
            !reach_.complete ? "not every path could be followed: " + reach_.why : dynamicWhy_;
        continue;
      }
      if (unit.entry < 0) continue;
      if (unit.structured) {
        Shape shape = analyze(p_.graphOf(static_cast<int>(u)));
        if (shape.reducible) continue;
        // A loop entered at two places gets a copy of what lies between them.
        std::size_t before = p_.nodes.size();
        Plan saved = p_;
        std::size_t budget = std::max<std::size_t>(40, unit.members.size() * 4);
        if (splitLoops(p_, static_cast<int>(u), budget)) {
          p_.units[u].reason = std::to_string(p_.nodes.size() - before) +
                               " statements copied to give each loop one entry";
          continue;
        }
        p_ = std::move(saved);
        Unit& flat = p_.units[u];
        flat.structured = false;
        auto [from, to] = shape.entering.front();
        flat.reason = "the loop from " + nameOf(to) + " back from " + nameOf(from) +
                      " is also entered elsewhere than at its head";
      }
      changed = keepFlatDos(static_cast<int>(u)) || changed;
    }
    if (changed) settleLoops();
    return changed;
  }

  // In a unit written with gotos a DO is the statements from its FOR to its NEXT in the order
  // of the text, the two in the same branch; nothing may jump into it (Fortran has no jump
  // into a construct), nor come back into it from a RETURN. Gives true when a loop went to
  // the stack.
  bool keepFlatDos(int unit) {
    std::vector<std::vector<int>> preds(p_.edges.size());
    for (std::size_t n = 0; n < p_.edges.size(); ++n)
      if (p_.unitOf[n] == unit)
        for (const Edge& e : p_.edges[n])
          if (e.to >= 0) preds[static_cast<std::size_t>(e.to)].push_back(static_cast<int>(n));
    const std::string& why = p_.units[static_cast<std::size_t>(unit)].reason;
    bool changed = false;
    for (auto& [node, loop] : p_.loops) {
      if (p_.unitOf[node] != unit || loop.form != LoopForm::kDo) continue;
      std::string fault;
      if (nodes_.nodes[node].parent != nodes_.nodes[loop.next].parent || loop.next < node) {
        fault = "its FOR and NEXT are not in the same branch";
      } else {
        for (int n = node + 1; n <= loop.next && fault.empty(); ++n) {
          if (p_.unitOf[n] != unit) continue;
          for (int pred : preds[static_cast<std::size_t>(n)]) {
            int at = p_.isTest(pred) ? p_.forOfTest(pred) : p_.statementOf(pred);
            if (at >= node && at <= loop.next) continue;
            fault = nameOf(pred) + " goes into it";
            break;
          }
        }
      }
      if (fault.empty()) continue;
      loop.form = LoopForm::kStack;
      loop.reason = "its unit is written with gotos (";
      loop.reason += why;
      loop.reason += ") and ";
      loop.reason += fault;
      changed = true;
    }
    return changed;
  }

  std::string nameOf(int node) const {
    const PlanNode& n = p_.nodes[static_cast<std::size_t>(node)];
    return nodes_.nodes[n.statement >= 0 ? n.statement : n.test].place;
  }

  void numberReturnPoints() {
    p_.returnPoints.clear();
    // Where no call kept on the stack comes back, a RETURN on the stack does not go.
    std::set<int> points;
    for (std::size_t i = 0; i < count_; ++i)
      for (const Edge& e : p_.edges[i])
        if (e.kind == Step::Kind::kCall) points.insert(after(static_cast<int>(i)));
    // In the order of the text; the end of the program (after a last GOSUB) comes last.
    int number = 0;
    for (int point : points)
      if (point >= 0) p_.returnPoints[point] = ++number;
    if (points.count(Step::kEnd)) p_.returnPoints[Step::kEnd] = ++number;
    for (std::size_t i = 0; i < count_; ++i) {
      const auto* back = nodes_.nodes[i].stmt->as<Return>();
      if (!back || back->line) continue;
      std::erase_if(p_.edges[i], [&](const Edge& e) {
        return e.kind == Step::Kind::kReturn && !p_.returnPoints.count(e.to);
      });
    }
  }

  const Program& program_;
  const Names& names_;
  const Nodes& nodes_;
  const Reach& reach_;
  const std::vector<std::optional<std::string>>& stops_;
  bool dynamic_ = false;
  std::string dynamicWhy_;  // why, when it is not that not every path could be followed
  std::size_t count_ = 0;
  std::vector<std::vector<Step>> steps_;
  std::vector<char> goesOnAfterHandler_;  // per statement: after the called handler, on after it
  std::vector<std::set<int>> contexts_;
  Plan p_;
};

}  // namespace

Graph Plan::graphOf(int unit) const {
  Graph g;
  g.entry = units[static_cast<std::size_t>(unit)].entry;
  g.successors.assign(edges.size(), {});
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (unitOf[i] != unit) continue;
    for (const Edge& e : edges[i])
      if (e.to >= 0 && unitOf[static_cast<std::size_t>(e.to)] == unit)
        g.successors[i].push_back(e.to);
  }
  return g;
}

Plan plan(const Program& program, const Names& names, const Nodes& nodes, const Reach& reach,
          const std::vector<std::optional<std::string>>& stops, const Options& options) {
  return Planner(program, names, nodes, reach, stops, options).run();
}

}  // namespace transbas::runnable::flow
