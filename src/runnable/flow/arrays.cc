#include "runnable/flow/arrays.h"

#include <algorithm>
#include <deque>
#include <set>

namespace transbas::runnable::flow {
namespace {

// Elements and user-function calls anywhere in `e`, without recursion (a long sum is a deep
// tree); each function's body once.
void collect(const Expr& e, const Names& names, std::set<std::string>& arrays,
             std::set<const Function*>& functions) {
  std::vector<const Expr*> todo{&e};
  while (!todo.empty()) {
    const Expr* at = todo.back();
    todo.pop_back();
    if (at->kind == Expr::Kind::kElement) {
      if (const Array* a = names.array(at->text)) arrays.insert(a->fortran);
    } else if (at->kind == Expr::Kind::kFnCall) {
      const Function* f = names.function(at->text);
      if (f && f->def && functions.insert(f).second) todo.push_back(&f->def->body);
    }
    for (const Expr& arg : at->args) todo.push_back(&arg);
  }
}

}  // namespace

std::vector<std::string> arraysUsed(const Stmt& s, const Names& names) {
  std::set<std::string> arrays;
  std::set<const Function*> functions;
  forEachExpression(s, [&](const Expr& e) { collect(e, names, arrays, functions); });
  return {arrays.begin(), arrays.end()};
}

bool ArrayStates::surelyMade(int node, const std::string& fortran) const {
  auto found = index_.find(fortran);
  if (found == index_.end()) return false;
  if (!known_) return false;
  return sure_[static_cast<std::size_t>(node)][found->second] != 0;
}

bool ArrayStates::perhapsMade(int node, const std::string& fortran) const {
  auto found = index_.find(fortran);
  if (found == index_.end() || !known_) return true;
  return maybe_[static_cast<std::size_t>(node)][found->second] != 0;
}

ArrayStates arrayStates(const Program& program, const Nodes& nodes, const Names& names,
                        const std::vector<std::optional<std::string>>& stops, const Reach& reach) {
  ArrayStates out;
  std::vector<char> start;
  for (const auto& [key, a] : names.arrays()) {
    out.index_.emplace(a.fortran, out.index_.size());
    start.push_back(madeAtStart(a) ? 1 : 0);
  }
  std::size_t count = nodes.nodes.size();
  // Nodes times arrays bytes, twice: beyond a few million nothing is worked out.
  if (start.empty() || nodes.entry < 0 || count * start.size() > (std::size_t{1} << 23)) return out;
  // Where the paths were not all followed, the steps any stacks allow: more ways, still sound.
  std::vector<std::vector<Step>> every;
  if (!reach.complete) every = everyStep(program, nodes, stops);
  const std::vector<std::vector<Step>>& steps = reach.complete ? reach.steps : every;

  // What each node does to the arrays: makes those it uses and those it dims, unmakes those
  // it erases.
  std::vector<std::vector<std::size_t>> made(count), unmade(count);
  for (std::size_t n = 0; n < count; ++n) {
    const Stmt& s = *nodes.nodes[n].stmt;
    if (nodes.nodes[n].part > 0) continue;
    for (const std::string& a : arraysUsed(s, names)) made[n].push_back(out.index_.at(a));
    if (const auto* dim = s.as<Dim>())
      for (const Expr& e : dim->arrays)
        if (const Array* a = names.array(e.text)) made[n].push_back(out.index_.at(a->fortran));
    if (const auto* erase = s.as<Erase>())
      for (const std::string& name : erase->arrays)
        if (const Array* a = names.array(name)) unmade[n].push_back(out.index_.at(a->fortran));
    if (s.is<Run>() || s.is<Clear>())  // every array goes
      for (std::size_t a = 0; a < start.size(); ++a) unmade[n].push_back(a);
  }

  out.sure_.assign(count, {});
  out.maybe_.assign(count, {});
  std::vector<char> queued(count, 0), reached(count, 0);
  std::deque<int> work{nodes.entry};
  reached[static_cast<std::size_t>(nodes.entry)] = 1;
  out.sure_[static_cast<std::size_t>(nodes.entry)] = start;
  out.maybe_[static_cast<std::size_t>(nodes.entry)] = start;
  queued[static_cast<std::size_t>(nodes.entry)] = 1;
  while (!work.empty()) {
    auto n = static_cast<std::size_t>(work.front());
    work.pop_front();
    queued[n] = 0;
    std::vector<char> sure = out.sure_[n];
    std::vector<char> maybe = out.maybe_[n];
    for (std::size_t a : made[n]) sure[a] = maybe[a] = 1;
    for (std::size_t a : unmade[n]) sure[a] = maybe[a] = 0;
    for (const Step& step : steps[n]) {
      if (step.to == Step::kEnd) continue;
      auto to = static_cast<std::size_t>(step.to);
      bool changed = false;
      if (!reached[to]) {
        reached[to] = 1;
        out.sure_[to] = sure;
        out.maybe_[to] = maybe;
        changed = true;
      } else {
        for (std::size_t a = 0; a < sure.size(); ++a) {
          if (out.sure_[to][a] && !sure[a]) {
            out.sure_[to][a] = 0;
            changed = true;
          }
          if (!out.maybe_[to][a] && maybe[a]) {
            out.maybe_[to][a] = 1;
            changed = true;
          }
        }
      }
      if (changed && !queued[to]) {
        queued[to] = 1;
        work.push_back(step.to);
      }
    }
  }
  // A node never reached: nothing sure, nothing made.
  for (std::size_t n = 0; n < count; ++n)
    if (!reached[n]) {
      out.sure_[n].assign(start.size(), 0);
      out.maybe_[n].assign(start.size(), 0);
    }
  out.known_ = true;
  return out;
}

}  // namespace transbas::runnable::flow
