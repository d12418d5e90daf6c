#include "data/series/series_formula.h"

#include "core/objects/nobject.h"

bool SeriesFormula::DependsOn(const nobject& other) const {
  const std::string name = other.GetName().str();
  for (const std::string& s : sources_)
    if (s == name) return true;
  return false;
}

const SeriesFormula* series_formula_of(const nobject& obj) {
  const NobHeader* h = obj.header();
  return h ? dynamic_cast<const SeriesFormula*>(h->dependency) : nullptr;
}

bool set_series_formula_text(nobject& obj, const std::string& expression) {
  NobHeader* h = obj.header();
  if (!h) return false;
  if (h->dependency && !dynamic_cast<SeriesFormula*>(h->dependency)) return false;
  delete h->dependency;
  h->dependency = expression.empty() ? nullptr : new SeriesFormula(expression);
  return true;
}

void set_series_formula_sources(nobject& obj, std::vector<std::string> names) {
  NobHeader* h = obj.header();
  if (auto* f = h ? dynamic_cast<SeriesFormula*>(h->dependency) : nullptr) f->SetSources(std::move(names));
}
