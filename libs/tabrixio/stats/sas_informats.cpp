/*
 * Maps SAS informat and INFILE option names to codes and decodes one raw field into a value by
 * such a code. decode_informat_field first cuts the field to its width, then branches: codes 1 to
 * 14 fill a character buffer, the others yield one double. Dates and times go through decode_date,
 * which splits the text into digit groups and a month name before it counts days or seconds from
 * 1960. Inside the date helpers NaN means refused, and it is replaced by one fixed missing value
 * before it is stored.
 */
#include "libs/tabrixio/stats/sas_informats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "libs/common/calendar/calendar_core.h"
#include "libs/common/encodings/ebcdic.h"
#include "libs/common/encodings/foreign_floats.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace tabrix::io {
namespace {

struct named_code {
  const char* name;
  int32_t code;
};

// The decoders switch on these numbers and test them as ranges (1 to 14 character, 64 to 147 dates
// and times), so a row cannot be renumbered alone. The empty name at 43 is the plain w.d number.
constexpr named_code kFormats[] = {
    {"$", 1}, {"$CHAR", 2}, {"$ASCII", 3}, {"$EBCDIC", 4}, {"$CHARZB", 5}, {"$QUOTE", 6}, {"$UPCASE", 7}, {"$MSGCASE", 8},
    {"$REVERS", 9}, {"$REVERJ", 10}, {"$BINARY", 11}, {"$OCTAL", 12}, {"$HEX", 13}, {"$PHEX", 14}, {"PIB", 15}, {"IB", 16},
    {"PIBR", 17}, {"IBR", 18}, {"S370FIBU", 20}, {"S370FIB", 21}, {"S370FPIB", 19}, {"PK", 22}, {"PD", 23}, {"S370FPDU", 24},
    {"S370FPD", 25}, {"RB", 26}, {"FLOAT", 27}, {"IEEE", 28}, {"S370FRB", 29}, {"VAXRB", 30}, {"BITS", 31}, {"BINARY", 32},
    {"OCTAL", 33}, {"HEX", 34}, {"ZD", 35}, {"ZDB", 36}, {"ZDV", 37}, {"S370FZD", 38}, {"S370FZDL", 39}, {"S370FZDT", 40},
    {"S370FZDS", 41}, {"S370FZDU", 42}, {"", 43}, {"NUMX", 44}, {"S370FF", 45}, {"BZ", 46}, {"E", 47}, {"Z", 48}, {"BEST", 49},
    {"D", 50}, {"COMMA", 51}, {"COMMAX", 52}, {"DOLLAR", 53}, {"DOLLARX", 54}, {"YEN", 55}, {"NEGPAREN", 56}, {"PERCENT", 57},
    {"PVALUE", 58}, {"FRACT", 59}, {"SSN", 60}, {"WORDS", 61}, {"WORDF", 62}, {"ROMAN", 63}, {"DDMMYY", 64}, {"DDMMYYB", 65},
    {"DDMMYYC", 66}, {"DDMMYYD", 67}, {"DDMMYYN", 68}, {"DDMMYYP", 69}, {"DDMMYYS", 70}, {"MMDDYY", 71}, {"MMDDYYB", 72},
    {"MMDDYYC", 73}, {"MMDDYYD", 74}, {"MMDDYYN", 75}, {"MMDDYYP", 76}, {"MMDDYYS", 77}, {"YYMMDD", 78}, {"YYMMDDB", 79},
    {"YYMMDDC", 80}, {"YYMMDDD", 81}, {"YYMMDDN", 82}, {"YYMMDDP", 83}, {"YYMMDDS", 84}, {"JULIAN", 85}, {"PDJULG", 86},
    {"PDJULI", 87}, {"MMYY", 88}, {"MMYYB", 89}, {"MMYYC", 90}, {"MMYYD", 91}, {"MMYYN", 92}, {"MMYYP", 93}, {"MMYYS", 94},
    {"YYMM", 95}, {"YYMMB", 96}, {"YYMMC", 97}, {"YYMMD", 98}, {"YYMMN", 99}, {"YYMMP", 100}, {"YYMMS", 101}, {"YYQ", 102},
    {"YYQB", 103}, {"YYQC", 104}, {"YYQD", 105}, {"YYQN", 106}, {"YYQP", 107}, {"YYQS", 108}, {"YYQR", 109}, {"YYQRB", 110},
    {"YYQRC", 111}, {"YYQRD", 112}, {"YYQRN", 113}, {"YYQRP", 114}, {"YYQRS", 115}, {"WEEKDAY", 116}, {"DAY", 117},
    {"JULDAY", 118}, {"MONTH", 119}, {"QTR", 120}, {"QTRR", 121}, {"YEAR", 122}, {"DATE", 123}, {"WORDDATE", 124},
    {"WORDDATX", 125}, {"WEEKDATE", 126}, {"WEEKDATX", 127}, {"YYMON", 128}, {"MONYY", 129}, {"DOWNAME", 130},
    {"MONNAME", 131}, {"TIME", 132}, {"TIMEAMPM", 133}, {"PDTIME", 134}, {"TU", 135}, {"RMFDUR", 136}, {"HHMM", 137},
    {"MMSS", 138}, {"HOUR", 139}, {"MSEC", 140}, {"DATETIME", 141}, {"DATEAMPM", 142}, {"RMFSTAMP", 143},
    {"SHRSTAMP", 144}, {"SMFSTAMP", 145}, {"TODSTAMP", 146}, {"TOD", 147}};

// Short spellings share the code of the long one, as COL and COLUMN do.
constexpr named_code kInfileOptions[] = {
    {"BLKSIZE", 0}, {"COLUMN", 1}, {"COL", 1}, {"DELIMITER", 2}, {"DLM", 2}, {"DSD", 3}, {"END", 4}, {"EOF", 5}, {"EOV", 6},
    {"EXPANDTABS", 7}, {"NOEXPANDTABS", 8}, {"FILENAME", 9}, {"FILEVAR", 10}, {"FIRSTOBS", 11}, {"FLOWOVER", 12},
    {"LENGTH", 13}, {"LINE", 14}, {"LINESIZE", 15}, {"LS", 15}, {"LRECL", 16}, {"MISSOVER", 17}, {"N", 18}, {"NBYTE", 19},
    {"OBS", 20}, {"PAD", 21}, {"NOPAD", 22}, {"PRINT", 23}, {"NOPRINT", 24}, {"RECFM", 25}, {"SCANOVER", 26},
    {"SHAREBUFFERS", 27}, {"SHAREBUFS", 27}, {"START", 28}, {"STOPOVER", 29}, {"TRUNCOVER", 30}, {"UNBUFFERED", 31},
    {"UNBUF", 31}, {"_INFILE_", 32}};

// The static map exists once for each array length N and is built from the first table passed, so
// tables given to this function must differ in length, as the two here do.
template <size_t N>
const std::unordered_map<std::string, int32_t>& map_of(const named_code (&table)[N]) {
  static const std::unordered_map<std::string, int32_t> map = [&] {
    std::unordered_map<std::string, int32_t> m;
    for (const auto& row : table) m.emplace(row.name, row.code);
    return m;
  }();
  return map;
}

// A quiet NaN with the sign bit set, spelled out in bits so that each missing value is stored as
// the same eight bytes.
double missing() { return std::bit_cast<double>(uint64_t{0xFFF8000000000000ull}); }

// Writes nothing when the buffer has no room for a whole double.
void put_double(uint8_t* out, int32_t size, double v) {
  if (size >= 8) std::memcpy(out, &v, 8);
}

double pow10(int32_t d) { return std::pow(10.0, d); }

// A number written in text: blanks around it, an optional sign, digits with one decimal mark,
// an optional exponent. Without a decimal mark the decimals scale it down.
bool read_number_text(std::string text, int32_t decimals, char decimal_mark, double& v) {
  text = trim_white_space(text);
  if (text.empty()) return false;
  bool negative = false;
  // Parentheses mean a negative amount: "(12)" is -12.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') negative = true, text = text.substr(1, text.size() - 2);
  std::string clean;
  bool point = false, exponent = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == decimal_mark && !point && !exponent) {
      // Whatever the mark was, strtod gets a point.
      clean.push_back('.');
      point = true;
    } else if ((c >= '0' && c <= '9') || ((c == '+' || c == '-') && (i == 0 || exponent))) {
      clean.push_back(c);
    } else if ((c == 'e' || c == 'E') && !exponent && !clean.empty()) {
      clean.push_back('e');
      exponent = true;
    } else {
      return false;
    }
  }
  char* end = nullptr;
  v = std::strtod(clean.c_str(), &end);
  // The whole text must be used up: "1e" stops at the "e" and "1e5-3" at the second sign, so both
  // are refused.
  if (end == clean.c_str() || *end) return false;
  // With 2 decimals "1234" becomes 12.34, while "12.34" and "1234e0" keep their own scale.
  if (!point && !exponent && decimals > 0) v /= pow10(decimals);
  if (negative) v = -v;
  return true;
}

