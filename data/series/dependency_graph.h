#pragma once
// The dependency records of one page as a graph of names: each defined object (a formula series,
// a sample that follows its IF condition) lists the names it reads. Names stand for objects
// whether or not they exist yet, so a definition written before its operands comes alive when
// they are made, and a renamed object leaves its dependents reading the old name.
#include <string>
#include <unordered_map>
#include <vector>

class DependencyGraph {
public:
  // Adds (or replaces) the record of an object; names are compared as given (upper case).
  void Add(const std::string& name, std::vector<std::string> sources);
  bool Has(const std::string& name) const { return sources_.count(name) != 0; }
  // Whether name reads target directly or through other records. Each record is visited once
  // per query, so the walk ends on a graph that holds a cycle.
  bool DependsOn(const std::string& name, const std::string& target) const;
  // Whether giving name these sources would make it read itself.
  bool WouldCycle(const std::string& name, const std::vector<std::string>& sources) const;
  // The records reached from the changed names, each once, every record after the records it
  // reads. Records on a cycle are left out (they produce no values).
  std::vector<std::string> UpdateOrder(const std::vector<std::string>& changed) const;
  // Every record in dependency order (records on a cycle left out).
  std::vector<std::string> FullOrder() const;

private:
  std::vector<std::string> Order(const std::vector<std::string>& roots, bool rootsIncluded) const;
  std::vector<std::string> names_;  // records in the order they were added
  std::unordered_map<std::string, std::vector<std::string>> sources_;
  std::unordered_map<std::string, std::vector<std::string>> dependents_;
};
