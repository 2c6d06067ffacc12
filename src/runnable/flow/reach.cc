#include "runnable/flow/reach.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

namespace transbas::runnable::flow {
namespace {

// The GOSUBs followed on a stack; the statements reached with a GOSUB stack each, at least and
// a statement; beyond this many statements, loops left open are not told from live ones.
// The programs of the field need up to about 55 stacks a statement; a small program that
// calls from everywhere to everywhere would otherwise take seconds to follow.
constexpr std::size_t kDeepestCalls = 4;
constexpr std::size_t kReachedAtLeast = 5000;
constexpr std::size_t kReachedForEach = 60;
// The moves made from those, at least and a statement: a small program whose every statement
// can fail into a handler that resumes at every one of them makes many moves for few stacks.
// The programs of the field make up to about 210 a statement.
constexpr std::size_t kMovesAtLeast = 10000;
constexpr std::size_t kMovesForEach = 300;
constexpr std::size_t kLargestToSortOut = 6000;

template <typename T>
bool contains(const std::vector<T>& sorted, const T& value) {
  return std::binary_search(sorted.begin(), sorted.end(), value);
}

template <typename T>
void insertSorted(std::vector<T>& sorted, const T& value) {
  auto at = std::lower_bound(sorted.begin(), sorted.end(), value);
  if (at == sorted.end() || *at != value) sorted.insert(at, value);
}

template <typename T>
std::vector<T> united(const std::vector<T>& a, const std::vector<T>& b) {
  std::vector<T> out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

template <typename T>
std::vector<T> common(const std::vector<T>& a, const std::vector<T>& b) {
  std::vector<T> out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// What holds where two ways meet.
Loops join(const Loops& a, const Loops& b) {
  return Loops{common(a.sure, b.sure), united(a.maybe, b.maybe), united(a.above, b.above)};
}

// Whether join(a, b) is `a` itself, without making it.
bool joinKeeps(const Loops& a, const Loops& b) {
  return std::includes(b.sure.begin(), b.sure.end(), a.sure.begin(), a.sure.end()) &&
         std::includes(a.maybe.begin(), a.maybe.end(), b.maybe.begin(), b.maybe.end()) &&
         std::includes(a.above.begin(), a.above.end(), b.above.begin(), b.above.end());
}

// Takes `loop` and what is known of it off.
void forget(Loops& l, int loop) {
  auto drop = [&](std::vector<int>& v) {
    auto at = std::lower_bound(v.begin(), v.end(), loop);
    if (at != v.end() && *at == loop) v.erase(at);
  };
  drop(l.sure);
  drop(l.maybe);
  std::erase_if(l.above,
                [&](const std::pair<int, int>& p) { return p.first == loop || p.second == loop; });
}

// FOR `loop` opens its loop: one still open stays where it was; otherwise it goes on top.
Loops enter(Loops l, int loop) {
  if (l.surelyOpen(loop)) return l;
  for (int other : l.maybe)
    if (other != loop) insertSorted(l.above, {loop, other});
  insertSorted(l.sure, loop);
  insertSorted(l.maybe, loop);
  return l;
}

// The NEXT of `loop`, its loop open: the loops above it end.
Loops truncate(Loops l, int loop) {
  std::vector<int> gone;
  for (int other : l.maybe) {
    if (other == loop) continue;
    bool up = l.mayLieAbove(other, loop);
    bool down = l.mayLieAbove(loop, other);
    if (!down) {
      gone.push_back(other);  // above it, or never open with it
    } else if (up) {
      auto at = std::lower_bound(l.sure.begin(), l.sure.end(), other);
      if (at != l.sure.end() && *at == other) l.sure.erase(at);
    }
  }
  for (int other : gone) forget(l, other);
  insertSorted(l.sure, loop);
  insertSorted(l.maybe, loop);
  return l;
}

struct Move {
  Step step;
  Reached reached;
};

// The GOSUB stacks a statement is reached with, each found by its hash.
using StackKey = std::pair<std::vector<Call>, bool>;
struct StackHash {
  std::size_t operator()(const StackKey& key) const {
    std::size_t h = key.second ? 0x9e3779b97f4a7c15U : 0;
    for (const Call& call : key.first)
      h = (h ^ (static_cast<std::size_t>(call.site) << 8 ^ static_cast<std::size_t>(call.choice))) *
          0x100000001b3U;
    return h;
  }
};

class Explorer {
 public:
  Explorer(const Program& program, const Nodes& nodes,
           const std::vector<std::optional<std::string>>& stops)
      : program_(program), nodes_(nodes), stops_(stops) {}

  Reach run() {
    std::size_t count = nodes_.nodes.size();
    reach_.at.assign(count, {});
    reach_.steps.assign(count, {});
    queued_.assign(count, {});
    index_.assign(count, {});
    findLiveLoops();
    std::size_t limit = std::max(kReachedAtLeast, kReachedForEach * count);
    std::size_t moveLimit = std::max(kMovesAtLeast, kMovesForEach * count);
    if (nodes_.entry >= 0) visit(nodes_.entry, Reached{});
    while (!work_.empty() && reach_.complete) {
      auto [node, index] = work_.front();
      work_.pop_front();
      queued_[node][index] = 0;
      Reached here = reach_.at[node][index];
      std::vector<Move> ways = moves(node, here);
      moved_ += ways.size();
      for (Move& move : ways) {
        addStep(node, move.step);
        if (move.step.to == Step::kEnd) continue;
        if (move.reached.calls.size() > kDeepestCalls) {
          move.reached.calls.erase(move.reached.calls.begin());
          move.reached.deeperCalls = true;
        }
        visit(move.step.to, std::move(move.reached));
      }
      if (entries_ > limit) giveUp("too many GOSUB stacks to follow");
      if (moved_ > moveLimit) giveUp("too many ways to follow");
    }
    return std::move(reach_);
  }

  std::vector<std::vector<Step>> everyStep() {
    reach_.steps.assign(nodes_.nodes.size(), {});
    for (std::size_t i = 0; i < nodes_.nodes.size(); ++i)
      for (Move& move : moves(static_cast<int>(i), Reached{}, true))
        addStep(static_cast<int>(i), move.step);
    return std::move(reach_.steps);
  }

 private:
  void giveUp(std::string why) {
    if (!reach_.complete) return;
    reach_.complete = false;
    reach_.why = std::move(why);
  }

  void visit(int node, Reached r) {
    std::vector<Reached>& here = reach_.at[node];
    // The stacks are looked up in place; they are copied only for a state not seen before.
    StackKey key{std::move(r.calls), r.deeperCalls};
    auto& index = index_[node];
    if (auto found = index.find(key); found != index.end()) {
      std::size_t i = found->second;
      if (joinKeeps(here[i].loops, r.loops)) return;
      here[i].loops = join(here[i].loops, r.loops);
      enqueue(node, i);
      return;
    }
    r.calls = key.first;
    index.emplace(std::move(key), here.size());
    here.push_back(std::move(r));
    queued_[node].push_back(0);
    ++entries_;
    enqueue(node, here.size() - 1);
  }

  void enqueue(int node, std::size_t index) {
    if (queued_[node][index]) return;
    queued_[node][index] = 1;
    work_.emplace_back(node, index);
  }

  void addStep(int node, const Step& step) {
    if (!stepsSeen_.insert({node, step.to, static_cast<int>(step.kind), step.choice}).second)
      return;
    reach_.steps[node].push_back(step);
  }

  // For each FOR: the statements from which its NEXT can be reached without running the FOR
  // again.
  void findLiveLoops() {
    std::size_t count = nodes_.nodes.size();
    if (count > kLargestToSortOut) return;
    std::vector<std::vector<int>> preds(count);
    for (std::size_t i = 0; i < count; ++i)
      for (const Move& move : moves(static_cast<int>(i), Reached{}, true))
        if (move.step.to >= 0)
          preds[static_cast<std::size_t>(move.step.to)].push_back(static_cast<int>(i));
    for (std::size_t g = 0; g < count; ++g) {
      int next = nodes_.forNext[g].next;
      if (!nodes_.nodes[g].stmt->is<For>() || next < 0) continue;
      std::vector<char>& live = reach_.live[static_cast<int>(g)];
      live.assign(count, 0);
      std::vector<int> work{next};
      live[static_cast<std::size_t>(next)] = 1;
      while (!work.empty()) {
        int at = work.back();
        work.pop_back();
        for (int p : preds[static_cast<std::size_t>(at)]) {
          if (p == static_cast<int>(g) || live[static_cast<std::size_t>(p)]) continue;
          live[static_cast<std::size_t>(p)] = 1;
          work.push_back(p);
        }
      }
    }
  }

  int after(int node) const { return nodes_.nodes[node].next; }

  std::optional<int> target(int line) const { return jumpTarget(program_, nodes_, line); }

  // Every GOSUB of the program, each line of an ON ... GOSUB.
  std::vector<Call> allCalls() const {
    std::vector<Call> calls;
    for (std::size_t i = 0; i < nodes_.nodes.size(); ++i) {
      const Stmt& stmt = *nodes_.nodes[i].stmt;
      if (stmt.is<Gosub>()) calls.push_back(Call{static_cast<int>(i), 0});
      if (const auto* on = stmt.as<OnGosub>())
        for (std::size_t c = 0; c < on->lines.size(); ++c)
          calls.push_back(Call{static_cast<int>(i), static_cast<int>(c) + 1});
    }
    return calls;
  }

  // The moves from `node` reached as `s`; with `anyStacks`, those it makes with any stacks
  // (a RETURN to after every GOSUB, a NEXT as if its loop were open).
  std::vector<Move> moves(int node, const Reached& s, bool anyStacks = false) const {
    using K = Step::Kind;
    std::vector<Move> out;
    const Stmt& stmt = *nodes_.nodes[node].stmt;
    auto go = [&](int to, K kind, Reached reached, int choice = 0) {
      out.push_back(Move{Step{to, kind, choice}, std::move(reached)});
    };
    // An error the trap takes goes to the handler, with the stacks as they were; a handler
    // that is a subroutine is called (an error inside it is not taken).
    if (nodes_.raises[node] && nodes_.handlerCalled()) {
      if (!nodes_.inHandler[static_cast<std::size_t>(node)]) {
        Reached trapped = s;
        trapped.calls.push_back(Call{node, Call::kTrap});
        go(nodes_.handlers.front().node, K::kTrap, std::move(trapped));
      }
    } else if (nodes_.raises[node]) {
      for (const Nodes::Handler& handler : nodes_.handlers) go(handler.node, K::kTrap, s);
    }
    if (stops_[node]) return out;
    if (const auto* jump = stmt.as<Goto>()) {
      if (auto to = target(jump->line)) go(*to, K::kNext, s);
    } else if (stmt.is<Gosub>() || stmt.is<OnGosub>()) {
      const auto* on = stmt.as<OnGosub>();
      std::size_t choices = on ? on->lines.size() : 1;
      for (std::size_t i = 0; i < choices; ++i) {
        int choice = on ? static_cast<int>(i) + 1 : 0;
        auto to = target(calledLine(stmt, choice));
        if (!to) continue;
        Reached called = s;
        called.calls.push_back(Call{node, choice});
        go(*to, K::kCall, std::move(called), choice);
      }
      if (on) go(after(node), K::kDefault, s);
    } else if (const auto* run = stmt.as<Run>()) {
      // Everything starts again: no loops, no GOSUBs.
      std::optional<int> to = run->line ? target(*run->line) : std::optional<int>(nodes_.entry);
      if (to) go(*to, K::kNext, Reached{});
    } else if (const auto* resume = stmt.as<Resume>()) {
      resumeMoves(*resume, s, anyStacks, go);
    } else if (const auto* back = stmt.as<Return>()) {
      returnMoves(*back, s, anyStacks, go);
    } else if (const auto* on = stmt.as<OnGoto>()) {
      for (std::size_t i = 0; i < on->lines.size(); ++i)
        if (auto to = target(on->lines[i])) go(*to, K::kCase, s, static_cast<int>(i) + 1);
      go(after(node), K::kDefault, s);
    } else if (stmt.is<If>()) {
      std::vector<int> thenPart = nodes_.thenNodes(node);
      std::vector<int> elsePart = nodes_.elseNodes(node);
      go(thenPart.empty() ? after(node) : thenPart.front(), K::kTrue, s);
      go(elsePart.empty() ? after(node) : elsePart.front(), K::kFalse, s);
    } else if (stmt.is<For>()) {
      int next = nodes_.forNext[node].next;
      if (next < 0) return out;
      Reached entered = s;
      entered.loops = enter(s.loops, node);
      go(after(node), K::kEnter, std::move(entered));
      go(after(next), K::kSkip, s);
    } else if (stmt.is<Next>()) {
      int loop = nodes_.nextFor[node];
      if (loop < 0 || (!anyStacks && !s.loops.perhapsOpen(loop))) return out;
      Reached again = s;
      if (!anyStacks) again.loops = truncate(s.loops, loop);
      Reached done = again;
      if (!anyStacks) forget(done.loops, loop);
      go(after(loop), K::kAgain, std::move(again));
      go(after(node), K::kDone, std::move(done));
    } else if (stmt.is<While>()) {
      go(after(node), K::kTrue, s);
      int wend = nodes_.whileWend[node];
      if (wend >= 0) go(after(wend), K::kFalse, s);
    } else if (stmt.is<Wend>()) {
      int loop = nodes_.wendWhile[node];
      if (loop >= 0) go(loop, K::kNext, s);
    } else if (stmt.is<End>() || stmt.is<Stop>() || stmt.is<SyntaxError>()) {
      return out;
    } else {
      go(after(node), K::kNext, s);
    }
    return out;
  }

  // RESUME goes back to any statement that can fail, RESUME NEXT to the one after it.
  template <typename Go>
  void resumeMoves(const Resume& resume, const Reached& s, bool anyStacks, Go& go) const {
    using K = Step::Kind;
    if (resume.kind == Resume::Kind::kLine) {
      if (auto to = target(resume.line)) go(*to, K::kResume, s);
      return;
    }
    if (nodes_.handlerCalled() && !anyStacks) {
      // Back to the statement whose error called the handler, or after it.
      if (s.calls.empty() || s.calls.back().choice != Call::kTrap) return;
      Reached back = s;
      int failed = back.calls.back().site;
      back.calls.pop_back();
      go(resume.kind == Resume::Kind::kNext ? after(failed) : failed, K::kResume, std::move(back),
         failed + 1);
      return;
    }
    for (std::size_t i = 0; i < nodes_.nodes.size(); ++i) {
      if (!nodes_.raises[i] || (nodes_.handlerCalled() && nodes_.inHandler[i])) continue;
      int failed = static_cast<int>(i);
      go(resume.kind == Resume::Kind::kNext ? after(failed) : failed, K::kResume, s, failed + 1);
    }
  }

  template <typename Go>
  void returnMoves(const Return& back, const Reached& s, bool anyStacks, Go& go) const {
    using K = Step::Kind;
    if (anyStacks || (s.calls.empty() && s.deeperCalls)) {
      // Back after any GOSUB: the stack is not followed, or not that deep.
      if (back.line) {
        if (auto to = target(*back.line)) go(*to, K::kReturn, s);
        return;
      }
      for (const Call& call : allCalls()) go(after(call.site), K::kReturn, s);
      return;
    }
    if (s.calls.empty()) return;  // RETURN without GOSUB
    Reached returned = s;
    Call call = returned.calls.back();
    returned.calls.pop_back();
    if (back.line) {
      if (auto to = target(*back.line)) go(*to, K::kReturn, std::move(returned));
    } else {
      go(after(call.site), K::kReturn, std::move(returned));
    }
  }

  const Program& program_;
  const Nodes& nodes_;
  const std::vector<std::optional<std::string>>& stops_;
  Reach reach_;
  std::set<std::array<int, 4>> stepsSeen_;
  std::vector<std::vector<char>> queued_;
  // Per node: where each GOSUB stack it is reached with stands in reach_.at.
  std::vector<std::unordered_map<StackKey, std::size_t, StackHash>> index_;
  std::deque<std::pair<int, std::size_t>> work_;
  std::size_t moved_ = 0;
  std::size_t entries_ = 0;
};

}  // namespace

bool Loops::surelyOpen(int loop) const {
  return contains(sure, loop);
}

bool Loops::perhapsOpen(int loop) const {
  return contains(maybe, loop);
}

bool Loops::mayLieAbove(int upper, int lower) const {
  return contains(above, std::pair<int, int>{upper, lower});
}

bool Reach::isLive(int loop, int node) const {
  auto found = live.find(loop);
  return found == live.end() || found->second[static_cast<std::size_t>(node)] != 0;
}

std::optional<int> jumpTarget(const Program& program, const Nodes& nodes, int line) {
  return nodes.lineStart(program, line);
}

int calledLine(const Stmt& s, int choice) {
  if (const auto* on = s.as<OnGosub>()) return on->lines[static_cast<std::size_t>(choice) - 1];
  return s.as<Gosub>()->line;
}

Reach explore(const Program& program, const Nodes& nodes,
              const std::vector<std::optional<std::string>>& stops) {
  return Explorer(program, nodes, stops).run();
}

namespace {

// A GOSUB (to a line there is), a RETURN reached only with a GOSUB waiting, a NEXT of a
// single reached only with its loop open: they cannot fail where they stand.
bool cannotFailHere(const Nodes& nodes, const Reach& reach, std::size_t node) {
  const Stmt& s = *nodes.nodes[node].stmt;
  const std::vector<Reached>& states = reach.at[node];
  if (s.is<Gosub>()) return true;
  if (s.is<Return>())
    return std::all_of(states.begin(), states.end(),
                       [](const Reached& r) { return !r.calls.empty(); });
  const auto* next = s.as<Next>();
  int loop = nodes.nextFor[node];
  if (!next || loop < 0) return false;
  const auto* opened = nodes.nodes[static_cast<std::size_t>(loop)].stmt->as<For>();
  if (!opened || opened->variable.text.ends_with('%')) return false;
  return std::all_of(states.begin(), states.end(),
                     [&](const Reached& r) { return r.loops.surelyOpen(loop); });
}

}  // namespace

std::vector<int> cannotFail(const Nodes& nodes, const Reach& reach,
                            const std::vector<std::optional<std::string>>& stops) {
  std::vector<int> quiet;
  for (std::size_t i = 0; i < nodes.nodes.size(); ++i)
    if (nodes.raises[i] && !stops[i] && !reach.at[i].empty() && cannotFailHere(nodes, reach, i))
      quiet.push_back(static_cast<int>(i));
  return quiet;
}

std::string whyHandlerNotCalled(const Program& program, const Nodes& nodes, const Reach& reach) {
  if (!reach.complete) return "not every path could be followed";
  auto lineOf = [&](std::size_t node) {
    return std::to_string(
        program.lines[static_cast<std::size_t>(nodes.nodes[node].lineIndex)].number);
  };
  for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
    if (reach.at[i].empty()) continue;
    if (nodes.inHandler[i]) {
      for (const Reached& r : reach.at[i])
        if (r.calls.empty() || r.calls.back().choice != Call::kTrap)
          return "the program runs on into it at " + lineOf(i) + " without an error";
      continue;
    }
    if (!nodes.raises[i]) continue;
    // After the call the statement goes on as it would have, which is where RESUME NEXT goes
    // only for a statement with no way of its own.
    const Stmt& s = *nodes.nodes[i].stmt;
    // A statement that chooses where it goes takes one way more, to after it, where the
    // handler returns; a RESUME of it would have to run its choice again.
    bool chooses = s.is<If>() || s.is<For>() || s.is<Next>() || s.is<While>() || s.is<Wend>();
    if (chooses && nodes.handlerRetries)
      return "a statement of line " + lineOf(i) +
             " that can fail chooses where the program goes on, and the handler may RESUME it";
    if (s.is<Gosub>() || s.is<OnGosub>() || s.is<OnGoto>() || s.is<Return>() || s.is<Resume>() ||
        s.is<Run>())
      return "a statement of line " + lineOf(i) +
             " that can fail chooses where the program goes on by a list or a stack";
  }
  return "";
}

std::vector<std::vector<Step>> everyStep(const Program& program, const Nodes& nodes,
                                         const std::vector<std::optional<std::string>>& stops) {
  return Explorer(program, nodes, stops).everyStep();
}

}  // namespace transbas::runnable::flow
