#pragma once
// Zones from the system's time-zone database (compiled TZif files, as installed by tzdata under
// /usr/share/zoneinfo): each year's daylight-saving transitions become a dated rule, and the
// file's closing POSIX rule covers the years after them.
#include <memory>
#include <string>
#include <string_view>

#include "libs/common/timezone/time_zone.h"

namespace tabrix::cal {

inline constexpr const char* kSystemZoneFolder = "/usr/share/zoneinfo";

// One zone from the bytes of a TZif file; null when they are not one. The zone is named
// "(UTC+hh:mm) <name>" with the offset of its newest standard time.
std::unique_ptr<TimeZone> tzif_zone(std::string_view bytes, std::string_view name);
std::unique_ptr<TimeZone> tzif_zone_from_file(const std::string& path, std::string_view name);

// A POSIX TZ rule ("EST5EDT,M3.2.0,M11.1.0") as a rule from a year on; false when it does not
// read or uses a form the rule language cannot express.
bool posix_tz_rule(std::string_view text, int year, TzRule& rule);

// Every zone below the folder (the "posix" and "right" copies left out), in name order, and the
// machine's own zone (/etc/localtime) as the local zone. Returns the number of zones added.
int load_system_zones(TzTable& table, const std::string& folder = kSystemZoneFolder,
                      const std::string& localtime_path = "/etc/localtime");

}  // namespace tabrix::cal
