// The calendar sub-record and the frequency specification as record fields: fixed-size blocks of
// unnamed fields in the binary form, objects of named members in keyed files.
#include "core/objects/frequency_fields.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/record_helpers.h"
#include "libs/common/calendar/freq_grid.h"
#include "libs/common/calendar/freq_text.h"
#include "libs/common/calendar/period_arith.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
// Both lengths count the terminating zero, so the longest texts kept are 299 and 199 characters.
constexpr int kFrequencyTextLength = 300;
constexpr int kStartTextLength = 200;

// Splits the anchor into whole days and milliseconds. An anchor of 100.25 gives day 100 and
// 21600000 ms. Using floor keeps the milliseconds positive before day 0: -0.25 becomes day -1 and
// 64800000 ms.
tabrix::cal::FreqGrid grid_from_record(const FreqSpecRecord& r) {
  tabrix::cal::FreqGrid g;
  if (IsNA(r.anchor)) {
    g.origin = tabrix::cal::kMissingDate;
  } else {
    const double day = std::floor(r.anchor);
    g.origin.day = static_cast<int32_t>(day);
    g.origin.ms = static_cast<int32_t>(std::lround((r.anchor - day) * kMillisecondsPerDay));
  }
  g.unit = r.unit;
  g.mult = r.multiplier;
  // The order of the five words is the stored layout and must mirror record_from_grid.
  g.offset = r.words[0];
  g.inner_keep = r.words[1];
  g.inner_cycle = r.words[2];
  g.outer_keep = r.words[3];
  g.outer_cycle = r.words[4];
  return g;
}

FreqSpecRecord record_from_grid(const tabrix::cal::FreqGrid& g) {
  FreqSpecRecord r;
  // A date is missing only when the day is negative and ms is -1 together. A negative day by
  // itself is a real date: day -1 with 64800000 ms gives -0.25.
  r.anchor = g.origin.day < 0 && g.origin.ms == -1 ? dNA : g.origin.day + g.origin.ms / kMillisecondsPerDay;
  r.unit = static_cast<int16_t>(g.unit);
  r.multiplier = static_cast<int16_t>(g.mult);
  r.words[0] = g.offset;
  r.words[1] = g.inner_keep;
  r.words[2] = g.inner_cycle;
  r.words[3] = g.outer_keep;
  r.words[4] = g.outer_cycle;
  return r;
}

double date_number(tabrix::cal::CalDate d) { return d.day < 0 && d.ms == -1 ? dNA : d.day + d.ms / kMillisecondsPerDay; }

// Parses the "value" and "start" members of the current keyed object; false when no unit results.
bool parse_keyed_frequency(IOSpecification& spec, tabrix::cal::FreqGrid& g) {
  std::string value;
  std::string start;
  spec.ReadText("value", value);
  spec.ReadText("start", start);
  if (value.size() >= kFrequencyTextLength) value.resize(kFrequencyTextLength - 1);
  if (start.size() >= kStartTextLength) start.resize(kStartTextLength - 1);
  const tabrix::cal::AnchorReading reading;
  // A failed parse may leave the grid half filled, so it is cleared before false is returned.
  if (!tabrix::cal::parse_freq_grid(g, value.c_str(), -1, nullptr, start.empty() ? nullptr : start.c_str(), 2, false,
                                    reading)) {
    tabrix::cal::grid_clear(g);
    return false;
  }
  return g.unit != tabrix::cal::FreqNone;
}

}  // namespace

// Stores the frequency as text instead of as its numbers, so the reader has to parse it again. The
// start date is written beside it for the parser to use as the anchor.
void write_keyed_freq_spec(IOSpecification& spec, const FreqSpecRecord& r, const char* name) {
  if (ErrorCode() != 0) return;
  const tabrix::cal::FreqGrid g = grid_from_record(r);
  char text[kFrequencyTextLength] = {};
  int length = 0;
  tabrix::cal::grid_to_text(g, text, kFrequencyTextLength, &length, true, true);
  IOSpecWriteObjectHelper member(&spec, name);
  spec.WriteText("value", text);
  // Period 0 supplies the start date. A grid without a unit has no periods to date, so start stays
  // NA and the member is left out below.
  const double start = g.unit == tabrix::cal::FreqNone ? dNA : date_number(tabrix::cal::freq_date_of(g, 0, false));
  const double noDate = dNA;
  if (!IsNA(start)) spec.WriteField(FieldKind::Date, &start, 1, "start", &noDate);
}

