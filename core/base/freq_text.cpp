// The text forms of FreqSpec: parsing and writing, display names and default patterns.
#include "core/base/date_settings.h"
#include "core/base/freq_spec.h"
#include "libs/common/calendar/freq_text.h"

namespace cal = tabrix::cal;

namespace {
// Pairs the caller's scan flags with the two-digit-year pivot in force at the moment; the pivot is
// read on every call, so anchor text parsed after a settings change uses the new one.
cal::AnchorReading anchor_reading(int scan_flags) {
  cal::AnchorReading r;
  r.hints = scan_flags;
  r.pivot = CurrentDateSettings().twoDigitYearPivot;
  return r;
}
}  // namespace

// The kernel fills this object in place as its base grid. The anchor text is read under the
// current pivot, so the result can depend on settings that are not among the arguments.
bool FreqSpec::SetWithAnchorText(int unit_, int mult_, const DayTimeRange* range, const char* anchor_text,
                                 int alignment_, bool normalise, int scan_flags) {
  return cal::grid_set_with_anchor_text(*this, unit_, mult_, range, anchor_text, alignment_, normalise,
                                        anchor_reading(scan_flags));
}

bool FreqSpec::Parse(const char* text, int end, int* out_end, const char* anchor_text, int alignment_,
                     bool normalise, int scan_flags) {
  return cal::parse_freq_grid(*this, text, end, out_end, anchor_text, alignment_, normalise,
                              anchor_reading(scan_flags));
}

bool FreqSpec::ToText(char* buffer, int length, int* out_len, bool weekday_names, bool with_alignment) const {
  return cal::grid_to_text(*this, buffer, length, out_len, weekday_names, with_alignment);
}

// The name depends on the unit alone, so grids that differ just in multiplier, origin or filter
// share it.
vstring FreqSpec::DisplayName() const { return vstring(cal::freq_display_name(unit)); }

const char* FreqSpec::DefaultFormat(int year_style, int part_style, int date_order) const {
  return cal::grid_default_format(*this, year_style, part_style, date_order);
}

const char* freq_default_format(const FreqSpec& spec, int style, int date_order) {
  return cal::freq_default_format(spec, style, date_order);
}
