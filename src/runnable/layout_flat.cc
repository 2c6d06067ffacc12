// The statements in the order of the text, each jump a goto to a label at its target, a FOR
// and its NEXT a DO where the plan keeps one. Labels
// are the BASIC line numbers where a line's first statement is the target, and numbers of
// our own from 65530 up (then below, where unused) for the others.
#include <algorithm>
#include <set>

#include "runnable/layout.h"

namespace transbas::runnable {
namespace {

constexpr int kFirstOwnLabel = 65530;
constexpr int kLastLabel = 99999;

class Flat {
 public:
  Flat(Context& c, int unit) : c_(c), unit_(unit) {}

  void write(FortranOut& out) {
    const flow::Unit& unit = c_.plan.units[static_cast<std::size_t>(unit_)];
    members_ = unit.members;
    position_.clear();
    for (std::size_t i = 0; i < members_.size(); ++i) position_[members_[i]] = static_cast<int>(i);
    findPreds();
    // Once to learn which nodes are jumped to, once to write with their labels.
    FortranOut dry(out.depth());
    sequence(members_, kFallOff, dry);
    if (traps()) dispatch(dry);
    assignLabels();
    sequence(members_, kFallOff, out);
    if (traps()) dispatch(out);
  }

 private:
  static constexpr int kFallOff = -4;   // after the unit's last statement
  static constexpr int kDispatch = -5;  // the label of the trap's dispatch

  bool traps() const { return unit_ == 0 && c_.nodes.traps() && !c_.nodes.handlerCalled(); }

  // After the last line: "No RESUME" inside a handler. Then where a statement that failed
  // into the trap goes: the handler ON ERROR GOTO named last.
  void dispatch(FortranOut& out) {
    const Line& last = c_.program.lines.back();
    out.line("call rt_end_of_text(" + std::to_string(last.number) + ")");
    out.label(dispatchLabel_);
    out.line("select case (rt_handler())");
    for (const flow::Nodes::Handler& handler : c_.nodes.handlers) {
      out.line("case (" + std::to_string(handler.line) + ")");
      out.indent();
      jump(handler.node, kFallOff, out);
      out.outdent();
    }
    out.line("end select");
  }

  // The check after a statement that can fail, at the start of each of its ways (a way's
  // own code can fail too: then also after it).
  void addTrapChecks(int node, NodeCode& code) const {
    std::string check = "if (rt_trap_taken(" + std::to_string(code.trap) + ", " +
                        std::to_string(lineNumberOf(c_, node)) + ")) goto " +
                        std::to_string(dispatchLabel_);
    for (Way& way : code.ways) {
      if (!way.code.empty()) way.code.push_back(check);
      way.code.insert(way.code.begin(), check);
    }
  }

  void findPreds() {
    preds_.assign(c_.plan.edges.size(), {});
    for (int node : members_)
      for (const flow::Edge& e : c_.plan.edges[static_cast<std::size_t>(node)])
        if (e.to >= 0) preds_[static_cast<std::size_t>(e.to)].push_back(node);
  }

  bool descends(int node, int ancestor) const {
    for (int at = c_.nodes.nodes[node].parent; at >= 0; at = c_.nodes.nodes[at].parent)
      if (at == ancestor) return true;
    return false;
  }

  // A block IF needs every way into its branches to come from the IF itself or from inside.
  bool blockable(int ifNode, const std::vector<int>& inside) const {
    // Branches that only jump are IF ... GOTO.
    if (std::all_of(inside.begin(), inside.end(),
                    [&](int n) { return c_.nodes.nodes[n].stmt->is<Goto>(); }))
      return false;
    std::set<int> within(inside.begin(), inside.end());
    std::vector<int> thenPart = c_.nodes.thenNodes(ifNode);
    std::vector<int> elsePart = c_.nodes.elseNodes(ifNode);
    for (int node : inside) {
      for (int p : preds_[static_cast<std::size_t>(node)]) {
        if (within.count(p)) continue;
        bool first = (!thenPart.empty() && node == thenPart.front()) ||
                     (!elsePart.empty() && node == elsePart.front());
        if (p == ifNode && first) continue;
        return false;
      }
    }
    return true;
  }

  // The plan's DO loop a FOR node starts, or null.
  const flow::Loop* doLoop(int node) const {
    if (c_.plan.isTest(node) || !c_.nodes.nodes[node].stmt->is<For>()) return nullptr;
    auto loop = c_.plan.loops.find(node);
    if (loop == c_.plan.loops.end() || loop->second.form != flow::LoopForm::kDo) return nullptr;
    return &loop->second;
  }

