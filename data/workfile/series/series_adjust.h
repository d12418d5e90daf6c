#pragma once
// ADJUST: changes a series' values over a sample by an operator and a list of values, on the
// levels or, with "%", on the percentage changes (later levels then follow so that their own
// percentage changes stay).
//
// Specification: an operator "=", "+", "-", "*", "/" or "^", optionally followed by "%", then
// one or more values separated by blanks or commas ("NA" allowed). One value applies to every
// observation of the sample; a list gives one value per observation in sample order and leaves
// the observations past its end unchanged. "spec @ sample" adjusts over that sample.
//
// The "_" forms ("=_", "+_", "-_", "*_", "/_", "^_", written right after the operator) carry the
// change made at the sample's last observation on to every later observation of the page (of
// the same cross-section on panel pages): after "=", "+" and "-" later values move by the same
// difference, after "*", "/" and "^" by the same ratio, so their own changes stay. Later values
// stay as they are when that change is missing (NA, or a ratio to 0).
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class series;
class sample;

struct AdjustmentSpec {
  char op = '=';
  int transform = 0;  // display transformation code the operator works on (0 level, 3 % change)
  bool carry = false;  // "_" form
  std::vector<double> values;
};

// False when the text is no valid specification.
bool parse_adjustment_spec(const vstring& text, AdjustmentSpec& spec);
// The adjusted values of current (one per sample observation, NA where the operation has none).
std::vector<double> apply_adjustment(const AdjustmentSpec& spec, const std::vector<double>& current);
// The ADJUST procedure over smpl (the page's current sample when null and the text names none).
bool series_adjust(series& s, const vstring& text, const sample* smpl);