// Keeps the characters of a picture's numbers and separators: the groups of digits and a month name.
struct date_parts {
  std::vector<std::string> digits;
  // 0 while no word has been seen, above 0 for a month, -1 for letters that are no month. Numeric
  // layouts ask for 0, those with a month name for a value above 0.
  int month_name = 0;
};

date_parts split_date(const std::string& text) {
  date_parts p;
  for (size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      size_t j = i;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      p.digits.push_back(text.substr(i, j - i));
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(text[i]))) {
      size_t j = i;
      while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      // Only the first word of three or more letters can be the month. A second one falls to the
      // branch below and spoils the date, as does a two-letter word.
      if (j - i >= 3 && !p.month_name) p.month_name = month_from_abbreviation(text.c_str() + i);
      else if (j - i != 1) p.month_name = -1;  // letters that are no month (a single "Q" or "T" separates)
      i = j;
    } else {
      ++i;
    }
  }
  return p;
}

int year_of(const std::string& digits) {
  const int y = std::atoi(digits.c_str());
  // Years of one or two digits fall in 1920 to 2019: "19" is 2019 and "20" is 1920. Longer ones
  // are taken literally.
  if (digits.size() <= 2) return y < 20 ? 2000 + y : 1900 + y;  // the year cutoff 1920
  return y;
}

