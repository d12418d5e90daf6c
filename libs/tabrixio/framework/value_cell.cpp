/*
 * Converts a single value between its stored bytes, text fields and binary fields. set_type comes
 * first: it sizes the byte buffer and marks the cell missing, and the other methods rely on that
 * size when they copy. Text goes in through parse_text and out through format_text or
 * format_field; raw fields go through take_bytes and give_bytes, which work on
 * least-significant-first copies and reverse them for the other byte order. The state is kept
 * apart from the bytes, so a missing cell may still hold an old value.
 */
#include "libs/tabrixio/framework/value_cell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "libs/common/calendar/calendar_core.h"
#include "libs/common/calendar/date_parse.h"
#include "libs/common/calendar/date_text.h"

namespace tabrix::io {
namespace {

// 9999-12-31 is day 3652058: a date value at or past the next day names no calendar date.
constexpr double kDaysBeyondLastDate = 3652059.0;

// Indexed by storage type, like kClasses below; a new type needs an entry in both and a higher
// bound in the two lookup functions.
constexpr int32_t kSizes[37] = {0,  -1, -1, -2, -1, -1, 1, 1, 1, 2, 2, 4, 4, 8, 8, -1, -1, 19, -1,
                                4,  8,  4,  8,  8,  -1, -1, 4, 6, 4, 6, 8, 8, 16, -1, -1, -2, 256};
constexpr int32_t kClasses[37] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                  2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 5};

// Copying the bytes avoids alignment and aliasing trouble with a byte vector. The vector must
// already hold sizeof v bytes, which set_type provides.
template <typename T>
void store(std::vector<uint8_t>& data, T v) {
  std::memcpy(data.data(), &v, sizeof v);
}

template <typename T>
T load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

int32_t storage_type_size(int32_t type) { return type >= 0 && type <= 36 ? kSizes[type] : 0; }
int32_t storage_type_class(int32_t type) { return type >= 0 && type <= 36 ? kClasses[type] : 0; }

// Any earlier value is lost: the buffer is rebuilt with zeros and the cell becomes missing, even
// when the type stays the same.
void ds_cell::set_type(int32_t type, int32_t width, int32_t decimals, const char* format) {
  spec_.type = type;
  const int32_t size = storage_type_size(type);
  if (size == -1 || size == -2) {
    if (width < 0) width = 256;
    spec_.width = width;
    spec_.decimals = decimals;
    // The extra byte holds the terminating zero, so a width of 10 gives 11 bytes.
    data_.assign(static_cast<size_t>(width) + 1, 0);
  } else if (type == 36 && width > 256) {
    // Type 36 takes a width above 256 as given; a smaller one falls to the last branch and gets
    // 256.
    spec_.width = width;
    spec_.decimals = decimals;
    data_.assign(static_cast<size_t>(width), 0);
  } else {
    spec_.width = size;
    spec_.decimals = decimals;
    data_.assign(static_cast<size_t>(size), 0);
  }
  spec_.set_format(format ? format : "");
  state_ = 1;
}

// Cells that are not text are left untouched. A wider cell is never shrunk, so width is the
// largest length seen since set_type.
void ds_cell::set_text(std::string_view text) {
  if (storage_type_class(spec_.type) != 1) return;
  if (static_cast<int64_t>(text.size()) > spec_.width) {
    // set_type replaces the format held in spec_, so the text is copied out first and not passed
    // from the field being overwritten.
    const std::string format(spec_.format);
    set_type(spec_.type, static_cast<int32_t>(text.size()), spec_.decimals, format.c_str());
  }
  // Type 1 is padded with blanks: "ab" at width 4 is stored as a, b, two blanks and a zero. The
  // fill also covers the last byte, so the terminator has to be written after it.
  std::fill(data_.begin(), data_.end(), static_cast<uint8_t>(spec_.type == 1 ? ' ' : 0));
  std::memcpy(data_.data(), text.data(), text.size());
  data_.back() = 0;
  state_ = 0;
}

// NaN changes the state and leaves the old bytes. The integer casts cut toward zero, 2.9 becoming
// 2, and the caller must pass a value within the range of the type. A type without a case ends up
// missing.
void ds_cell::set_number(double v) {
  if (std::isnan(v)) {
    state_ = 1;
    return;
  }
  state_ = 0;
  switch (spec_.type) {
    case 6: store<uint8_t>(data_, v != 0); break;
    case 7: store<int8_t>(data_, static_cast<int8_t>(v)); break;
    case 8: store<uint8_t>(data_, static_cast<uint8_t>(v)); break;
    case 9: store<int16_t>(data_, static_cast<int16_t>(v)); break;
    case 10: store<uint16_t>(data_, static_cast<uint16_t>(v)); break;
    case 11: store<int32_t>(data_, static_cast<int32_t>(v)); break;
    case 12: store<uint32_t>(data_, static_cast<uint32_t>(v)); break;
    case 13: store<int64_t>(data_, static_cast<int64_t>(v)); break;
    case 19: store<float>(data_, static_cast<float>(v)); break;
    case 20:
    case 30:
    case 31: store<double>(data_, v); break;
    default: state_ = 1; break;
  }
}

bool ds_cell::format_text(std::string& out) const {
  out.clear();
  // States 0 and 3 are the ones that carry a value here; for the rest the text stays empty.
  if (state_ != 0 && state_ != 3) return false;
  const uint8_t* p = data_.data();
  double v = 0;
  // A cell of any kind (36) holds its value as the kind the writer gave it.
  const int32_t type = spec_.type == 36 ? source_spec_.type : spec_.type;
  switch (type) {
    case 1:
    case 2: {
      out.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), data_.size()));
      // Takes off the padding that set_text adds to type 1; type 2 keeps its trailing blanks.
      if (type == 1)
        while (!out.empty() && out.back() == ' ') out.pop_back();
      return true;
    }
    case 6:
    case 8: v = load<uint8_t>(p); break;
    case 7: v = load<int8_t>(p); break;
    case 9: v = load<int16_t>(p); break;
    case 10: v = load<uint16_t>(p); break;
    case 11: v = load<int32_t>(p); break;
    case 12: v = load<uint32_t>(p); break;
    // Written directly because a double is exact only up to 2^53; 9007199254740993 would lose its
    // last digit on the way through v.
    case 13: out = std::to_string(load<int64_t>(p)); return true;
    case 19: v = load<float>(p); break;
    case 20: v = load<double>(p); break;
    case 30:
    case 31: {
      // Type 30 counts days, type 31 seconds, both from 0001-01-01.
      v = load<double>(p);
      if (type == 31) v /= 86400.0;
      // Written as a negated test so that NaN, which fails both comparisons, is refused too.
      if (!(v >= 0 && v < kDaysBeyondLastDate)) return false;
      const double day = std::floor(v);
      int y = 0, m = 0, d = 0;
      cal::date_ymd(static_cast<int>(day), y, m, d);
      char buffer[48];
      // Rounding to whole seconds absorbs the error of the day fraction: 730120.5 leaves 0.5,
      // which is 43200 seconds or 12:00:00. Midnight gives 0 and prints the date alone.
      const int64_t seconds = std::llround((v - day) * 86400.0);
      if (seconds > 0 && seconds < 86400)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d,
                      static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60));
      else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
      out = buffer;
      return true;
    }
    default: return false;
  }
  if (std::isnan(v)) return false;
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.assign(buffer, r.ptr);
  return true;
}

