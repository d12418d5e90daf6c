#pragma once
// Custom date display formats: date, date-and-time, time and period patterns built from fixed
// tokens (YYYY-MM-DD, Mon dd, YYYY, HH:MI:SS.SSS, YYYY[Q]Q, ...) read into a 16-bit display code
// (subtype in bits 0-3, kind in bits 4-7, flags in bits 8-15).
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/display_format.h"

inline constexpr uint16_t kFormatKindDate = kFormatKindDay;
inline constexpr uint16_t kFormatKindDateTime = kFormatKindDayTime;
inline constexpr uint16_t kFormatDayFirst = kFormatCommaOrDayFirst;

// The first token of the list that occurs anywhere in the text; position and index are left
// unchanged when none does.
bool FindFirstToken(const std::vector<std::string>& tokens, const std::string& text, size_t& position, int& index);
// True with kind, subtype and flags set in code for a custom date pattern; false without an error
// for an empty text; false with error 1502 otherwise.
bool ParseCustomDateFormat(const std::string& text, uint16_t& code);
// Hands non-numeric display-format texts of the base layer's reader to ParseCustomDateFormat
// (idempotent; a text that is no date pattern then sets error 1502).
void install_custom_date_display_reader();
