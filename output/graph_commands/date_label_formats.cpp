/*
 * Turns a packed 64-bit option word into date label formats: one string for labels on a single
 * row, and a lower and upper pair for labels on two rows. build_date_formats takes one of three
 * routes by the form number in the word: custom text, a row of the preset tables, or four-bit
 * choices read from the lists that suit the date unit. The reverse lookup finds the preset row and
 * index for a given single-row string. Positions in the lists and tables are the encoded values,
 * so reordering entries changes what an existing word means.
 */
#include "output/graph_commands/date_label_formats.h"

#include <cctype>
#include <iterator>

namespace {

const char* const kQuarter[] = {"QR", "qr", "[Q]Q", "Q", "Mon", "Month"};
const char* const kQuarterYear[] = {"YYYY[q]Q", "YYYY[Q]Q", "YYYY:Q", "YY[q]Q", "YY[Q]Q",   "YY:Q",       "YYYY QR", "YYYYqr",
                                    "YYYY qr",  "YY QR",    "YYqr",   "YY qr",  "Mon YYYY", "Mon YY", "Month YYYY"};
const char* const kMonth[] = {"[M]mm", "mm", "MM", "[M]MM", "Mon", "Month", "M", "m"};
const char* const kMonthYear[] = {"YYYY[m]mm", "YYYY[M]mm", "YYYY[m]MM", "YYYY:mm",    "YYYY:MM",  "YY[m]mm",
                                  "YY[M]mm",   "YY[m]MM",   "YY:mm",     "YY:MM",      "Mon YYYY", "Mon YY",
                                  "Month YYYY", "Month YY", "YYMon",     "YY-Mon"};
// The first two entries here and in kDayMonthYear are the month-first and day-first forms of the
// same date, because the field value 15 picks between entries 0 and 1 by date order.
const char* const kDayMonth[] = {"mm/dd", "dd/mm", "dd/MM", "mm/DD", "ddMon", "dd-Mon", "Mon dd", "Month dd"};
const char* const kDayMonthYear[] = {"mm/dd/YY",   "dd/mm/YY",   "mm/dd/YYYY", "dd/mm/YYYY", "YY-mm-dd",   "YYYY-mm-dd",
                                     "ddMonYY",    "ddMonYYYY",  "Mon dd YY",  "Mon dd YYYY", "Mon dd,YYYY"};
const char* const kYear[] = {"Auto", "YYYY", "YY"};
const char* const kHour[] = {"hh:MI", "hmam", "hm:MIam", "hm am", "hm:MI am", "hmAM", "hm:MIAM", "hm AM", "hm:MI AM"};
const char* const kMinute[] = {"hh:MI", "hm:MIam", "hm:MI am", "hm:MIAM", "hm:MI AM"};
const char* const kDay[] = {"dd", "DD", "Wdy-dd"};

// One preset in both layouts: single is the whole date on one row, while lower and upper split it
// into the finer part and the coarser part. An empty upper means there is no second row.
struct PresetEntry {
  const char* single;
  const char* lower;
  const char* upper;
};

// Rows with years are given with two-digit years; the four-digit list writes every "YY" as
// "YYYY". Rows 3, 5, 7, 8 and 9 hold no year in their one-row formats.
const PresetEntry kRow1[] = {{"YY", "YYYY", ""}};
const PresetEntry kRow2[] = {{"YY:Q", "Q", "YY"},   {"YY.Q", "Q", "YY"},   {"YY[Q]Q", "[Q]Q", "YY"},
                             {"YY Q", "Q", "YY"},   {"YY QR", "QR", "YY"}, {"YY qr", "qr", "YY"}};
// The last entry already has a four-digit upper part, so its year stays at four digits even when
// two-digit years are asked for.
const PresetEntry kRow3[] = {{"Q", "Q", "YY"}, {"[Q]Q", "[Q]Q", "YY"}, {"QR", "QR", "YY"}, {"qr", "qr", "YYYY"}};
const PresetEntry kRow4[] = {{"YY:MM", "MM", "YY"},     {"YY.MM", "MM", "YY"},       {"YY[M]MM", "[M]MM", "YY"},
                             {"YY:mm", "mm", "YY"},     {"YY[M]mm", "[M]mm", "YY"},  {"mm/YY", "mm", "YY"},
                             {"Mon YY", "Mon", "YY"},   {"Month YY", "Month", "YY"}, {"mYY", "m", "YY"}};
const PresetEntry kRow5[] = {{"mm", "mm", "YY"},     {"MM", "MM", "YY"}, {"Mon", "Mon", "YY"}, {"Month", "Month", "YY"},
                             {"[M]MM", "[M]MM", "YY"}, {"m", "m", "YY"},  {"M", "M", "YY"}};
const PresetEntry kRow6[] = {{"mm/dd/YY", "dd", "mm/YY"},   {"dd/mm/YY", "dd", "mm/YY"},  {"YY-MM-DD", "dd", "YY-MM"},
                             {"ddMonYY", "dd", "MonYY"},    {"Mon dd YY", "dd", "Mon YY"}, {"dd Mon YY", "dd", "Mon YY"},
                             {"YY Mon dd", "dd", "YY Mon"}};
// "Mon dd" stands at index 2 and again at index 6, so a lookup by text reports 2, while either
// index produces the same formats.
const PresetEntry kRow7[] = {{"mm/dd", "dd", "mm"},    {"mm/DD", "DD", "mm"},     {"Mon dd", "dd", "Mon"},
                             {"Month dd", "dd", "Month"}, {"dd/mm", "dd", "mm"},  {"dd/MM", "dd", "MM"},
                             {"Mon dd", "dd", "Mon"},  {"dd Mon", "dd", "Mon"},   {"ddMon", "dd", "Mon"},
                             {"dd Month", "dd", "Month"}};
const PresetEntry kRow8[] = {{"dd", "dd", "[M]MM"}, {"DD", "DD", "[M]MM"}, {"Wdy-dd", "Wdy-dd", "Month"}};
const PresetEntry kRow9[] = {{"mm/DD hh:MI", "hh:MI", "mm/DD"}, {"dd/MM hh:MI", "hh:MI", "dd/MM"},
                             {"Mon dd hh:MI", "hh:MI", "Mon dd"}, {"ddMon hh:MI", "hh:MI", "ddMon"},
                             {"mm/DD hmam", "hmam", "mm/DD"},   {"dd/MM hmam", "hmam", "dd/MM"},
                             {"Mon dd hmam", "hmam", "Mon dd"}, {"ddMon hmam", "hmam", "ddMon"}};

struct PresetRow {
  const PresetEntry* entries;
  int count;
};
// Indexed by row number minus one. The counts are written by hand and bound both the index check
// and the search, so they must change together with the tables.
const PresetRow kRows[] = {{kRow1, 1}, {kRow2, 6}, {kRow3, 4}, {kRow4, 9}, {kRow5, 7},
                           {kRow6, 7}, {kRow7, 10}, {kRow8, 3}, {kRow9, 8}};

// Widens two-digit years, so "mm/dd/YY" becomes "mm/dd/YYYY". The longer match is tried first
// because otherwise an existing "YYYY" would be read as two pairs and doubled.
std::string four_digit(std::string s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 4, "YYYY") == 0) {
      out += "YYYY";
      i += 4;
    } else if (s.compare(i, 2, "YY") == 0) {
      out += "YYYY";
      i += 2;
    } else {
      out += s[i++];
    }
  }
  return out;
}

