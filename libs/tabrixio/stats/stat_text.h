#pragma once
// Small text and date helpers shared by the statistics-package formats.
#include <cstdint>
#include <string>
#include <vector>

namespace tabrix::io {

std::string trim_right_blanks(const std::string& s);
// The bytes of a fixed field up to its first NUL.
std::string field_text(const char* bytes, size_t width);
// "A", "A and B", "A, B and C".
std::string join_names(const std::vector<std::string>& names);
// "label" followed by index + 1.
std::string label_table_name(int32_t index);

// Day numbers count from 0001-01-01 = 0.
inline constexpr int32_t kDay1960 = 715509;     // 1960-01-01
inline constexpr int32_t kDay1582 = 577734;     // 1582-10-14, the SPSS origin
inline constexpr int32_t kLastDay = 3652058;    // 9999-12-31
// Day number of a date, or -1 outside years 1 to 9999 (month and day are not checked further).
int64_t day_number(int64_t year, int64_t month, int64_t day);
void civil_of_day(int32_t day, int& year, int& month, int& day_of_month);

// The whole part of v as an int32; false for NaN, infinities and values beyond the type.
bool floor_to_int32(double v, int32_t& out);

// Whether seconds from 0001-01-01 00:00 fall in the years 1 to 9999.
inline bool seconds_in_day_range(double seconds) { return seconds >= 0 && seconds < (kLastDay + 1) * 86400.0; }

// Seconds since 1970-01-01 00:00 UTC from local calendar parts, and back (-1 = now).
int64_t local_to_epoch(int year, int month, int day, int hour, int minute, int second);
void epoch_to_local(int64_t seconds, int& year, int& month, int& day, int& hour, int& minute, int& second);
// "Jan" .. "Dec"; 0 when the three letters name no month (any case).
const char* month_abbreviation(int month);
int month_from_abbreviation(const char* text);

}  // namespace tabrix::io