namespace {

bool is_signed_type(int32_t t) { return t == 7 || t == 9 || t == 11 || t == 13 || t == 26 || t == 28; }
// Types 26 and 28 belong to the date and time class but travel as signed integers in binary
// fields.
bool is_integer_type(int32_t t) { return (t >= 7 && t <= 14) || t == 26 || t == 28; }

}  // namespace

// Text cells take the whole input, while integers and floating-point numbers stop at the first
// character that does not belong, so the returned count tells the caller where the field ended.
// Types without a reader here return 0.
int32_t ds_cell::parse_text(std::string_view text, uint32_t options, const std::vector<std::string>& date_formats) {
  state_ = 0;
  const int32_t t = spec_.type;
  if (t == 1 || t == 2) {
    set_text(text);
    return static_cast<int32_t>(text.size());
  }
  // Types 26 and 28 are integers for the byte conversions alone; as text they fall through to the
  // final return.
  if (is_integer_type(t) && t != 26 && t != 28) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t digits_start = i;
    unsigned __int128 v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      v = v * 10 + static_cast<unsigned>(text[i++] - '0');
      // Leaving as soon as the value passes 2^64 keeps a long run of digits from overflowing the
      // 128-bit total.
      if (v > (static_cast<unsigned __int128>(1) << 64)) return -1;
    }
    // A lone sign or an empty text has no digits and is no number.
    if (i == digits_start) return -1;
    const int32_t size = storage_type_size(t);
    const bool is_signed = is_signed_type(t);
    const __int128 value = negative ? -static_cast<__int128>(v) : static_cast<__int128>(v);
    const int bits = size * 8;
    // For one signed byte bits is 8, giving -128 to 127; unsigned it is 0 to 255, so "-1" fails
    // there.
    const __int128 lo = is_signed ? -(static_cast<__int128>(1) << (bits - 1)) : 0;
    const __int128 hi = is_signed ? (static_cast<__int128>(1) << (bits - 1)) - 1 : (static_cast<__int128>(1) << bits) - 1;
    if (value < lo || value > hi) return -1;  // never keep only the low bytes of a larger number
    const uint64_t raw = static_cast<uint64_t>(value);
    std::memcpy(data_.data(), &raw, static_cast<size_t>(size));
    return static_cast<int32_t>(i);
  }
  if (t == 20 || t == 19) {
    std::string s(text);
    if (options & 0x100000)
      for (char& c : s)
        if (c == ',') c = '.';
    size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    // from_chars takes a minus sign but no plus sign, so the plus is skipped by hand.
    if (a < s.size() && s[a] == '+') ++a;
    double v = 0;
    const auto r = std::from_chars(s.data() + a, s.data() + s.size(), v);
    if (r.ec != std::errc()) return -1;
    // A text such as "nan" parses as NaN, and set_number turns it into the missing value.
    set_number(v);
    // Measured from the start of the text, so skipped blanks and the plus sign count: " +2.5;"
    // gives 5.
    return static_cast<int32_t>(r.ptr - s.data());
  }
  if (t == 30 || t == 31) {
    cal::CalDate date = cal::kMissingDate;
    int32_t used = static_cast<int32_t>(text.size());
    const int32_t d = spec_.decimals;
    if (d > 0 && static_cast<size_t>(d) <= date_formats.size()) {
      int u = 0;
      if (cal::scan_date(date, date_formats[static_cast<size_t>(d - 1)].c_str(), text.data(), static_cast<int>(text.size()), &u,
                         nullptr, 0) != cal::DateTextStatus::kOk)
        return -1;
      used = u;
    } else {
      cal::FreeDateResult r;
      if (!cal::parse_free_date(r, text.data(), static_cast<int>(text.size()), false, true, nullptr, 0, 0)) return -1;
      date = r.date;
    }
    // A negative day is stored as missing but is still a successful read, so the count is returned
    // and not -1.
    if (date.day < 0) {
      state_ = 1;
      return used;
    }
    // A negative ms means no time of day and counts as midnight. Noon is 43200000 ms: half a day
    // for type 30, 43200 seconds for type 31.
    double v = date.day + std::max(date.ms, 0) / 86400000.0;
    if (t == 31) v = date.day * 86400.0 + std::max(date.ms, 0) / 1000.0;
    std::memcpy(data_.data(), &v, 8);
    return used;
  }
  return 0;
}

