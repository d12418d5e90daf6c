/*
 * Carries the source of a series to and from the fields of a workfile record. One function
 * collects the definition, kinds and refresh time, and the other uses them to set up an external
 * link, a switched-off source or a formula again. The two must agree on what each pair of kinds
 * means.
 */
#include "data/workfile/series/dependency_fields.h"

#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/series_source.h"

namespace {

bool is_source_kind(int kind) { return kind == kSeriesExpression || kind == kSeriesDbLink || kind == kSeriesDsLink; }

}  // namespace

SeriesDependencyFields series_dependency_fields(const series& s) {
  SeriesDependencyFields f;
  f.kind = s.Kind();
  f.savedKind = s.PreviousKind();
  // A source record goes before a formula. With neither, the definition stays empty, and applying
  // such fields changes nothing.
  if (const SeriesSourceRecord* source = series_source_of(s)) {
    f.definition = source->Definition();
    f.refreshed = source->Refreshed();
  } else if (const SeriesFormula* formula = series_formula_of(s)) {
    f.definition = formula->Expression();
    if (f.kind == kSeriesNumeric || f.kind == kSeriesText) f.kind = kSeriesExpression;
  }
  return f;
}

void apply_series_dependency_fields(series& s, const SeriesDependencyFields& fields) {
  const int kind = fields.kind >= 0 && fields.kind <= kSeriesDsLink ? fields.kind : kSeriesNumeric;
  const int saved = fields.savedKind >= 0 && fields.savedKind <= kSeriesDsLink ? fields.savedKind : kSeriesNumeric;
  if (fields.definition.empty()) return;
  if (kind == kSeriesDbLink || kind == kSeriesDsLink) {
    set_series_source_record(s, fields.definition, fields.refreshed);
    // Alpha series keep their texts under their own kind.
    if (!s.IsAlpha()) s.SetKind(kind);
    return;
  }
  // Kind 0 with saved kind 5, for example, is a database link that was switched off.
  if ((kind == kSeriesNumeric || kind == kSeriesText) && is_source_kind(saved)) {
    // Switched off: ordinary data that keeps its specification and what it was.
    set_series_source_record(s, fields.definition, fields.refreshed);
    s.SetKind(saved);
    s.ClearSource();
    return;
  }
  // What is left counts as a formula, including kind 0 with saved kind 0 and a definition.
  set_series_formula_text(s, fields.definition);
}