// Days since 1960-01-01, or NaN.
double days_1960(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return NAN;
  const int64_t d = day_number(year, month, day);
  if (d < 0) return NAN;
  // The range test above lets day 31 through for each month, so the day number is converted back;
  // a day past the end of its month returns with another month.
  int y2, m2, d2;
  civil_of_day(static_cast<int32_t>(d), y2, m2, d2);
  if (m2 != month) return NAN;  // 31 April
  return static_cast<double>(d - kDay1960);
}

double seconds_of_time(const std::vector<std::string>& g, size_t at, const std::string& text) {
  // Hours and minutes are required, seconds optional: "12:30" gives 45000.
  if (g.size() < at + 2) return NAN;
  double s = 0;
  if (g.size() >= at + 3) {
    const size_t p = text.rfind(g[at + 2]);
    std::string seconds = g[at + 2];
    if (p != std::string::npos && p + seconds.size() < text.size() && text[p + seconds.size()] == '.' && g.size() >= at + 4)
      seconds += "." + g[at + 3];
    s = std::atof(seconds.c_str());
  }
  const int h = std::atoi(g[at].c_str()), m = std::atoi(g[at + 1].c_str());
  // Hours have no upper limit, so durations over a day pass, and second 60 is let through.
  if (m > 59 || s >= 61) return NAN;
  return h * 3600.0 + m * 60.0 + s;
}

