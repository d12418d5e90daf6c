#pragma once
// What a series does with its values beyond storing them: the display transformations
// (difference, percent change, log ...), storing a value typed into a transformed view, and the
// first and last observations with data.
#include "data/workfile/series/series.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

enum SeriesTransform : int {
  kTransformLevel = 0,
  kTransformDiff = 1,
  kTransformYearDiff = 2,
  kTransformPctChange = 3,
  kTransformPctChangeAnnual = 4,
  kTransformYearPctChange = 5,
  kTransformLog = 6,
  kTransformLogDiff = 7,
  kTransformMapped = 8,
};

// "Level", "Differenced", ... ; empty above 8.
const char* transformation_name(int code);
// The expression of a transformed name: "D(X)", "D(X,0,4)" on quarterly pages, "@PC(X)", ...
vstring transformation_expression(int code, const vstring& name, int freqCode);
// Bit-coded title suffixes: 4 " (% ch.)", 8 " (year % ch.)", 16 " (% ch. a.r.)", 64 " (dif)",
// 128 " (year dif)".
const char* transformation_suffix(int bits);

// The transformed value at observation base + offset; NA where the page's lag test rejects it.
double series_transformed_value(const series& s, int base, int offset, int code);
// Stores v as the transformed value at base + offset: the level there is set to give v and the
// later levels follow, so that their transformed values stay, until a missing one ends the chain.
void series_store_transformed(series& s, double v, int base, int offset, int code);
// What a spreadsheet cell shows of value obs + lag under a display code. Code 8 shows values as
// stored: an alpha series' text or a numeric value through the value map, a number under a date
// format as its date. Code 0 shows plain levels: no value map, and a date format gives way to nine
// significant digits. Other codes show the transformed value. A value left as a number (hasText
// false) is written by the caller's number text.
struct SeriesCell {
  bool hasText = false;
  bool number = true;  // stands right: numbers and dates, not texts and labels
  vstring text;
  double value = dNA;
};
SeriesCell series_cell(const series& s, int obs, int lag, int code);
// The label of the first (or last) observation with a value, "None" when there is none.
vstring series_first_last(const series& s, bool last);
