#pragma once
// The formula of a formula series: the expression its values are computed from, kept in the
// series' header and in workfile files. The text is only ever compiled as the right side of the
// series' own assignment; nothing else in it is run.
#include <string>

#include "core/objects/object_hooks.h"

class nobject;

class SeriesFormula final : public DependencySpec {
public:
  explicit SeriesFormula(std::string expression) : expression_(std::move(expression)) {}
  vstring Text() const override { return vstring(expression_); }
  const std::string& Expression() const { return expression_; }

private:
  std::string expression_;
};

// The formula of an object, null when it has none.
const SeriesFormula* series_formula_of(const nobject& obj);
// Gives the object the formula (replacing one it had); an empty text removes it. False when the
// object depends on something else (a link), which a formula does not replace.
bool set_series_formula_text(nobject& obj, const std::string& expression);
