#pragma once
// Custom date display formats: date, date-and-time, time and period patterns built from fixed
// tokens (YYYY-MM-DD, Mon dd, YYYY, HH:MI:SS.SSS, YYYY[Q]Q, ...) read into a 16-bit display code
// (subtype in bits 0-3, kind in bits 4-7, flags in bits 8-15).
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kErrInvalidDisplayFormat = 1502;

inline constexpr uint16_t kFormatKindPeriod = 0x70;
inline constexpr uint16_t kFormatKindDate = 0x80;
inline constexpr uint16_t kFormatKindDateTime = 0x90;
inline constexpr uint16_t kFormatKindTime = 0xA0;
inline constexpr uint16_t kFormatTwoDigitYear = 0x100;
inline constexpr uint16_t kFormatDayFirst = 0x2000;

// The first token of the list that occurs anywhere in the text; position and index are left
// unchanged when none does.
bool FindFirstToken(const std::vector<std::string>& tokens, const std::string& text, size_t& position, int& index);
// True with kind, subtype and flags set in code for a custom date pattern; false without an error
// for an empty text; false with error 1502 otherwise.
bool ParseCustomDateFormat(const std::string& text, uint16_t& code);