bool ends_with_am(const std::string& s) {
  if (s.size() < 2) return false;
  return std::tolower(static_cast<unsigned char>(s[s.size() - 2])) == 'a' &&
         std::tolower(static_cast<unsigned char>(s[s.size() - 1])) == 'm';
}

}  // namespace

// The shift serves both as the bit position of a field in the word and as the key of its list. An
// unknown shift gives null and a count of zero; count itself must not be null.
const char* const* date_choice_list(int shift, int* count) {
  switch (shift) {
    case kChoiceQuarter: *count = static_cast<int>(std::size(kQuarter)); return kQuarter;
    case kChoiceQuarterYear: *count = static_cast<int>(std::size(kQuarterYear)); return kQuarterYear;
    case kChoiceMonth: *count = static_cast<int>(std::size(kMonth)); return kMonth;
    case kChoiceMonthYear: *count = static_cast<int>(std::size(kMonthYear)); return kMonthYear;
    case kChoiceDayMonth: *count = static_cast<int>(std::size(kDayMonth)); return kDayMonth;
    case kChoiceDayMonthYear: *count = static_cast<int>(std::size(kDayMonthYear)); return kDayMonthYear;
    case kChoiceYear: *count = static_cast<int>(std::size(kYear)); return kYear;
    case kChoiceHour: *count = static_cast<int>(std::size(kHour)); return kHour;
    case kChoiceMinute: *count = static_cast<int>(std::size(kMinute)); return kMinute;
    case kChoiceDay: *count = static_cast<int>(std::size(kDay)); return kDay;
    default: *count = 0; return nullptr;
  }
}