// Returns days since 1960-01-01 for dates, plain seconds for times and seconds since the start of
// 1960 for a date with a time; NaN when the text does not fit the layout of the code.
double decode_date(int32_t code, const std::string& raw) {
  const std::string text = trim_white_space(raw);
  const date_parts p = split_date(text);
  const auto& g = p.digits;
  // True when the whole trimmed text is exactly n digits, which marks the layouts without
  // separators.
  auto all_digits = [&](size_t n) { return text.size() == n && std::all_of(text.begin(), text.end(), ::isdigit); };
  switch (code) {
    case 64:
    case 71: {  // DDMMYY, MMDDYY
      std::vector<std::string> parts = g;
      // A single run of digits is cut by position: "25121999" becomes 25, 12 and 1999, and with
      // six digits the year has two.
      if (g.size() == 1 && (g[0].size() == 6 || g[0].size() == 8)) parts = {g[0].substr(0, 2), g[0].substr(2, 2), g[0].substr(4)};
      if (parts.size() != 3 || p.month_name) return NAN;
      const int a = std::atoi(parts[0].c_str()), b = std::atoi(parts[1].c_str());
      // The first two groups are day and month for code 64 but month and day for 71.
      return code == 64 ? days_1960(year_of(parts[2]), b, a) : days_1960(year_of(parts[2]), a, b);
    }
    case 123: {  // DATE: ddMONyyyy
      if (p.month_name <= 0 || g.size() != 2) return NAN;
      return days_1960(year_of(g[1]), p.month_name, std::atoi(g[0].c_str()));
    }
    case 129:  // MONYY
      if (p.month_name <= 0 || g.size() != 1) return NAN;
      return days_1960(year_of(g[0]), p.month_name, 1);
    case 102: {  // YYQ: yyyyQq
      if (g.size() != 2 || p.month_name) return NAN;
      const int q = std::atoi(g[1].c_str());
      if (q < 1 || q > 4) return NAN;
      // A quarter stands for the first day of its first month: "2020Q3" has q = 3, so month 7, 1
      // July 2020.
      return days_1960(year_of(g[0]), 3 * q - 2, 1);
    }
    case 78:  // YYMMDD
      if (all_digits(6)) return days_1960(year_of(text.substr(0, 2)), std::atoi(text.substr(2, 2).c_str()), std::atoi(text.substr(4).c_str()));
      // Eight digits carry a full year, so year_of and its cutoff are not used; six digits or
      // separated groups do go through it.
      if (g.size() == 1 && all_digits(8)) return days_1960(std::atoi(text.substr(0, 4).c_str()), std::atoi(text.substr(4, 2).c_str()), std::atoi(text.substr(6).c_str()));
      if (g.size() != 3 || p.month_name) return NAN;
      return days_1960(year_of(g[0]), std::atoi(g[1].c_str()), std::atoi(g[2].c_str()));
    case 85: {  // JULIAN
      int year = 0, day = 0;
      if (all_digits(5)) year = year_of(text.substr(0, 2)), day = std::atoi(text.substr(2).c_str());
      else if (all_digits(7)) year = std::atoi(text.substr(0, 4).c_str()), day = std::atoi(text.substr(4).c_str());
      else if (g.size() == 2 && !p.month_name) year = year_of(g[0]), day = std::atoi(g[1].c_str());
      else return NAN;
      const double first = days_1960(year, 1, 1);
      // The day counts within the year, so its limit is 365 or 366. "2020060" is day 60 of a leap
      // year: 1 January plus 59 days, 29 February.
      if (std::isnan(first) || day < 1 || day > cal::days_in_year(year)) return NAN;
      return first + day - 1;
    }
    // A month stands for its first day; four digits are a short year and month, six a full year
    // and month.
    case 99:  // YYMMN
      if (all_digits(4)) return days_1960(year_of(text.substr(0, 2)), std::atoi(text.substr(2).c_str()), 1);
      if (all_digits(6)) return days_1960(std::atoi(text.substr(0, 4).c_str()), std::atoi(text.substr(4).c_str()), 1);
      if (g.size() != 2 || p.month_name) return NAN;
      return days_1960(year_of(g[0]), std::atoi(g[1].c_str()), 1);
    case 86:
    case 87:
    case 132:  // times: hh:mi:ss.sss
      if (p.month_name) return NAN;
      return seconds_of_time(g, 0, text);
    default: {  // date and time: ddMONyyyy:hh:mi:ss.ss
      if (p.month_name <= 0 || g.size() < 4) return NAN;
      const double day = days_1960(year_of(g[1]), p.month_name, std::atoi(g[0].c_str()));
      const double seconds = seconds_of_time(g, 2, text);
      // Groups 0 and 1 were the day and year, so the time starts at group 2. NaN from either half
      // carries through the sum. "02JAN1960:00:01:00" gives 86400 + 60 = 86460.
      return day * 86400.0 + seconds;
    }
  }
}

