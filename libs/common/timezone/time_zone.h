#pragma once
// Time zones with dated rules and yearly daylight-saving transitions written in the date-rule
// language ('-05:00 +60 Mar2Sun 2:00 to Nov1Sun 2:00', '@2007 ...'), and conversions between UTC
// and a zone's local time. Conversions never fail loudly: an unknown zone, bad text or a local
// time that does not exist gives the missing date.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/common/calendar/calendar_core.h"
#include "libs/common/holidays/holiday_rules.h"

namespace tabrix::cal {

struct TransitionRule {
  DateRule date;     // month, weekday, n of the day of the change
  int time_ms = 0;   // local time of day of the change
};
TransitionRule transition_rule_init(int month, int weekday, int n, int hours, int minutes, int seconds);

struct DstPeriod {
  TransitionRule start;  // in local standard time
  TransitionRule end;    // in local daylight time
  bool wraps = false;    // the end falls earlier in the year than the start (southern hemisphere)
};
void dst_period_set_wraps(DstPeriod& period);

struct TzRule {
  int std_offset = 0;  // minutes east of UTC
  int dst_shift = 0;   // minutes added in daylight time; 0 = no daylight time
  DstPeriod period;
  CalDate effective{0, 0};  // local date from which the rule applies
};

// Where a local time lies relative to the yearly transitions.
enum DstState { kDstStandard = 0, kDstSkipped = 1, kDstDaylight = 2, kDstRepeated = 3 };
int transition_compare(const TransitionRule& rule, CalDate local, int shift_ms);
DstState dst_state(const DstPeriod& period, CalDate local, int shift_ms);

// Preference for a local time that occurs twice.
inline constexpr int kPreferStandard = -1;
inline constexpr int kPreferReject = 0;
inline constexpr int kPreferDaylight = 1;

class TimeZone {
 public:
  TimeZone() = default;
  TimeZone(int base_offset, std::string_view name);

  void set_name(std::string_view name);   // also derives the match key
  const std::string& name() const { return name_; }
  const std::string& match_key() const { return key_; }
  int base_offset() const { return base_offset_; }
  void set_base_offset(int minutes) { base_offset_ = minutes; }
  const std::vector<TzRule>& rules() const { return rules_; }  // newest first

  void add_rule(const TzRule& rule);
  // The whole specification; on failure the zone keeps no rule of the text.
  bool parse_spec(const char* text, int length, int* used);
  // One rule of the zone text valid from a year (1 or less: from the start).
  bool parse_rule(int year, const char* text, int length, int* used);

  // dst_flag: 1 daylight, -1 standard, 0 no rule applies.
  CalDate to_local(CalDate utc, int* dst_flag) const;
  CalDate to_utc(CalDate local, int preference) const;

  // Rules newest first joined by separator; "@year " before each when there are several.
  bool spec_to_text(std::string& out, std::string_view separator, bool with_to) const;

 private:
  const TzRule* rule_for(CalDate date) const;

  std::string name_;
  std::string key_;
  int base_offset_ = 0;
  std::vector<TzRule> rules_;
};

// A process-wide table of zones is the caller's choice; the table is filled once and then read
// (the recently-used cache is written by lookups with remember set).
class TzTable {
 public:
  static constexpr int kLocal = -1;
  static constexpr int kUtc = -2;
  static constexpr int kNotFound = static_cast<int>(0x80000000u);

  TzTable();

  TimeZone& local() { return local_; }
  const TimeZone& local() const { return local_; }
  static const TimeZone& utc();

  void push(std::unique_ptr<TimeZone> zone);
  bool add(std::string_view name, const char* spec, int spec_length, int* used);
  // Pairs of "name" and specification, repeated.
  bool parse_list(const char* text, int length, int* used);
  bool list_to_text(std::string& out, std::string_view separator) const;

  int find(std::string_view name, bool remember);
  const TimeZone* lookup(std::string_view name, bool remember);
  int count() const { return static_cast<int>(zones_.size()); }
  const TimeZone& at(int index) const { return *zones_[static_cast<size_t>(index)]; }

  // Zone text starting with '+', '-', a digit or '@' is a specification for this call only.
  CalDate utc_to_zone(CalDate utc, int* dst_flag, std::string_view zone);
  CalDate zone_to_utc(CalDate local, int preference, std::string_view zone);
  CalDate convert(CalDate date, int preference, int* dst_flag, std::string_view from,
                  std::string_view to);

 private:
  template <class Fn>
  CalDate with_zone(std::string_view zone, Fn&& fn);

  int recent_[8];
  TimeZone local_;
  std::vector<std::unique_ptr<TimeZone>> zones_;
};

// Offset in minutes: '+0530', '5:30', '-3' (hours), '+60' (minutes, no offset reaching a day),
// '+ 02:00'. Characters read, 0 when none.
int tz_offset_parse(const char* text, int length, int& minutes);
// '+hh:mm' / '-hh:mm'; false when |minutes| reaches 24 hours or the buffer has 5 bytes or fewer.
bool tz_offset_to_text(int minutes, char* buffer, int size, int* written);
// A date rule (no movable feast) and an optional time of day ("Mar2Sun 2:00"); characters
// read, 0 when it does not read.
int transition_rule_parse(const char* text, int length, TransitionRule& rule);
bool transition_to_text(std::string& out, const TransitionRule& rule);
bool dst_period_to_text(std::string& out, const DstPeriod& period, bool with_to);
bool tz_rule_to_text(std::string& out, const TzRule& rule, bool with_to);

// Shifts by at most one day's worth of seconds, carrying one day.
void datepair_add_seconds(CalDate& date, int seconds);

}  // namespace tabrix::cal
