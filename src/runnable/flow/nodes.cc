#include "runnable/flow/nodes.h"

#include <algorithm>
#include <set>

namespace transbas::runnable::flow {
namespace {

class Numbering {
 public:
  Numbering(const Program& program, Nodes& out) : program_(program), out_(out) {}

  void run() {
    out_.firstOfLine.assign(program_.lines.size(), -1);
    std::vector<int> lastOfLine;
    for (std::size_t i = 0; i < program_.lines.size(); ++i) {
      int first = static_cast<int>(out_.nodes.size());
      std::vector<int> tails = block(program_.lines[i].stmts, static_cast<int>(i), -1, false,
                                     std::to_string(program_.lines[i].number));
      if (static_cast<int>(out_.nodes.size()) == first) continue;
      out_.firstOfLine[i] = first;
      if (out_.entry < 0) out_.entry = first;
      // What ends the previous line goes on with this one.
      for (int tail : pending_) out_.nodes[tail].next = first;
      pending_ = tails;
    }
  }

 private:
  // Numbers the statements of `stmts`; gives the nodes whose `next` is what follows the
  // block (its last statement, and the ends of an IF's branches when it is the last).
  std::vector<int> block(const Block& stmts, int lineIndex, int parent, bool inElse,
                         const std::string& prefix) {
    std::vector<int> tails;
    for (std::size_t i = 0; i < stmts.size(); ++i) {
      // "120", "120.2"; in a branch "120.2t1", "120.2e1".
      std::string place = prefix + (parent >= 0 ? std::to_string(i + 1)
                                    : i         ? "." + std::to_string(i + 1)
                                                : "");
      int first = static_cast<int>(out_.nodes.size());
      std::vector<int> ends = statement(stmts[i], lineIndex, parent, inElse, place);
      for (int tail : tails) out_.nodes[tail].next = first;
      tails = std::move(ends);
    }
    return tails;
  }

  std::vector<int> statement(const Stmt& s, int lineIndex, int parent, bool inElse,
                             const std::string& place) {
    int id = static_cast<int>(out_.nodes.size());
    std::size_t parts = 1;
    if (const auto* next = s.as<Next>()) parts = std::max<std::size_t>(1, next->variables.size());
    for (std::size_t p = 0; p < parts; ++p) {
      Node node{&s,
                lineIndex,
                static_cast<int>(p),
                -1,
                parent,
                inElse,
                place + (p ? "n" + std::to_string(p + 1) : "")};
      out_.nodes.push_back(std::move(node));
      if (p) out_.nodes[id + p - 1].next = id + static_cast<int>(p);
    }
    const auto* branch = s.as<If>();
    if (!branch) return {id + static_cast<int>(parts) - 1};
    // The IF goes on after its branches; an empty branch goes on at once.
    std::vector<int> tails = block(branch->thenPart, lineIndex, id, false, place + "t");
    std::vector<int> elseTails = block(branch->elsePart, lineIndex, id, true, place + "e");
    tails.insert(tails.end(), elseTails.begin(), elseTails.end());
    tails.push_back(id);
    return tails;
  }