// Reads two decimal digits a byte, high half first. With sign_nibble the last low half is a sign
// instead: B or D is negative, the other values from A up are positive, and a digit there is
// refused. Bytes 12 3D give 123 with negative set. The value itself stays unsigned, so callers
// apply the sign; n = 0 gives 0 and succeeds.
bool packed_digits(const uint8_t* b, int32_t n, bool sign_nibble, double& value, bool& negative) {
  value = 0;
  negative = false;
  for (int32_t i = 0; i < n; ++i) {
    const int hi = b[i] >> 4, lo = b[i] & 15;
    if (hi > 9) return false;
    value = value * 10 + hi;
    if (i == n - 1 && sign_nibble) {
      if (lo == 0xB || lo == 0xD) negative = true;
      else if (lo < 0xA) return false;
    } else {
      if (lo > 9) return false;
      value = value * 10 + lo;
    }
  }
  return true;
}

}  // namespace

// Case does not matter, and only the first eight characters count, the length of the longest table
// names. 0 means unknown, while the empty name is found as 43.
int32_t informat_code(const std::string& name) {
  const auto& m = map_of(kFormats);
  const auto it = m.find(upper_ascii(name.substr(0, 8)));
  return it == m.end() ? 0 : it->second;
}

std::string informat_name(int32_t code) {
  for (const auto& row : kFormats)
    if (row.code == code) return row.name;
  return std::string();
}

// Bytes that a character field fills after decoding, or -1 for a code that is not character. Eight
// binary, three octal or two hex digits make one byte, with a minimum of 1. $PHEX writes two
// digits a byte less the sign half: width 3 gives 5.
int16_t informat_char_length(int32_t code, int32_t width) {
  if (code >= 1 && code <= 10) return static_cast<int16_t>(width);
  if (code == 11) return static_cast<int16_t>(std::max(width / 8, 1));
  if (code == 12) return static_cast<int16_t>(std::max(width / 3, 1));
  if (code == 13) return static_cast<int16_t>(std::max(width / 2, 1));
  if (code == 14) return static_cast<int16_t>(2 * width - 1);
  return -1;
}

// Covers the whole date and time block of the table, which is wider than the set
// decode_informat_field can decode.
bool is_date_informat(int32_t code) { return code >= 64 && code <= 147; }

// Unknown options give -1, because 0 is a real code (BLKSIZE).
int32_t infile_option_code(const std::string& name) {
  const auto& m = map_of(kInfileOptions);
  const auto it = m.find(upper_ascii(name.substr(0, 32)));
  return it == m.end() ? -1 : it->second;
}

