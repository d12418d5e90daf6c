/*
 * Wraps the common time-zone table in the program's own list and adds text forms for zones and
 * offsets. Lookups and conversions go straight to the one table a list holds; the shared list
 * fills its table while it is constructed.
 */
#include "core/base/time_zones.h"

#include <cstring>

#include "core/base/string_routines.h"
#include "libs/common/timezone/tzdata_zones.h"

namespace cal = tabrix::cal;

TimeZoneList::TimeZoneList(bool load) {
  if (load) cal::load_system_zones(table_);
}

const TimeZone* TimeZoneList::Find(std::string_view name, bool remember) { return table_.lookup(name, remember); }
int TimeZoneList::IndexOf(std::string_view name, bool remember) { return table_.find(name, remember); }

DatePair TimeZoneList::ToLocal(DatePair utc, int* daylight, std::string_view zone) {
  return table_.utc_to_zone(utc, daylight, zone);
}
DatePair TimeZoneList::ToUTC(DatePair local, int preference, std::string_view zone) {
  return table_.zone_to_utc(local, preference, zone);
}
DatePair TimeZoneList::Convert(DatePair date, int preference, int* daylight, std::string_view from,
                               std::string_view to) {
  return table_.convert(date, preference, daylight, from, to);
}

TimeZoneList& program_time_zones() {
  // Constructed by the first call; C++ makes other threads that arrive meanwhile wait until the
  // load is done.
  static TimeZoneList list(true);
  return list;
}

bool format_time_zone(const TimeZone& zone, char* buffer, int length, int* used, bool with_to,
                      const char* separator) {
  std::string text;
  if (!zone.spec_to_text(text, separator ? separator : " ", with_to)) return false;
  return copy_text_out(text, buffer, length, used);
}

bool parse_zone_offset(const char* text, int length, int* used, int& minutes) {
  if (length < 0) length = static_cast<int>(std::strlen(text));
  int n = cal::tz_offset_parse(text, length, minutes);
  if (n == 0) return false;
  // A caller that passes used learns where the offset ended and may parse on from there. Without
  // it the offset must be the whole text: after it only blanks or tabs may follow, up to the
  // length or a zero byte.
  if (used) {
    *used = n;
    return true;
  }
  while (n < length && (text[n] == ' ' || text[n] == '\t')) ++n;
  return n >= length || text[n] == 0;
}

bool format_zone_offset(int minutes, char* buffer, int length, int* used) {
  return cal::tz_offset_to_text(minutes, buffer, length, used);
}