// The field is checked before anything is stored, so a false result leaves the old value and state
// in place.
bool ds_cell::take_bytes(const uint8_t* bytes, int32_t length, int32_t byte_order) {
  const int32_t t = spec_.type;
  const bool lsb_first = byte_order == 1;
  if (is_integer_type(t)) {
    const int32_t w = storage_type_size(t);
    std::vector<uint8_t> le(bytes, bytes + length);
    if (!lsb_first) std::reverse(le.begin(), le.end());
    // The byte that extends the number: 0xFF for a negative signed value, otherwise 0. It is
    // compared with the bytes a narrower cell drops and fills up a wider one, so a single byte
    // 0x80 becomes FF80, still -128, in type 9.
    const uint8_t fill = (is_signed_type(t) && length > 0 && (le.back() & 0x80)) ? 0xFF : 0x00;
    for (int32_t i = w; i < length; ++i)
      if (le[static_cast<size_t>(i)] != fill) return false;
    le.resize(static_cast<size_t>(w), fill);
    std::memcpy(data_.data(), le.data(), static_cast<size_t>(w));
    state_ = 0;
    return true;
  }
  if (t == 19 || t == 20 || t == 30 || t == 31) {
    const int32_t w = t == 19 ? 4 : 8;
    // There is no conversion between 4-byte and 8-byte floating point; the length must match
    // exactly.
    if (length != w) return false;
    std::vector<uint8_t> le(bytes, bytes + length);
    if (!lsb_first) std::reverse(le.begin(), le.end());
    std::memcpy(data_.data(), le.data(), static_cast<size_t>(w));
    state_ = 0;
    return true;
  }
  if (t == 33) {
    std::fill(data_.begin(), data_.end(), 0);
    std::memcpy(data_.data(), bytes, static_cast<size_t>(std::min(length, spec_.width)));
    state_ = 0;
    return true;
  }
  if (storage_type_class(t) == 1) {
    const int32_t w = spec_.width;
    for (int32_t i = w; i < length; ++i)
      if (bytes[i] != 0 && bytes[i] != ' ') return false;
    // With the buffer zeroed and at most w bytes copied, the last byte remains the terminator and
    // nothing of a longer earlier text shows through.
    std::fill(data_.begin(), data_.end(), 0);
    std::memcpy(data_.data(), bytes, static_cast<size_t>(std::min(length, w)));
    state_ = 0;
    return true;
  }
  return false;
}