  const Program& program_;
  Nodes& out_;
  std::vector<int> pending_;
};

// FOR and NEXT pair as parentheses do: the interpreter's FOR looks ahead for the first NEXT
// part that is not an inner FOR's. Its variable must be the FOR's (or none); otherwise the
// FOR stops with "NEXT without FOR" naming that NEXT's line. WHILE and WEND pair the same
// way, without variables.
void pairLoops(const Program& program, const Names& names, Nodes& out) {
  std::size_t count = out.nodes.size();
  out.forNext.assign(count, ForPairing{});
  out.nextFor.assign(count, -1);
  out.whileWend.assign(count, -1);
  out.wendWhile.assign(count, -1);
  std::vector<int> fors;
  std::vector<int> whiles;
  for (std::size_t i = 0; i < count; ++i) {
    const Node& node = out.nodes[i];
    int id = static_cast<int>(i);
    if (node.stmt->is<For>()) fors.push_back(id);
    if (node.stmt->is<While>()) whiles.push_back(id);
    if (node.stmt->is<Wend>() && !whiles.empty()) {
      out.whileWend[whiles.back()] = id;
      out.wendWhile[id] = whiles.back();
      whiles.pop_back();
    }
    const auto* next = node.stmt->as<Next>();
    if (!next || fors.empty()) continue;
    int loop = fors.back();
    fors.pop_back();
    const Expr& variable = out.nodes[loop].stmt->as<For>()->variable;
    if (next->variables.empty() ||
        names.keyOf(next->variables[node.part].text) == names.keyOf(variable.text)) {
      out.forNext[loop].next = id;
      out.nextFor[id] = loop;
    } else {
      out.forNext[loop].why = Unpaired::kOtherVariable;
      out.forNext[loop].otherLine = program.lines[node.lineIndex].number;
    }
  }
  for (int loop : fors) out.forNext[loop].why = Unpaired::kNoNext;
}

}  // namespace

std::optional<int> Nodes::lineStart(const Program& program, int number) const {
  auto found = std::lower_bound(program.lines.begin(), program.lines.end(), number,
                                [](const Line& l, int n) { return l.number < n; });
  if (found == program.lines.end() || found->number != number) return std::nullopt;
  int index = firstOfLine[static_cast<std::size_t>(found - program.lines.begin())];
  if (index < 0) {
    // An empty line (a number alone): the jump goes on with the next line that has a
    // statement, or ends the program.
    for (auto at = found; at != program.lines.end(); ++at) {
      int first = firstOfLine[static_cast<std::size_t>(at - program.lines.begin())];
      if (first >= 0) return first;
    }
    return -1;
  }
  return index;
}

std::vector<int> Nodes::thenNodes(int ifNode) const {
  std::vector<int> out;
  for (std::size_t i = static_cast<std::size_t>(ifNode) + 1; i < nodes.size(); ++i) {
    if (nodes[i].parent == ifNode && !nodes[i].inElse) out.push_back(static_cast<int>(i));
    if (nodes[i].lineIndex != nodes[ifNode].lineIndex) break;
  }
  return out;
}

std::vector<int> Nodes::elseNodes(int ifNode) const {
  std::vector<int> out;
  for (std::size_t i = static_cast<std::size_t>(ifNode) + 1; i < nodes.size(); ++i) {
    if (nodes[i].parent == ifNode && nodes[i].inElse) out.push_back(static_cast<int>(i));
    if (nodes[i].lineIndex != nodes[ifNode].lineIndex) break;
  }
  return out;
}

// A condition that cannot fail: comparisons of variables and literals of one kind, joined by
// AND, OR and NOT (their operands are -1 or 0). Only where no DEF type statement can make a
// name a string or a number that its suffix does not say.
bool quietCondition(const Expr& e, bool typesBySuffix) {
  auto plain = [](const Expr& x, bool string) {
    bool named = x.kind == Expr::Kind::kVariable && x.text.ends_with('$') == string;
    return named || x.kind == (string ? Expr::Kind::kString : Expr::Kind::kNumber);
  };
  if (!typesBySuffix) return false;
  if (e.kind == Expr::Kind::kUnary && e.text == "NOT")
    return quietCondition(e.args.front(), typesBySuffix);
  if (e.kind != Expr::Kind::kBinary || e.args.size() != 2) return false;
  if (e.text == "AND" || e.text == "OR")
    return quietCondition(e.args[0], typesBySuffix) && quietCondition(e.args[1], typesBySuffix);
  static const std::set<std::string> comparisons{"=", "<>", "<", ">", "<=", ">="};
  if (!comparisons.count(e.text)) return false;
  return (plain(e.args[0], false) && plain(e.args[1], false)) ||
         (plain(e.args[0], true) && plain(e.args[1], true));
}

// Whether a statement can end in an error the trap takes: all but those that cannot fail.
// RESUME without an error ends the program, trap or no trap.
bool canFail(const Stmt& s, bool typesBySuffix) {
  if (const auto* branch = s.as<If>()) return !quietCondition(branch->condition, typesBySuffix);
  if (const auto* loop = s.as<While>()) return !quietCondition(loop->condition, typesBySuffix);
  if (const auto* loop = s.as<For>()) {
    // A single taking literals and variables cannot fail (a double's FOR is a Type mismatch).
    auto plain = [](const Expr& e) {
      return e.kind == Expr::Kind::kNumber ||
             (e.kind == Expr::Kind::kVariable && !e.text.ends_with('$'));
    };
    const std::string& name = loop->variable.text;
    bool single = !name.ends_with('%') && !name.ends_with('$') && !name.ends_with('#');
    return !(typesBySuffix && single && plain(loop->start) && plain(loop->limit) &&
             (!loop->step || plain(*loop->step)));
  }
  if (const auto* resume = s.as<Resume>()) return resume->kind == Resume::Kind::kLine;
  if (const auto* device = s.as<Device>())
    return device->kind != Device::Kind::kQuiet || !device->args.empty() || device->endsInComma;
  return !(s.is<Rem>() || s.is<Data>() || s.is<DefType>() || s.is<DefFn>() || s.is<End>() ||
           s.is<Stop>() || s.is<Cls>() || s.is<Unsupported>());
}

// What a handler's statement cannot hold to be a subroutine: a change of the stacks, a jump
// that leaves it, a RESUME that goes elsewhere than after the statement that failed.
const char* notInHandler(const Stmt& s) {
  if (s.is<Gosub>() || s.is<OnGosub>() || s.is<Return>()) return "a GOSUB or RETURN";
  if (s.is<For>() || s.is<Next>() || s.is<While>() || s.is<Wend>()) return "a loop";
  if (s.is<OnGoto>()) return "ON ... GOTO";
  if (s.is<Run>()) return "RUN";
  if (const auto* resume = s.as<Resume>(); resume && resume->kind == Resume::Kind::kLine)
    return "RESUME to a line";
  return nullptr;
}

// The statements of the one handler, followed from its line by its jumps and IFs; it is a
// subroutine when none of them is one notInHandler() names.
void findHandlerCall(const Program& program, Nodes& out) {
  if (out.handlers.size() != 1) {
    out.whyNoHandlerCall = "the program arms more than one handler";
    return;
  }
  if (out.handlers.front().node < 0) {
    out.whyNoHandlerCall = "no statement follows its line";
    return;
  }
  std::vector<char> in(out.nodes.size(), 0);
  std::vector<int> work{out.handlers.front().node};
  while (!work.empty()) {
    int node = work.back();
    work.pop_back();
    if (node < 0 || in[static_cast<std::size_t>(node)]) continue;
    in[static_cast<std::size_t>(node)] = 1;
    const Node& n = out.nodes[static_cast<std::size_t>(node)];
    const Stmt& s = *n.stmt;
    if (const char* what = notInHandler(s)) {
      out.whyNoHandlerCall =
          "its line " +
          std::to_string(program.lines[static_cast<std::size_t>(n.lineIndex)].number) + " holds " +
          what;
      return;
    }
    if (const auto* resume = s.as<Resume>(); resume && resume->kind == Resume::Kind::kAgain)
      out.handlerRetries = true;
    if (const auto* jump = s.as<Goto>()) {
      if (auto to = out.lineStart(program, jump->line)) work.push_back(*to);
    } else if (s.is<If>()) {
      std::vector<int> thenPart = out.thenNodes(node), elsePart = out.elseNodes(node);
      work.push_back(thenPart.empty() ? n.next : thenPart.front());
      work.push_back(elsePart.empty() ? n.next : elsePart.front());
    } else if (!(s.is<Resume>() || s.is<End>() || s.is<Stop>() || s.is<SyntaxError>())) {
      work.push_back(n.next);
    }
  }
  out.inHandler = std::move(in);
}

void findTraps(const Program& program, Nodes& out) {
  std::vector<Nodes::Handler> handlers;
  for (const Node& node : out.nodes) {
    const auto* on = node.stmt->as<OnError>();
    if (!on || on->line == 0) continue;
    if (auto to = out.lineStart(program, on->line)) handlers.push_back({on->line, *to});
  }
  auto byLine = [](const Nodes::Handler& a, const Nodes::Handler& b) { return a.line < b.line; };
  auto sameLine = [](const Nodes::Handler& a, const Nodes::Handler& b) { return a.line == b.line; };
  std::sort(handlers.begin(), handlers.end(), byLine);
  handlers.erase(std::unique(handlers.begin(), handlers.end(), sameLine), handlers.end());
  out.handlers = std::move(handlers);
  out.runsAgain = std::any_of(out.nodes.begin(), out.nodes.end(),
                              [](const Node& node) { return node.stmt->is<Run>(); });
  out.raises.assign(out.nodes.size(), 0);
  if (!out.traps()) return;
  bool typesBySuffix = std::none_of(out.nodes.begin(), out.nodes.end(),
                                    [](const Node& node) { return node.stmt->is<DefType>(); });
  for (std::size_t i = 0; i < out.nodes.size(); ++i) {
    // A FOR without its NEXT stops there.
    bool unpaired = out.nodes[i].stmt->is<For>() && out.forNext[i].next < 0;
    out.raises[i] = unpaired || canFail(*out.nodes[i].stmt, typesBySuffix);
  }
  findHandlerCall(program, out);
}

Nodes numberNodes(const Program& program, const Names& names) {
  Nodes out;
  Numbering(program, out).run();
  pairLoops(program, names, out);
  findTraps(program, out);
  return out;
}

}  // namespace transbas::runnable::flow
