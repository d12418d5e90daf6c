#pragma once
// The formula of a formula series: the expression its values are computed from, kept in the
// series' header and in workfile files. The text is only ever compiled as the right side of the
// series' own assignment; nothing else in it is run.
#include <string>
#include <vector>

#include "core/objects/object_hooks.h"

class nobject;

class SeriesFormula final : public DependencySpec {
public:
  explicit SeriesFormula(std::string expression) : expression_(std::move(expression)) {}
  vstring Text() const override { return vstring(expression_); }
  const std::string& Expression() const { return expression_; }
  // The upper-case names the formula reads, found when it is compiled; unknown until then
  // (a formula read from a file), and kept when a source is deleted so that re-creating it
  // brings the formula back.
  bool SourcesKnown() const { return sourcesKnown_; }
  const std::vector<std::string>& Sources() const { return sources_; }
  void SetSources(std::vector<std::string> names) {
    sources_ = std::move(names);
    sourcesKnown_ = true;
  }
  bool DependsOn(const nobject& other) const override;

private:
  std::string expression_;
  std::vector<std::string> sources_;
  bool sourcesKnown_ = false;
};

// The formula of an object, null when it has none.
const SeriesFormula* series_formula_of(const nobject& obj);
// Gives the object the formula (replacing one it had); an empty text removes it. False when the
// object depends on something else (a link), which a formula does not replace.
bool set_series_formula_text(nobject& obj, const std::string& expression);
// Records the names the object's formula reads (nothing when it has no formula).
void set_series_formula_sources(nobject& obj, std::vector<std::string> names);
