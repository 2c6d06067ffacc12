#include "runnable/flow/arrays.h"

#include <algorithm>
#include <deque>
#include <set>

namespace transbas::runnable::flow {
namespace {

// Elements and user-function calls anywhere in `e`, without recursion (a long sum is a deep
// tree); each function's bodies once.
void collect(const Expr& e, const Names& names, std::set<std::string>& arrays,
             std::set<std::string>& functions) {
  std::vector<const Expr*> todo{&e};
  while (!todo.empty()) {
    const Expr* at = todo.back();
    todo.pop_back();
    if (at->kind == Expr::Kind::kElement) {
      if (const Array* a = names.array(at->text)) arrays.insert(a->fortran);
    } else if (at->kind == Expr::Kind::kFnCall) {
      std::vector<const Function*> defs = names.definitions(at->text);
      if (!defs.empty() && functions.insert(defs.front()->def->name).second)
        for (const Function* f : defs) todo.push_back(&f->def->body);
    }
    for (const Expr& arg : at->args) todo.push_back(&arg);
  }
}

void collect(const Stmt& s, const Names& names, std::set<std::string>& arrays,
             std::set<std::string>& functions) {
  forEachExpression(s, [&](const Expr& e) { collect(e, names, arrays, functions); });
}

}  // namespace

std::vector<std::string> arraysUsed(const Stmt& s, const Names& names) {
  std::set<std::string> arrays, functions;
  collect(s, names, arrays, functions);
  return {arrays.begin(), arrays.end()};
}

std::vector<std::string> functionsCalled(const Stmt& s, const Names& names) {
  std::set<std::string> arrays, functions;
  collect(s, names, arrays, functions);
  return {functions.begin(), functions.end()};
}

bool MadeStates::surelyMade(int node, const std::string& name) const {
  auto found = index_.find(name);
  if (found == index_.end()) return false;
  if (!known_) return false;
  return sure_[static_cast<std::size_t>(node)][found->second] != 0;
}

bool MadeStates::perhapsMade(int node, const std::string& name) const {
  auto found = index_.find(name);
  if (found == index_.end() || !known_) return true;
  return maybe_[static_cast<std::size_t>(node)][found->second] != 0;
}

MadeStates followMade(const Program& program, const Nodes& nodes,
                      const std::vector<std::optional<std::string>>& stops, const Reach& reach,
                      std::vector<std::string> things, const std::vector<char>& start,
                      std::vector<std::vector<std::size_t>> made,
                      std::vector<std::vector<std::size_t>> unmade) {
  MadeStates out;
  for (std::string& thing : things) out.index_.emplace(std::move(thing), out.index_.size());
  std::size_t count = nodes.nodes.size();
  // Nodes times things bytes, twice: beyond a few million nothing is worked out.
  if (start.empty() || nodes.entry < 0 || count * start.size() > (std::size_t{1} << 23)) return out;
  // Where the paths were not all followed, the steps any stacks allow: more ways, still sound.
  std::vector<std::vector<Step>> every;
  if (!reach.complete) every = everyStep(program, nodes, stops);
  const std::vector<std::vector<Step>>& steps = reach.complete ? reach.steps : every;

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

MadeStates arrayStates(const Program& program, const Nodes& nodes, const Names& names,
                       const std::vector<std::optional<std::string>>& stops, const Reach& reach) {
  std::vector<std::string> things;
  std::map<std::string, std::size_t> index;
  std::vector<char> start;
  for (const auto& [key, a] : names.arrays()) {
    index.emplace(a.fortran, things.size());
    things.push_back(a.fortran);
    start.push_back(madeAtStart(a) ? 1 : 0);
  }
  // What each node does to the arrays: makes those it uses and those it dims, unmakes those
  // it erases.
  std::size_t count = nodes.nodes.size();
  std::vector<std::vector<std::size_t>> made(count), unmade(count);
  for (std::size_t n = 0; n < count && !start.empty(); ++n) {
    const Stmt& s = *nodes.nodes[n].stmt;
    if (nodes.nodes[n].part > 0) continue;
    for (const std::string& a : arraysUsed(s, names)) made[n].push_back(index.at(a));
    if (const auto* dim = s.as<Dim>())
      for (const Expr& e : dim->arrays)
        if (const Array* a = names.array(e.text)) made[n].push_back(index.at(a->fortran));
    if (const auto* erase = s.as<Erase>())
      for (const std::string& name : erase->arrays)
        if (const Array* a = names.array(name)) unmade[n].push_back(index.at(a->fortran));
    if (s.is<Run>() || s.is<Clear>())  // every array goes
      for (std::size_t a = 0; a < start.size(); ++a) unmade[n].push_back(a);
  }
  return followMade(program, nodes, stops, reach, std::move(things), start, std::move(made),
                    std::move(unmade));
}

MadeStates functionStates(const Program& program, const Nodes& nodes, const Names& names,
                          const std::vector<std::optional<std::string>>& stops,
                          const Reach& reach) {
  std::vector<std::string> things;
  std::map<std::string, std::size_t> index;
  for (const Function* f : names.allDefinitions())
    if (f->number == 1) {
      index.emplace(names.keyOf(f->def->name), things.size());
      things.push_back(f->def->name);
    }
  std::vector<char> start(things.size(), 0);
  std::size_t count = nodes.nodes.size();
  std::vector<std::vector<std::size_t>> made(count), unmade(count);
  for (std::size_t n = 0; n < count && !start.empty(); ++n) {
    const Stmt& s = *nodes.nodes[n].stmt;
    if (const auto* def = s.as<DefFn>()) made[n].push_back(index.at(names.keyOf(def->name)));
    if (s.is<Run>() || s.is<Clear>())  // every DEF is forgotten
      for (std::size_t f = 0; f < start.size(); ++f) unmade[n].push_back(f);
  }
  return followMade(program, nodes, stops, reach, std::move(things), start, std::move(made),
                    std::move(unmade));
}

}  // namespace transbas::runnable::flow
