#pragma once
// The date-label format word of a graph and the three date formats a calendar axis derives from
// it for a label unit: automatic labelling with a preferred format per kind of period, one of the
// preset rows chosen by the FORMAT word of the date-label options, or a custom format text.
#include <cstdint>
#include <string>

// Bits of the format word.
inline constexpr std::uint64_t kDateFormatDefault = 0xFF0000;
inline constexpr int kDateFormFormShift = 60;     // 0 automatic, 1-9 preset row, 10-15 custom
inline constexpr int kDateFormPresetShift = 56;   // index within the preset row
inline constexpr std::uint64_t kDateFormatEndOfPeriod = 1ULL << 53;
inline constexpr std::uint64_t kDateFormatFourDigitYears = 1ULL << 52;
inline constexpr int kMaxCustomDateFormat = 23;

// The automatic choices, by the bit position of their nibble.
enum DateChoiceShift {
  kChoiceMonth = 0,
  kChoiceMonthYear = 4,
  kChoiceQuarter = 8,
  kChoiceQuarterYear = 12,
  kChoiceDayMonth = 16,
  kChoiceDayMonthYear = 20,
  kChoiceYear = 24,
  kChoiceHour = 28,
  kChoiceMinute = 32,
  kChoiceDay = 36,
};

struct DateLabelFormats {
  std::string single;  // labels in one row
  std::string lower;   // lower row of two-row labels
  std::string upper;   // upper row
};

// The format of one automatic choice; the value 15 follows the date-order setting (index 1 when
// it is not 0).
std::string date_choice(std::uint64_t word, int shift, int dateOrder);
// The entries of an automatic choice's list and their count.
const char* const* date_choice_list(int shift, int* count);

// The one-row format of a preset (row 1-9; an index beyond the row gives entry 0) with its two-row
// pair; false for a row outside 1-9.
bool preset_date_formats(int row, int index, bool fourDigitYears, DateLabelFormats* out);
// Looks a FORMAT text up in the preset rows (two-digit lists first): row, index and whether the
// four-digit list matched; false when no row holds it.
bool find_preset_date_format(const std::string& text, int* row, int* index, bool* fourDigitYears);

// Cuts a custom format at its first backslash-n.
void split_custom_date_format(const std::string& text, std::string* lower, std::string* upper);

// Form and custom text of a word.
inline int date_format_form(std::uint64_t word) { return static_cast<int>(word >> kDateFormFormShift); }

// The three formats for a label unit (calendar unit code 1-17). includedObs decides the upper
// row of weekly and daily labels; custom is the graph's custom format text. Unit 17 (integer) and
// unknown units leave out untouched.
void build_date_formats(std::uint64_t word, const std::string& custom, int unit, bool fourDigitYears,
                        bool withYear, int includedObs, int dateOrder, DateLabelFormats* out);
