#pragma once
// The formula of a formula series: the expression its values are computed from, kept in the
// series' dependency record and in workfile files. The text is only ever compiled as the right
// side of the series' own assignment; nothing else in it is run. A series without a formula that
// other records read holds the same record with an empty text, listing what reads it.
#include <string>
#include <vector>

#include "data/workfile/series/dependency_spec.h"

class nobject;
class series;

class seriesDepSpec final : public RpnDepSpec {
public:
  seriesDepSpec(nobject& owner, workfile* page, std::string expression)
      : RpnDepSpec(owner, page, std::move(expression)) {}
  bool UpdateObservation(nobject& source, int obs) override;
  bool SourceDeleted(nobject& source, bool clear) override;

protected:
  // An unnamed series (an expression made where a series is expected) reads its text as an
  // expression; a named one as the right side of its own assignment.
  bool IsFormula() const override;
  // Computes the series from its formula; one that cannot be computed (a source deleted, a
  // cycle from a file) shows no values rather than values of a definition that no longer holds.
  void Recompute() override;

private:
  // The value map the owner shows its values through is going: the owner forgets it and what
  // reads the owner is brought up to date (the formula, which does not read the map, stays valid).
  bool ValueMapDeleted(nobject& source);
};
using SeriesFormula = seriesDepSpec;

// An unnamed expression series of the page follows its text: its record reads the objects the
// text names, so changes of them recompute it (and what reads it). Nothing when the text does
// not bind; the series then keeps the values it was made with. A series whose source was
// deleted is bound again.
void make_unnamed_formula(series& s, workfile& page, const std::string& text);

// The formula of an object, null when it has none.
const SeriesFormula* series_formula_of(const nobject& obj);
// Gives the object the formula (replacing one it had); an empty text removes it, what reads the
// object keeps reading it. False when the object depends on something else (a link), which a
// formula does not replace.
bool set_series_formula_text(nobject& obj, const std::string& expression);
// Records the names the object's formula reads and registers them as its sources (nothing when
// it has no formula). False with error 1055 when the object would read itself through them.
bool set_series_formula_sources(nobject& obj, std::vector<std::string> names);
// Clears the values of a series (NA, or empty texts for an alpha series).
void clear_series_values(nobject& obj);
void clear_series_observation(nobject& obj, int obs);
