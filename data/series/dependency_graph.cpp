/*
 * Keeps a graph of names in both directions and answers what reads what, and in which order
 * records must be updated. Add keeps three members in step: the sources of each record, the
 * reverse lists of dependents, and the order of first adding. Cycle checks walk along sources,
 * while update orders walk along dependents and then sort what was reached. A name without a
 * record can still be a source and have dependents.
 */
#include "data/series/dependency_graph.h"

#include <algorithm>
#include <unordered_set>

void DependencyGraph::Add(const std::string& name, std::vector<std::string> sources) {
  auto old = sources_.find(name);
  if (old != sources_.end()) {
    // A replaced record leaves its old sources' lists, or a change in a source it no longer reads
    // would still update it. It keeps its place in names_.
    for (const std::string& s : old->second) {
      auto& list = dependents_[s];
      list.erase(std::remove(list.begin(), list.end(), name), list.end());
    }
  } else {
    names_.push_back(name);
  }
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  for (const std::string& s : sources) dependents_[s].push_back(name);
  sources_[name] = std::move(sources);
}

bool DependencyGraph::DependsOn(const std::string& name, const std::string& target) const {
  std::unordered_set<std::string> seen;
  std::vector<std::string> stack{name};
  while (!stack.empty()) {
    const std::string at = std::move(stack.back());
    stack.pop_back();
    auto it = sources_.find(at);
    if (it == sources_.end()) continue;
    for (const std::string& s : it->second) {
      if (s == target) return true;
      if (seen.insert(s).second) stack.push_back(s);
    }
  }
  return false;
}

bool DependencyGraph::WouldCycle(const std::string& name, const std::vector<std::string>& sources) const {
  // This can be asked before Add: if B reads A, giving A the source B finds A from B. The walk
  // stops on meeting name, so the sources name has now play no part.
  for (const std::string& s : sources)
    if (s == name || DependsOn(s, name)) return true;
  return false;
}

std::vector<std::string> DependencyGraph::Order(const std::vector<std::string>& roots, bool rootsIncluded) const {
  // The records to update: everything reachable along dependents from the roots.
  std::unordered_set<std::string> reached;
  std::vector<std::string> stack;
  for (const std::string& r : roots) {
    if (rootsIncluded && sources_.count(r) && reached.insert(r).second) stack.push_back(r);
    // A changed name is walked from even without a record, but enters the result only if another
    // root reaches it.
    if (!rootsIncluded) stack.push_back(r);
  }
  while (!stack.empty()) {
    const std::string at = std::move(stack.back());
    stack.pop_back();
    auto it = dependents_.find(at);
    if (it == dependents_.end()) continue;
    for (const std::string& d : it->second)
      if (reached.insert(d).second) stack.push_back(d);
  }
  // Kahn's order over the reached records, counting only sources that are reached themselves;
  // ties follow the order the records were added, so updates are reproducible.
  std::unordered_map<std::string, int> pending;
  // If A changed, B reads A, and C reads A and B, then B starts at 0 because A is not reached, C
  // at 1, and the order is B, C.
  for (const std::string& n : names_) {
    if (!reached.count(n)) continue;
    int count = 0;
    for (const std::string& s : sources_.at(n))
      if (reached.count(s) && s != n) ++count;
    pending[n] = count;
  }
  std::vector<std::string> order;
  std::vector<std::string> ready;
  for (const std::string& n : names_)
    if (pending.count(n) && pending[n] == 0) ready.push_back(n);
  for (size_t i = 0; i < ready.size(); ++i) {
    // This is a copy, since push_back below can move the storage of ready while the loop runs over
    // it.
    const std::string n = ready[i];
    order.push_back(n);
    auto it = dependents_.find(n);
    if (it == dependents_.end()) continue;
    for (const std::string& d : it->second) {
      auto p = pending.find(d);
      if (p != pending.end() && --p->second == 0) ready.push_back(d);
    }
  }
  // A record that reads itself directly never became ready either.
  return order;
}

std::vector<std::string> DependencyGraph::UpdateOrder(const std::vector<std::string>& changed) const {
  return Order(changed, false);
}

std::vector<std::string> DependencyGraph::FullOrder() const { return Order(names_, true); }