// The state is not consulted, so a missing cell writes whatever bytes it holds; callers that need
// a special mark for missing must ask state() first.
bool ds_cell::give_bytes(uint8_t* out, int32_t length, int32_t byte_order) const {
  const int32_t t = spec_.type;
  const bool lsb_first = byte_order == 1;
  if (is_integer_type(t) || t == 19 || t == 20 || t == 30 || t == 31) {
    const int32_t w = storage_type_size(t);
    std::vector<uint8_t> le(data_.begin(), data_.begin() + w);
    const bool is_float = !is_integer_type(t);
    if (is_float && length != w) return false;
    // Works as in take_bytes with the roles swapped: 0x0102 from a two-byte cell into four bytes,
    // most significant first, gives 00 00 01 02.
    const uint8_t fill = (is_signed_type(t) && (le.back() & 0x80)) ? 0xFF : 0x00;
    for (int32_t i = length; i < w; ++i)
      if (le[static_cast<size_t>(i)] != fill) return false;
    le.resize(static_cast<size_t>(length), fill);
    if (!lsb_first) std::reverse(le.begin(), le.end());
    std::memcpy(out, le.data(), static_cast<size_t>(length));
    return true;
  }
  if (storage_type_class(t) == 1 || t == 33) {
    const size_t n = std::min(static_cast<size_t>(length), data_.size());
    std::memcpy(out, data_.data(), n);
    if (n < static_cast<size_t>(length)) std::memset(out + n, t == 1 ? ' ' : 0, static_cast<size_t>(length) - n);
    // Text beyond the field may be dropped as long as it is blank up to its terminator. The field
    // has already been written when this returns false.
    for (size_t i = static_cast<size_t>(length); i < data_.size() && data_[i]; ++i)
      if (data_[i] != ' ') return false;
    return true;
  }
  return false;
}

std::string ds_cell::format_field(int32_t width) const {
  std::string text;
  // format_text must come first in the condition: it also fills the text used below for the types
  // that skip the fixed-point branch. When it fails the text is empty and the result is all
  // blanks.
  if (format_text(text) && storage_type_class(spec_.type) == 2 && spec_.decimals > 0 && (spec_.type == 20 || spec_.type == 19)) {
    double v;
    if (spec_.type == 20) std::memcpy(&v, data_.data(), 8);
    else {
      float f;
      std::memcpy(&f, data_.data(), 4);
      v = f;
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::min(spec_.decimals, 99), v);
    text = buffer;
  }
  // Longer text is not cut, so the width is a minimum.
  if (static_cast<int32_t>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

// Without attributes the block of the previous value stays. Otherwise the block is a 4-byte count
// followed by the records; the first pass adds up their sizes and the second writes them, so
// record_size and write_record must agree.
void ds_cell::take_attributes(const value_spec& caller) {
  const int n = caller.attributes.count();
  if (n == 0) return;
  size_t total = 4;
  for (int i = 0; i < n; ++i) total += static_cast<size_t>(common::ds_ext_cell_attr::record_size(*caller.attributes.at(i)));
  attribute_block_.assign(total, 0);
  const int32_t count = n;
  std::memcpy(attribute_block_.data(), &count, 4);
  uint8_t* cursor = attribute_block_.data() + 4;
  for (int i = 0; i < n; ++i) cursor += caller.attributes.at(i)->write_record(cursor);
}

}  // namespace tabrix::io
