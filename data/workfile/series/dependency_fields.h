#pragma once
// The dependency fields of a series record, shared by both workfile forms: the definition text
// (formula, database or dataset link, or the text a switched-off source keeps), the current and
// the saved source kind, and the time of the last refresh of an external source.
#include <cstdint>
#include <string>

class series;

struct SeriesDependencyFields {
  std::string definition;
  int kind = 0;       // the series' source kind; 2 for a series with a formula
  int savedKind = 0;  // the kind a switched-off source had
  int64_t refreshed = 0;
};

// The fields of a series as a record stores them.
SeriesDependencyFields series_dependency_fields(const series& s);
// Gives a series read from a record its source back: a formula (kind 2, or a definition of a file
// that stored no kind), an external source (kind 5 or 6), or a switched-off source (kind 0 or 1
// with saved kind 2, 5 or 6). Kinds outside 0 to 6 count as 0.
void apply_series_dependency_fields(series& s, const SeriesDependencyFields& fields);