// Reads the four bits at shift as a list index. With kChoiceDayMonth, a field of 15 gives "mm/dd"
// for date order 0 and "dd/mm" for any other order. An unknown shift yields an empty string.
std::string date_choice(std::uint64_t word, int shift, int dateOrder) {
  int count = 0;
  const char* const* list = date_choice_list(shift, &count);
  if (!list) return {};
  int index = static_cast<int>((word >> shift) & 0xF);
  if (index == 15) index = dateOrder != 0 ? 1 : 0;
  if (index >= count) index = 0;  // never produced by the dialog or the options
  return list[index];
}

// Rows count from 1 to 9; outside that range the result is false and out is left untouched. An
// index outside the row falls back to its first entry.
bool preset_date_formats(int row, int index, bool fourDigitYears, DateLabelFormats* out) {
  if (row < 1 || row > 9) return false;
  const PresetRow& r = kRows[row - 1];
  const PresetEntry& e = r.entries[index >= 0 && index < r.count ? index : 0];
  out->single = fourDigitYears ? four_digit(e.single) : e.single;
  // The lower part is copied as stored; widening applies to the single and upper parts. Row 6,
  // index 0 with four-digit years gives "mm/dd/YYYY", "dd" and "mm/YYYY".
  out->lower = e.lower;
  out->upper = fourDigitYears ? four_digit(e.upper) : e.upper;
  return true;
}

// Matches the single-row text exactly, including case: "YY:MM" is row 4, index 0, but "YY:mm" is
// row 4, index 3. The outputs are written only on a match.
bool find_preset_date_format(const std::string& text, int* row, int* index, bool* fourDigitYears) {
  // The first pass compares the formats as stored, the second their widened forms, so "YY:Q" and
  // "YYYY:Q" both give row 2, index 0 and differ in the flag. Formats without a year match in the
  // first pass and report false for it.
  for (int pass = 0; pass < 2; ++pass) {
    for (int r = 0; r < 9; ++r) {
      for (int i = 0; i < kRows[r].count; ++i) {
        const std::string f = pass == 0 ? kRows[r].entries[i].single : four_digit(kRows[r].entries[i].single);
        if (f == text) {
          *row = r + 1;
          *index = i;
          *fourDigitYears = pass == 1;
          return true;
        }
      }
    }
  }
  return false;
}