// Returns false, with `out` untouched, when the bytes do not fit the format. Text numbers and
// dates that cannot be read are no failure: they store the missing value and return true. A code
// without a decoder raises 1920.
bool decode_informat_field(uint8_t* out, int32_t size, int32_t code, int16_t width, int16_t decimals, const char* field,
                           int32_t length) {
  // Width 0 or less takes the whole field, a width beyond the field is cut to its length, and a
  // negative length counts as empty.
  const int32_t n = std::max<int32_t>(0, width > 0 ? std::min<int32_t>(width, length) : length);
  const auto* b = reinterpret_cast<const uint8_t*>(field);
  std::string text(field, static_cast<size_t>(n));
  if (code >= 1 && code <= 14) {
    std::string s;
    switch (code) {
      case 1: {
        size_t a = 0;
        while (a < text.size() && text[a] == ' ') ++a;
        s = text.substr(a);
        // A lone point is how a missing character value is written, so it becomes an empty string
        // and ends up as blanks.
        if (!s.empty() && s[0] == '.' && s.find_first_not_of(' ', 1) == std::string::npos) s.clear();
        break;
      }
      case 2:
      case 3: s = text; break;
      case 4: s.resize(text.size()); common::ebcdic_to_ascii(reinterpret_cast<uint8_t*>(s.data()), b, n); break;
      case 5: s = text, std::replace(s.begin(), s.end(), '\0', ' '); break;
      case 6: {
        s = trim_white_space(text);
        if (s.size() >= 2 && (s[0] == '\'' || s[0] == '"') && s.back() == s[0]) {
          const char q = s[0];
          std::string inner;
          for (size_t i = 1; i + 1 < s.size(); ++i) {
            inner.push_back(s[i]);
            // A doubled quote inside the quotes counts once, so 'it''s' gives it's. The bound on i
            // keeps the closing quote from being taken as the second of a pair.
            if (s[i] == q && i + 2 < s.size() && s[i + 1] == q) ++i;
          }
          s = inner;
        }
        break;
      }
      case 7: s = upper_ascii(text); break;
      case 9: s.assign(text.rbegin(), text.rend()); break;
      case 10: {
        // Trailing blanks go before the reversal, so "ab  " gives "ba"; code 9 keeps them and
        // gives "  ba".
        s = trim_right_blanks(text);
        std::reverse(s.begin(), s.end());
        break;
      }
      case 11:
      case 12:
      case 13: {
        const int bits = code == 11 ? 1 : code == 12 ? 3 : 4;
        const int per_byte = code == 11 ? 8 : code == 12 ? 3 : 2;
        // Only full groups are decoded; leftover digits at the end are ignored. Octal "101" gives
        // byte 65, and since three octal digits hold nine bits, the top one is masked off below.
        for (size_t i = 0; i + static_cast<size_t>(per_byte) <= text.size(); i += static_cast<size_t>(per_byte)) {
          unsigned v = 0;
          for (int k = 0; k < per_byte; ++k) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + static_cast<size_t>(k)])));
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
            // Refuses digits outside the base, such as 8 in octal; the 99 stands for a character
            // that is no digit at all.
            if (d >= (1 << bits)) return false;
            v = (v << bits) | static_cast<unsigned>(d);
          }
          s.push_back(static_cast<char>(v & 0xFF));
        }
        break;
      }
      case 14: {
        static const char* hex = "0123456789ABCDEF";
        for (int32_t i = 0; i < n; ++i) s.push_back(hex[b[i] >> 4]), s.push_back(hex[b[i] & 15]);
        if (!s.empty()) s.pop_back();  // the last half-byte is the sign
        break;
      }
      default: raise(1920, "format & '" + informat_name(code) + "'");
    }
    // Text is filled up with blanks, while unquoted text and decoded bytes are filled up with zero
    // bytes. A value longer than the buffer is cut.
    const bool pad = code <= 5 || code == 7 || code == 9 || code == 10;
    const size_t room = static_cast<size_t>(std::max(size, 0));
    std::memset(out, pad ? ' ' : 0, room);
    std::memcpy(out, s.data(), std::min(room, s.size()));
    return true;
  }
  double v = 0;
  switch (code) {
    case 15: case 17: case 19: case 20:
    case 16: case 18: case 21: {
      if (n < 1 || n > 16) return false;
      // The S370 codes store the highest byte first, the others the lowest first; the loop below
      // takes bytes from the highest down in both cases.
      const bool big = code == 19 || code == 20 || code == 21;
      const bool is_signed = code == 16 || code == 18 || code == 21;
      long double acc = 0;
      for (int32_t i = 0; i < n; ++i) acc = acc * 256 + b[big ? i : n - 1 - i];
      // Two's complement: a set top bit means the value is 256^n too high. The single byte FE is
      // 254 - 256 = -2, or -0.02 with 2 decimals.
      if (is_signed && (b[big ? 0 : n - 1] & 0x80)) acc -= std::pow(256.0L, n);
      v = static_cast<double>(acc) / pow10(decimals);
      break;
    }
    case 22: {  // PK
      bool negative = false;
      if (!packed_digits(b, n, false, v, negative)) return false;
      v /= pow10(decimals);
      break;
    }
    case 23: {  // PD: sign in the top bit of the first byte
      if (n < 1) return false;
      const bool negative = b[0] & 0x80;
      const int first = b[0] & 0x7F;
      if ((first >> 4) > 9 || (first & 15) > 9) return false;
      bool unused = false;
      double rest = 0;
      if (!packed_digits(b + 1, n - 1, false, rest, unused)) return false;
      // The first byte lost its sign bit, so its two digits are weighted here and the rest added.
      // Bytes 81 23 give 1 * 100 + 23 = 123, negative.
      v = ((first >> 4) * 10 + (first & 15)) * std::pow(100.0, n - 1) + rest;
      v = (negative ? -v : v) / pow10(decimals);
      break;
    }
    case 24:
    case 25: {  // S370FPDU (sign F only), S370FPD
      bool negative = false;
      if (n < 1 || !packed_digits(b, n, true, v, negative)) return false;
      // The unsigned form accepts the sign half F alone, though packed_digits would take A to F.
      if (code == 24 && (b[n - 1] & 15) != 0xF) return false;
      v = (negative ? -v : v) / pow10(decimals);
      break;
    }
    case 26:
    case 28: {
      // Four bytes of IEEE are a float of their own, whereas four bytes of RB are the upper half
      // of a double.
      if (code == 28 && n <= 4) {
        if (n != 4) return false;
        float f;
        std::memcpy(&f, b, 4);
        v = f;
        break;
      }
      if (n < 1 || n > 8) return false;
      // A shorter field keeps the most significant bytes, the last ones in this machine's order.
      uint8_t le[8] = {};
      std::memcpy(le + (8 - n), b, static_cast<size_t>(n));
      std::memcpy(&v, le, 8);
      break;
    }
    case 27: {
      if (n != 4) return false;
      float f;
      std::memcpy(&f, b, 4);
      v = f;
      break;
    }
    case 29: {
      if (n < 1 || n > 8) return false;
      uint8_t full[8] = {};
      // A short IBM number lacks its lowest bytes, which come last, so the zeros belong at the
      // end.
      std::memcpy(full, b, static_cast<size_t>(n));
      uint32_t w[2] = {0, 0};
      // The two words are built by shifting, highest byte first, so the result does not depend on
      // the byte order of the machine.
      for (int i = 0; i < 4; ++i) w[0] = (w[0] << 8) | full[i], w[1] = (w[1] << 8) | full[4 + i];
      common::ibm_to_double(w, &v);
      break;
    }
    case 32:
    case 33:
    case 34: {
      const int base = code == 32 ? 2 : code == 33 ? 8 : 16;
      std::string digits = trim_white_space(text);
      if (code == 34 && width == 16 && digits.size() == 16) {
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(std::stoul(digits.substr(static_cast<size_t>(2 * i), 2), nullptr, 16));
        std::memcpy(&v, bytes, 8);
        break;
      }
      size_t a = 0;
      while (a < digits.size() && digits[a] == '0') ++a;
      digits = digits.substr(a);
      long double acc = 0;
      // Zeros alone are digits too: after the strip "000" is empty, but a = 3 keeps it a number
      // with value 0. A blank field has a = 0 and leaves `out` unchanged.
      bool any = a > 0;
      for (char c : digits) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const int d = u >= '0' && u <= '9' ? u - '0' : u >= 'A' && u <= 'F' ? u - 'A' + 10 : 99;
        if (d >= base) return false;
        acc = acc * base + d;
        any = true;
      }
      if (!any) return true;  // no digits: the value stays as it was
      v = static_cast<double>(acc) / pow10(decimals);
      break;
    }
    case 35:
    case 36:
    case 37: {  // zoned decimal in ASCII: the last character carries the sign
      if (n < 1 || n > 64) return false;
      std::string z = text;
      if (code == 36) std::replace(z.begin(), z.end(), '@', '0');
      bool negative = false;
      double acc = 0;
      for (int32_t i = 0; i < n; ++i) {
        char c = z[static_cast<size_t>(i)];
        // Only the last character may carry a sign along with its digit. "12C" is 123 and "12L" is
        // -123; "{" and "}" are 0 with plus and minus, and p to y are the negative digits 0 to 9.
        // A plain digit is positive.
        if (i == n - 1) {
          if (c == '{') c = '0';
          else if (c == '}') c = '0', negative = true;
          else if (c >= 'A' && c <= 'I') c = static_cast<char>('1' + (c - 'A'));
          else if (c >= 'J' && c <= 'R') c = static_cast<char>('1' + (c - 'J')), negative = true;
          else if (c >= 'p' && c <= 'y') c = static_cast<char>('0' + (c - 'p')), negative = true;
        }
        // Under code 37 a blank adds no digit, so "1 2" reads as 12; elsewhere it is refused.
        if (c == ' ' && code == 37) continue;
        if (c < '0' || c > '9') return false;
        acc = acc * 10 + (c - '0');
      }
      v = (negative ? -acc : acc) / pow10(decimals);
      break;
    }
    case 38: case 39: case 40: case 41: case 42: {  // zoned decimal in EBCDIC
      int32_t first = 0, last = n;
      bool negative = false;
      // These two codes keep the sign in a byte of its own, the last for 40 and the first for 41,
      // in EBCDIC: 60 is minus and 4E plus. That byte is left out of the digit range, so at least
      // two bytes are needed.
      if (code == 40 || code == 41) {
        if (n < 2) return false;
        const uint8_t sign = code == 40 ? b[n - 1] : b[0];
        if (sign == 0x60) negative = true;
        else if (sign != 0x4E) return false;
        if (code == 40) last = n - 1;
        else first = 1;
      }
      double acc = 0;
      for (int32_t i = first; i < last; ++i) {
        const int zone = b[i] >> 4, digit = b[i] & 15;
        if (digit > 9) return false;
        // Code 38 hides the sign in the upper half of the last byte and 39 in that of the first;
        // other digits need F there. F1 F2 D3 is -123 under code 38.
        const bool sign_byte = (code == 38 && i == last - 1) || (code == 39 && i == first);
        if (sign_byte && code != 42) {
          if (zone == 0xD || zone == 0xB) negative = true;
          else if (zone < 0xA) return false;
        } else if (zone != 0xF) {
          return false;
        }
        acc = acc * 10 + digit;
      }
      v = (negative ? -acc : acc) / pow10(decimals);
      break;
    }
    case 43: case 44: case 45: case 47: case 51: case 52: case 53: case 54: case 55: case 57: {
      std::string t = text;
      char mark = '.';
      if (code == 44) mark = ',';
      if (code == 51 || code == 53 || code == 55) t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ',' || c == '$' || c == '%'; }), t.end());
      // Here the point groups digits and the comma is the decimal mark, so points must go before
      // the number is read: "1.234,5" becomes "1234,5", which is 1234.5.
      if (code == 52 || code == 54) t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '.' || c == '$'; }), t.end()), mark = ',';
      bool percent = false;
      if (code == 57) {
        const size_t p = t.find('%');
        // One percent sign is removed wherever it stands, and the value is divided by 100 after
        // any implied decimals: "25%" gives 0.25.
        if (p != std::string::npos) t.erase(p, 1), percent = true;
      }
      double x = 0;
      if (!read_number_text(t, decimals, mark, x)) {
        // A blank field or a lone point also ends here, as both hold no digits.
        put_double(out, size, missing());
        return true;
      }
      v = percent ? x / 100 : x;
      break;
    }
    case 64: case 71: case 123: case 129: case 102: case 78: case 85: case 99:
    case 86: case 87: case 132: case 134: case 135: case 136: case 140: case 141: {
      const double x = decode_date(code, text);
      // Whatever NaN the date arithmetic produced is replaced by the fixed missing pattern.
      put_double(out, size, std::isnan(x) ? missing() : x);
      return true;
    }
    default: raise(1920, "format & '" + informat_name(code) + "'");
  }
  put_double(out, size, v);
  return true;
}

}  // namespace tabrix::io