  // A DO over the statements from the FOR to its NEXT, which the plan found nothing jumps
  // into; its NEXT goes on to the test at the END DO.
  void writeDo(int node, const flow::Loop& loop, const std::vector<int>& body, int fall,
               FortranOut& out) {
    begin(node, out);
    lines(codeOf(c_, node).code, out);
    NodeCode test = codeOf(c_, loop.test);
    out.line("do while (" + test.ways[0].condition.text + ")");
    out.indent();
    sequence(body, loop.test, out);
    out.outdent();
    out.line("end do");
    jump(test.ways[1].to, fall, out);
  }

  void sequence(const std::vector<int>& seq, int fallAfter, FortranOut& out) {
    for (std::size_t k = 0; k < seq.size(); ++k) {
      int node = seq[k];
      if (const flow::Loop* loop = doLoop(node)) {
        auto next = std::find(seq.begin() + static_cast<std::ptrdiff_t>(k), seq.end(), loop->next);
        if (next != seq.end()) {
          std::vector<int> body(seq.begin() + static_cast<std::ptrdiff_t>(k) + 1, next + 1);
          int fall = next + 1 != seq.end() ? *(next + 1) : fallAfter;
          writeDo(node, *loop, body, fall, out);
          k = static_cast<std::size_t>(next - seq.begin());
          continue;
        }
      }
      std::size_t end = k + 1;
      if (!c_.plan.isTest(node) && c_.nodes.nodes[node].stmt->is<If>())
        while (end < seq.size() && descends(seq[end], node)) ++end;
      int fall = end < seq.size() ? seq[end] : fallAfter;
      std::vector<int> inside(seq.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                              seq.begin() + static_cast<std::ptrdiff_t>(end));
      begin(node, out);
      if (c_.nodes.nodes[node].stmt->is<If>() && !c_.stops[node] && !mayFail(node) &&
          blockable(node, inside)) {
        blockIf(node, inside, fall, out);
      } else {
        writeNode(node, inside.empty() ? fall : inside.front(), out);
        sequence(inside, fall, out);
      }
      k = end - 1;
    }
  }

  bool mayFail(int node) const {
    return !c_.plan.isTest(node) &&
           c_.nodes.raises[static_cast<std::size_t>(c_.plan.statementOf(node))] != 0;
  }

  void begin(int node, FortranOut& out) {
    int at = position_.at(node);
    if (at == 0 || c_.nodes.nodes[members_[at - 1]].lineIndex != c_.nodes.nodes[node].lineIndex)
      writeLineComment(c_, node, out);
    auto label = labels_.find(node);
    if (label != labels_.end()) out.label(label->second);
  }

  void blockIf(int node, const std::vector<int>& inside, int fall, FortranOut& out) {
    NodeCode code = codeOf(c_, node);
    std::vector<int> thenPart, elsePart;
    for (int n : inside) {
      int top = n;
      while (c_.nodes.nodes[top].parent != node) top = c_.nodes.nodes[top].parent;
      (c_.nodes.nodes[top].inElse ? elsePart : thenPart).push_back(n);
    }
    for (const std::string& line : code.code) out.line(line);
    out.line("if (" + code.ways[0].condition.text + ") then");
    out.indent();
    if (thenPart.empty()) jump(code.ways[0].to, fall, out);
    sequence(thenPart, fall, out);
    out.outdent();
    if (!elsePart.empty() || code.ways[1].to != fall) {
      out.line("else");
      out.indent();
      if (elsePart.empty()) jump(code.ways[1].to, fall, out);
      sequence(elsePart, fall, out);
      out.outdent();
    }
    out.line("end if");
  }

  // Whether jump(to, fall) writes nothing: control gets there by going on. The end of the
  // main program is where falling off its last statement goes.
  bool goesOn(int to, int fall) const {
    return to == fall || to == kNowhere || (to == kProgramEnd && fall == kFallOff && unit_ == 0);
  }

  void jump(int to, int fall, FortranOut& out) {
    if (goesOn(to, fall)) return;
    if (to == kProgramEnd) {
      // Off the end of the main program, where its frame ends it.
      if (traps() && fall != kFallOff)
        out.line("call rt_end_of_text(" + std::to_string(c_.program.lines.back().number) + ")");
      else
        out.line("call rt_end()");
      return;
    }
    if (to == kUnitEnd) return out.line("return");
    targets_.insert(to);
    auto label = labels_.find(to);
    out.line("goto " + std::to_string(label != labels_.end() ? label->second : 0));
  }

  void lines(const std::vector<std::string>& code, FortranOut& out) {
    for (const std::string& line : code) out.line(line);
  }

