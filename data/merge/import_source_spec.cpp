/*
 * Reads and writes the import text of a series, either in its source record or through a dataset
 * link.
 */
#include "data/merge/import_source_spec.h"

#include "data/workfile/series/series.h"
#include "data/workfile/series/series_source.h"

// A record whose definition is not dataset link text counts as having no specification.
vstring import_source_spec(const series& s) {
  const SeriesSourceRecord* record = series_source_of(s);
  return record && is_dataset_link_text(vstring(record->Definition())) ? vstring(record->Definition()) : vstring();
}

void set_import_source_spec(series& s, const vstring& text, bool link) {
  if (text.isNull() || !s.header()) return;
  // Only a plain series, or one that already came from a source, takes the text.
  if (s.header()->dependency && !series_source_of(s)) return;
  if (s.Kind() != kSeriesNumeric && s.Kind() != kSeriesText && s.Kind() != kSeriesDsLink) return;
  // Text series fall through to the plain record even when a link is asked for.
  if (link && !s.IsAlpha()) {
    set_series_external_source(s, text);
    return;
  }
  set_series_source_record(s, text.str(), 0);
}

bool is_import_linked(const series& s) { return s.Kind() == kSeriesDsLink; }