// The separator is the two characters backslash and n, not a line break. Text before the first one
// becomes the lower row and the rest the upper, so "Q\nYY" gives "Q" below "YY"; without a
// separator the upper row is empty.
void split_custom_date_format(const std::string& text, std::string* lower, std::string* upper) {
  const size_t cut = text.find("\\n");
  if (cut == std::string::npos) {
    *lower = text;
    upper->clear();
  } else {
    *lower = text.substr(0, cut);
    *upper = text.substr(cut + 2);
  }
}

// Unit picks the lists, includedObs matters for units 9 to 11, and withYear for units 12 to 16.
// The fourDigitYears argument affects unit 1 when no year style is chosen; presets take their year
// width from a flag in the word instead.
void build_date_formats(std::uint64_t word, const std::string& custom, int unit, bool fourDigitYears, bool withYear,
                        int includedObs, int dateOrder, DateLabelFormats* out) {
  // Returns before any route is taken, so out keeps what the caller put there, even for custom
  // text.
  if (unit == 17) return;
  const int form = date_format_form(word);
  if (form >= 10) {
    out->single = custom;
    split_custom_date_format(custom, &out->lower, &out->upper);
    // The single-row form needs one line, so each separator becomes a space. Every replacement
    // removes one separator and cannot create another, which ends the loop.
    for (size_t p; (p = out->single.find("\\n")) != std::string::npos;) out->single.replace(p, 2, " ");
    return;
  }
  if (form >= 1) {
    preset_date_formats(form, static_cast<int>((word >> kDateFormPresetShift) & 0xF),
                        (word & kDateFormatFourDigitYears) != 0, out);
    return;
  }
  auto choice = [&](int shift) { return date_choice(word, shift, dateOrder); };
  // Entry 0 of the year list is the word "Auto", not a format, so a zero field is caught here and
  // replaced by a default.
  const bool yearChosen = ((word >> kChoiceYear) & 0xF) != 0;
  const std::string Y = yearChosen ? choice(kChoiceYear) : "YYYY";
  switch (unit) {
    case 1: {
      const std::string f = yearChosen ? choice(kChoiceYear) : (fourDigitYears ? "YYYY" : "YY");
      out->single = out->lower = f;
      out->upper.clear();
      break;
    }
    case 2:
    case 4:
      out->upper = Y;
      out->lower = choice(kChoiceMonth);
      out->single = choice(kChoiceMonthYear);
      break;
    case 3:
      out->upper = Y;
      out->lower = choice(kChoiceQuarter);
      out->single = choice(kChoiceQuarterYear);
      break;
    case 5:
    case 6:
    case 7:
    case 8:
      out->upper = Y;
      out->lower = choice(kChoiceDayMonth);
      out->single = choice(kChoiceDayMonthYear);
      break;
    case 9:
    case 10:
    case 11:
      out->single = choice(kChoiceDayMonth);
      out->lower = choice(kChoiceDay);
      // With up to 20 included observations the upper row carries month and year; from 21 on it
      // carries the month alone.
      out->upper = includedObs <= 20 ? choice(kChoiceMonthYear) : choice(kChoiceMonth);
      break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: {
      std::string c = unit == 12 ? choice(kChoiceHour) : choice(kChoiceMinute);
      // Unit 14 adds a seconds part, which has to go before an am marker: "hh:MI" becomes
      // "hh:MI:00", and "hm:MI am" becomes "hm:MI:00am", with the space before the marker dropped.
      if (unit == 14) {
        if (ends_with_am(c)) {
          std::string head = c.substr(0, c.size() - 2);
          while (!head.empty() && head.back() == ' ') head.pop_back();
          c = head + ":00" + "am";
        } else {
          c += ":00";
        }
      }
      out->lower = c;
      out->upper = withYear ? choice(kChoiceDayMonthYear) : choice(kChoiceDayMonth);
      // Joined last because it reuses the finished date and time parts, for example "mm/dd hh:MI".
      out->single = out->upper + " " + c;
      break;
    }
    default:
      break;
  }
}