  void writeNode(int node, int fall, FortranOut& out) {
    NodeCode code = codeOf(c_, node);
    if (code.trap) addTrapChecks(node, code);
    lines(code.code, out);
    switch (code.kind) {
      case NodeCode::Kind::kOn:
        lines(code.ways[0].code, out);
        return jump(code.ways[0].to, fall, out);
      case NodeCode::Kind::kTest:
        return test(code, fall, out);
      case NodeCode::Kind::kSelect:
        return select(code, fall, out);
    }
  }

  void test(const NodeCode& code, int fall, FortranOut& out) {
    const Way& yes = code.ways[0];
    const Way& no = code.ways[1];
    const std::string& cond = code.ways[0].condition.text;
    std::string notCond = negated(code.ways[0].condition);
    if (yes.code.empty() && no.code.empty()) {
      if (goesOn(yes.to, fall)) {
        if (!goesOn(no.to, fall)) {
          FortranOut jumpLine(0);
          jump(no.to, fall, jumpLine);
          out.line("if (" + notCond + ") " + jumpLine.statements().front());
        }
        return;
      }
      FortranOut jumpLine(0);
      jump(yes.to, fall, jumpLine);
      out.line("if (" + cond + ") " + jumpLine.statements().front());
      return jump(no.to, fall, out);
    }
    auto arm = [&](const Way& way) {
      out.indent();
      lines(way.code, out);
      jump(way.to, fall, out);
      out.outdent();
    };
    if (yes.code.empty() && yes.to == fall) {
      out.line("if (" + notCond + ") then");
      arm(no);
    } else {
      out.line("if (" + cond + ") then");
      arm(yes);
      out.line("else");
      arm(no);
    }
    out.line("end if");
  }

  static std::string caseList(const std::vector<int>& cases) {
    std::string text;
    for (int c : cases) text += (text.empty() ? "" : ", ") + std::to_string(c);
    return text;
  }

  void select(const NodeCode& code, int fall, FortranOut& out) {
    const Way* otherwise = nullptr;
    for (const Way& way : code.ways)
      if (way.cases.empty()) otherwise = &way;
    int after = otherwise && otherwise->code.empty() ? otherwise->to : kNowhere;
    out.line("select case (" + code.selector + ")");
    for (const Way& way : code.ways) {
      if (way.cases.empty() && way.code.empty()) continue;
      out.line(way.cases.empty() ? "case default" : "case (" + caseList(way.cases) + ")");
      out.indent();
      lines(way.code, out);
      if (way.to != after) jump(way.to, fall, out);
      out.outdent();
    }
    out.line("end select");
    if (after != kNowhere) jump(after, fall, out);
  }

  void assignLabels() {
    std::set<int> used;
    for (int node : targets_) {
      if (c_.plan.isTest(node)) continue;
      const flow::Node& n = c_.nodes.nodes[node];
      bool lineStart = c_.nodes.firstOfLine[static_cast<std::size_t>(n.lineIndex)] == node;
      int number = lineNumberOf(c_, node);
      if (lineStart && number >= 1 && number <= kLastLabel) {
        labels_[node] = number;
        used.insert(number);
      }
    }
    for (const Line& line : c_.program.lines) used.insert(line.number);
    int next = kFirstOwnLabel;
    std::vector<int> unlabelled;
    for (int node : targets_)
      if (!labels_.count(node)) unlabelled.push_back(node);
    if (traps()) unlabelled.push_back(kDispatch);
    for (int node : unlabelled) {
      while (used.count(next) || next > kLastLabel) {
        if (next > kLastLabel)
          next = 1;
        else
          ++next;
        if (next == kFirstOwnLabel) {
          c_.diagnostics.error("too many jump targets for Fortran's statement labels");
          return;
        }
      }
      if (node == kDispatch)
        dispatchLabel_ = next;
      else
        labels_[node] = next;
      used.insert(next);
    }
  }

  Context& c_;
  int unit_;
  std::vector<int> members_;
  std::map<int, int> position_;
  std::vector<std::vector<int>> preds_;
  std::set<int> targets_;
  std::map<int, int> labels_;
  int dispatchLabel_ = 0;
};

}  // namespace

void writeLineComment(const Context& c, int node, FortranOut& out) {
  const Line& line = c.program.lines[static_cast<std::size_t>(c.nodes.nodes[node].lineIndex)];
  out.comment(line.source);
}

void writeFlat(Context& c, int unit, FortranOut& out) {
  Flat(c, unit).write(out);
}

}  // namespace transbas::runnable
