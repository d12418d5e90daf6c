#pragma once
// The program's time-zone database: every zone of the system's tz database (tzdata, under
// /usr/share/zoneinfo) with its year-by-year daylight-saving rules, the machine's own zone as
// the local zone, and "UTC". Zones are found by part of their name ("new_york", "london") or
// written out as text ("-05:00 +01:00 Mar2Sun 2:00 to Nov1Sun 2:00"). The rules and
// conversions are the common time-zone kernel's.
#include <string>
#include <string_view>

#include "core/base/date_pair.h"
#include "libs/common/timezone/time_zone.h"

using TimeZone = tabrix::cal::TimeZone;

// Daylight flag out: -1 standard, 1 daylight, 0 no daylight rule applies. Preference for a
// repeated local time: -1 standard, 1 daylight, 0 reject (missing result).
class TimeZoneList {
 public:
  static constexpr int kLocal = tabrix::cal::TzTable::kLocal;
  static constexpr int kUtc = tabrix::cal::TzTable::kUtc;
  static constexpr int kNotFound = tabrix::cal::TzTable::kNotFound;

  // With load, every zone of the system database; without, only the local zone (UTC offset 0
  // until a zone is loaded) and UTC.
  explicit TimeZoneList(bool load);

  const TimeZone* Find(std::string_view name, bool remember);
  int IndexOf(std::string_view name, bool remember);
  int Count() const { return table_.count(); }

  DatePair ToLocal(DatePair utc, int* daylight, std::string_view zone);
  DatePair ToUTC(DatePair local, int preference, std::string_view zone);
  DatePair Convert(DatePair date, int preference, int* daylight, std::string_view from, std::string_view to);

  tabrix::cal::TzTable& table() { return table_; }

 private:
  tabrix::cal::TzTable table_;
};

// The program's list, loaded on first use.
TimeZoneList& program_time_zones();

// Zone text of a zone: rules newest first joined by separator, " to " between transitions when
// with_to. False when it does not fit the buffer.
bool format_time_zone(const TimeZone& zone, char* buffer, int length, int* used, bool with_to,
                      const char* separator);
bool parse_zone_offset(const char* text, int length, int* used, int& minutes);
bool format_zone_offset(int minutes, char* buffer, int length, int* used);