// An absent member, or an error already pending, gives a default record without raising a further
// error.
FreqSpecRecord read_keyed_freq_spec(IOSpecification& spec, const char* name) {
  tabrix::cal::FreqGrid g;
  if (ErrorCode() != 0 || !spec.HasMember(name)) return FreqSpecRecord{};
  IOSpecReadObjectHelper member(&spec, name, true);
  if (!member.Entered()) return FreqSpecRecord{};
  // The fallback is tried only when the main members give no unit, so a usable "value" takes
  // precedence over "legacy".
  if (!parse_keyed_frequency(spec, g) && spec.HasMember("legacy")) {
    // Files of a later version keep the form this version understands under "legacy".
    std::vector<std::string> names;
    if (spec.EnterMember("legacy", true)) {
      spec.MemberNames(names);
      if (names.size() > 1) parse_keyed_frequency(spec, g);
      // Balances EnterMember, so that the helper closes the object it opened and not the nested
      // one.
      spec.LeaveMember();
    }
  }
  return record_from_grid(g);
}

// The binary form takes three shorts and three ints, 3 * 2 + 3 * 4 = 18 bytes, and GetFreqV4 must
// read them in this order. In keyed files the three base values share one member as an array.
void diskBuffer::PutFreqV4(const FreqV4Record& r, const char* name) {
  if (ErrorCode() != 0) return;
  if (!Keyed()) {
    PutShort(r.freqV4);
    PutShort(r.cycle);
    PutShort(r.colons);
    for (int32_t v : r.base) PutInt(v);
    return;
  }
  IOSpecWriteObjectHelper member(*this, name);
  PutShort(r.freqV4, "freqV4");
  PutShort(r.cycle, "cycle");
  PutShort(r.colons, "colons");
  file_->Spec().WriteField(FieldKind::Int32, r.base, 3, "base", nullptr);
}

FreqV4Record diskBuffer::GetFreqV4(const char* name) {
  FreqV4Record r;
  if (ErrorCode() != 0) return r;
  // If the record ends early, the read that fails sets the error and the remaining fields come
  // back as 0.
  if (!Keyed()) {
    r.freqV4 = GetShort();
    r.cycle = GetShort();
    r.colons = GetShort();
    for (int32_t& v : r.base) v = GetInt();
    return r;
  }
  IOSpecReadObjectHelper member(*this, name, true);
  if (!member.Entered()) return r;
  r.freqV4 = GetShort("freqV4");
  r.cycle = GetShort("cycle");
  r.colons = GetShort("colons");
  const int32_t zero = 0;
  file_->Spec().ReadField(FieldKind::Int32, r.base, 3, "base", &zero);
  return r;
}

// The binary form is 8 + 2 + 2 + 5 * 4 = 32 bytes and keeps the numbers as they are, without going
// through a grid.
void diskBuffer::PutFreqSpec(const FreqSpecRecord& r, const char* name) {
  if (ErrorCode() != 0) return;
  if (!Keyed()) {
    PutDouble(r.anchor);
    PutShort(r.unit);
    PutShort(r.multiplier);
    for (int32_t v : r.words) PutInt(v);
    return;
  }
  write_keyed_freq_spec(file_->Spec(), r, name);
}

FreqSpecRecord diskBuffer::GetFreqSpec(const char* name) {
  FreqSpecRecord r;
  if (ErrorCode() != 0) return r;
  if (!Keyed()) {
    r.anchor = GetDouble();
    r.unit = GetShort();
    r.multiplier = GetShort();
    for (int32_t& v : r.words) v = GetInt();
    return r;
  }
  // Keyed() is true only when file_ is set, so the pointer can be used here without a further
  // check.
  return read_keyed_freq_spec(file_->Spec(), name);
}
