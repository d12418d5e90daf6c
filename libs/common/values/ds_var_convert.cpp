/*
 * Converts one value from a typed field to another and reports a status for the value and a
 * separate result code for the conversion. ds_var_convert compares the classes of the two types:
 * text is copied directly, while numbers and dates pass through a double or a CalDate, so a type
 * needs a reader and a writer rather than code for each pairing. Identical numeric types and the
 * fixed-layout date types are copied as bytes instead. write_special runs last and overwrites the
 * field with a missing or limit value if the status asks for one.
 */
#include "libs/common/values/ds_var_convert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "libs/common/calendar/date_repr.h"
#include "libs/common/calendar/date_text.h"
#include "libs/common/encodings/foreign_floats.h"
#include "libs/common/mpint/mpint.h"
#include "libs/common/mpint/odbc_numeric.h"
#include "libs/common/numfmt/num_format.h"
#include "libs/common/text/work_string_conv.h"

namespace tabrix::common {
namespace {

// Multi-word decimal integers of up to 80 digits.
constexpr int kMaxDecimalWords = 9;
// The numeric reader and writer take a count of 0 as a width they cannot convert and report result
// 2.
int decimal_words(int32_t type, int32_t digits) {
  return type == 15 ? mpint_words_for_signed_digits(digits) : mpint_words_for_digits(digits);
}

// Kept as bits rather than as a double so that exactly this NaN pattern reaches the field.
constexpr uint64_t kNaBits = 0xFFF8000000000000ull;

// Goes through memcpy because a field may start at any address; reading it through a cast pointer
// would break the alignment and aliasing rules.
template <typename T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// IBM doubles are kept as on the mainframe: big-endian, sign and exponent first.
void store_ibm(void* p, double v) {
  uint32_t w[2];
  double_to_ibm(v, w);
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) {
    // Shifting from the top byte down fixes the order in the field whatever the byte order of the
    // host. load_ibm rebuilds the words the same way.
    b[i] = static_cast<uint8_t>(w[0] >> (24 - 8 * i));
    b[4 + i] = static_cast<uint8_t>(w[1] >> (24 - 8 * i));
  }
}

double load_ibm(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  uint32_t w[2] = {0, 0};
  for (int i = 0; i < 4; ++i) {
    w[0] = (w[0] << 8) | b[i];
    w[1] = (w[1] << 8) | b[4 + i];
  }
  double v;
  ibm_to_double(w, &v);
  return v;
}

int32_t type_class(int32_t type) { return type_code_class(type); }

// Statuses 1 to 4 and 9 write the missing value, 5 the upper limit and 6 the lower one; other
// statuses leave the field alone. A type without a case, such as 13 to 18, keeps the bytes it has,
// so callers must go by the status and not by the contents.
void write_special(const ds_var_type& t, void* out, int32_t status) {
  const bool missing = status == 1 || status == 2 || status == 3 || status == 4 || status == 9;
  const int32_t w = t.width;
  if (missing) {
    switch (t.type) {
      case 1:
      case 24:
        if (w > 0) std::memset(out, ' ', static_cast<size_t>(w));
        break;
      case 2:
      case 3:
        if (w > 0) static_cast<char*>(out)[0] = '\0';
        break;
      // These types get one byte whatever the width says, so the field must have room for it.
      case 4:
      case 5:
      case 6:
      case 25: static_cast<char*>(out)[0] = '\0'; break;
      case 7: store<uint8_t>(out, 0x80); break;
      case 8: store<uint8_t>(out, 0x7F); break;
      // Some missing values are also limits: 0x8000 is the lowest value of type 9 too, and 0xFFFF
      // the highest of type 10. Only the status tells them apart.
      case 9: store<uint16_t>(out, 0x8000); break;
      case 10: store<uint16_t>(out, 0xFFFF); break;
      case 11: store<uint32_t>(out, 0x80000000u); break;
      case 12:
      case 26:
      case 28: store<uint32_t>(out, 0xFFFFFFFFu); break;
      case 19: store<uint32_t>(out, 0xFFC00000u); break;
      case 20:
      case 30:
      case 31: store<uint64_t>(out, kNaBits); break;
      case 23: store_ibm(out, load<double>(&kNaBits)); break;
      default: break;
    }
  } else if (status == 5) {
    switch (t.type) {
      case 7: store<int8_t>(out, 127); break;
      case 8: store<uint8_t>(out, 255); break;
      case 9: store<uint16_t>(out, 0x7FFF); break;
      case 10: store<uint16_t>(out, 0xFFFF); break;
      case 11: store<uint32_t>(out, 0x7FFFFFFFu); break;
      case 12: store<uint32_t>(out, 0xFFFFFFFFu); break;
      case 19: store<uint32_t>(out, 0x7F7FFFFFu); break;
      case 20: store<double>(out, DBL_MAX); break;
      case 23: store_ibm(out, HUGE_VAL); break;
      default: break;
    }
  } else if (status == 6) {
    switch (t.type) {
      case 7: store<int8_t>(out, -128); break;
      case 8: store<uint8_t>(out, 0); break;
      case 9: store<uint16_t>(out, 0x8000); break;
      case 10: store<uint16_t>(out, 0); break;
      case 11: store<uint32_t>(out, 0x80000000u); break;
      case 12: store<uint32_t>(out, 0); break;
      case 19: store<uint32_t>(out, 0xFF7FFFFFu); break;
      case 20: store<uint64_t>(out, 0xFFEFFFFFFFFFFFFFull); break;
      case 23: store_ibm(out, -HUGE_VAL); break;
      default: break;
    }
  }
}

// A text that fills its field may have no NUL, so the width bounds the search. A width of zero or
// less counts as empty text.
size_t terminated_length(const void* p, int32_t width) {
  return width > 0 ? strnlen(static_cast<const char*>(p), static_cast<size_t>(width)) : 0;
}

// Copies text between blank-padded fields (type 1) and NUL-terminated ones (types 2 and 3). Cut
// text is reported as result 7 with the status unchanged, so write_special leaves the shortened
// text in place.
int32_t convert_text(int32_t st, const ds_var_type& s, const void* in, int32_t dt, const ds_var_type& d, void* out,
                     int32_t* status) {
  const auto* src = static_cast<const char*>(in);
  auto* dst = static_cast<char*>(out);
  const size_t dw = d.width > 0 ? static_cast<size_t>(d.width) : 0;
  size_t n;
  if (st == 1) {
    n = s.width > 0 ? static_cast<size_t>(s.width) : 0;
    // Trailing blanks are dropped unless the target is a type 1 field with room for them, which
    // would pad with blanks anyway. "ab" padded to 5 thus fits a field of 3 without counting as
    // cut.
    if (dt != 1 || n > dw)
      while (n > 0 && src[n - 1] == ' ') --n;
  } else {
    n = terminated_length(src, s.width);
  }
  int32_t result = 0;
  if (dt == 1) {
    // n must be capped before the memset below, since dw - n is unsigned and would wrap around.
    if (n > dw) n = dw, result = 7;
    std::memcpy(dst, src, n);
    std::memset(dst + n, ' ', dw - n);
  } else if (dt == 2 || dt == 3) {
    // Text from type 1 may fill the field to its last byte, in which case no NUL is written.
    if (st == 1) {
      if (n > dw) n = dw, result = 7;
    } else if (d.width < s.width && n >= dw) {  // a narrower field keeps width - 1 and the NUL
      n = dw > 0 ? dw - 1 : 0;
      result = 7;
    }
    std::memcpy(dst, src, n);
    if (n < dw) dst[n] = '\0';
  } else {
    *status = 1;
    return 2;
  }
  return result;
}

// Reads a numeric field as a double. On false, status and result are filled in and v must not be
// used; on true, both are left as they were.
bool source_double(int32_t st, const ds_var_type& s, const void* in, double* v, int32_t* status, int32_t* result) {
  switch (st) {
    case 4:
    case 5: {
      NumFormatSpec spec;
      if (!numfmt_parse_type(s.format, &spec, 0)) {
        *status = 1, *result = 3;
        return false;
      }
      // Type 5 without a width is searched for its NUL over up to 1 << 20 bytes, so such text has
      // to be terminated. Type 4 is read over its full width.
      const size_t n = st == 5 ? terminated_length(in, s.width > 0 ? s.width : 1 << 20)
                               : static_cast<size_t>(std::max(s.width, 0));
      int failed = 0;
      const int r = num_scan(spec, static_cast<const char*>(in), static_cast<int>(n), nullptr, v, &failed);
      // Result 3 stands for a conversion that cannot be used, as with a bad format above, and 4
      // for text that yields no number.
      if (r == kScanNoNumber || r == kScanBadConversion || failed) {
        *status = 1, *result = r == kScanBadConversion ? 3 : 4;
        return false;
      }
      return true;
    }
    case 6: *v = load<uint8_t>(in) != 0 ? 1.0 : 0.0; return true;
    case 7: *v = load<int8_t>(in); return true;
    case 8: *v = load<uint8_t>(in); return true;
    case 9: *v = load<int16_t>(in); return true;
    case 10: *v = load<uint16_t>(in); return true;
    case 11: *v = load<int32_t>(in); return true;
    case 12: *v = load<uint32_t>(in); return true;
    case 13: *v = static_cast<double>(load<int64_t>(in)); return true;
    case 14: *v = static_cast<double>(load<uint64_t>(in)); return true;
    case 19: {
      const float f = load<float>(in);
      work_array_double_from_float(v, &f, 1);
      return true;
    }
    case 20: *v = load<double>(in); return true;
    case 21: {
      float f;
      mbf_single_to_ieee(static_cast<const uint8_t*>(in), &f);
      *v = f;
      return true;
    }
    case 22: mbf_double_to_ieee(static_cast<const uint8_t*>(in), v); return true;
    case 23: *v = load_ibm(in); return true;
    case 15:
    case 16: {
      const int n = decimal_words(st, s.width);
      if (n == 0) {
        *status = 1, *result = 2;
        return false;
      }
      // decimal_words must not give more than kMaxDecimalWords, the size of this buffer.
      uint32_t words[kMaxDecimalWords];
      std::memcpy(words, in, static_cast<size_t>(n) * 4);
      if (st == 15) mpint_to_signed_double(words, n, v, s.decimals);
      else mpint_to_double(words, n, v, s.decimals);
      return true;
    }
    case 17: {
      OdbcNumeric numeric;
      std::memcpy(&numeric, in, sizeof numeric);
      *v = odbc_numeric_to_double(numeric);
      return true;
    }
    default: *status = 1, *result = 2; return false;  // 18: no conversion defined
  }
}

// Stores v without its fraction if it lies in [lo, hi_exclusive): 3.7 into type 7 stores 3 with
// result 8. Outside that range nothing is stored here; 300 into type 8 gives status 5, and
// write_special then writes 255.
template <typename T>
int32_t store_integer(double v, double lo, double hi_exclusive, void* out, int32_t* status) {
  // NaN has to be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) {
    *status = 1;
    return 8;
  }
  if (v < lo) {
    *status = 6;
    return 5;
  }
  // The upper bound is exclusive because 2^63 and 2^64 are exact doubles, whereas the largest
  // 64-bit integers just below them are not.
  if (v >= hi_exclusive) {
    *status = 5;
    return 5;
  }
  const double t = std::trunc(v);
  store<T>(out, static_cast<T>(t));
  return t != v ? 8 : 0;
}

int32_t destination_double(double v, int32_t dt, const ds_var_type& d, void* out, int32_t* status) {
  switch (dt) {
    case 4:
    case 5: {
      NumFormatSpec spec;
      if (!numfmt_parse_type(d.format, &spec, 0)) {
        *status = 1;
        return 3;
      }
      const int width = std::max(d.width, 1);
      // The buffer has one byte more than the field. Type 4 lets num_format use it, since that
      // field holds no terminator; type 5 is limited to the width itself.
      std::string text(static_cast<size_t>(width) + 1, '\0');
      int fmt_status = 0, length = 0;
      const int r = num_format(v, spec, text.data(), width + (dt == 5 ? 0 : 1), &fmt_status, &length, 0);
      // Of these, 9 makes write_special empty the text, while 7 and 8 leave it as formatted.
      if (fmt_status >= 7 && fmt_status <= 9) *status = fmt_status;
      auto* dst = static_cast<char*>(out);
      if (dt == 5) {
        std::memcpy(dst, text.data(), static_cast<size_t>(std::min(length, width - 1)));
        dst[std::min(length, width - 1)] = '\0';
      } else {
        const int n = std::min(length, width);
        const int pad = width - n;
        // Left for '<', centred for '=', otherwise right. Centring 5 characters in a width of 8
        // puts 1 blank before them and 2 after.
        const int left = spec.align == '<' ? 0 : spec.align == '=' ? pad / 2 : pad;
        std::memset(dst, ' ', static_cast<size_t>(width));
        std::memcpy(dst + left, text.data(), static_cast<size_t>(n));
      }
      return r;
    }
    // The bound is the next double above 1, so 1 itself is accepted and anything larger overflows;
    // 0.5 stores 0 with result 8.
    case 6: return store_integer<uint8_t>(v, 0, std::nextafter(1.0, 2.0), out, status);
    case 7: return store_integer<int8_t>(v, -128, 128, out, status);
    case 8: return store_integer<uint8_t>(v, 0, 256, out, status);
    case 9: return store_integer<int16_t>(v, -32768, 32768, out, status);
    case 10: return store_integer<uint16_t>(v, 0, 65536, out, status);
    case 11: return store_integer<int32_t>(v, -2147483648.0, 2147483648.0, out, status);
    case 12: return store_integer<uint32_t>(v, 0, 4294967296.0, out, status);
    case 13: return store_integer<int64_t>(v, -9223372036854775808.0, 9223372036854775808.0, out, status);
    case 14: return store_integer<uint64_t>(v, 0, 18446744073709551616.0, out, status);
    case 19:
    case 21: {
      // Infinities fail these limits and get status 5 or 6, whereas NaN passes both comparisons
      // and is stored as a float NaN.
      if (v < -FLT_MAX) {
        *status = 6;
        return 5;
      }
      if (v > FLT_MAX) {
        *status = 5;
        return 5;
      }
      if (dt == 19) store<float>(out, static_cast<float>(v));
      // Result 6 marks a value too small for a normal float, such as 1e-40; the status stays 0, so
      // the stored value is kept.
      return v != 0 && std::fabs(v) < FLT_MIN ? 6 : 0;
    }
    case 15:
    case 16: {
      const int n = decimal_words(dt, d.width);
      if (n == 0) {
        *status = 1;
        return 2;
      }
      if (std::isnan(v)) {
        *status = 1;
        return 8;
      }
      uint32_t words[kMaxDecimalWords];
      const bool ok = dt == 15 ? mpint_from_signed_double(words, n, v, d.decimals) : mpint_from_double(words, n, v, d.decimals);
      // Copied even if the conversion failed, because write_special has no case for types 15 and
      // 16 and would leave the old bytes there.
      std::memcpy(out, words, static_cast<size_t>(n) * 4);
      // A value the field cannot hold is reported, not stored silently as its saturation.
      if (!ok) {
        *status = v < 0 ? 6 : 5;
        return 5;
      }
      return 0;
    }
    case 17: {
      OdbcNumeric numeric;
      // A width outside 1 to 38 falls back to 38 digits. Precision and scale are set before the
      // call so that the number can be converted to them.
      numeric.precision = static_cast<uint8_t>(d.width > 0 && d.width <= 38 ? d.width : 38);
      numeric.scale = static_cast<int8_t>(std::clamp(d.decimals, 0, 38));
      odbc_numeric_from_double(numeric, v);
      std::memcpy(out, &numeric, sizeof numeric);
      return 0;
    }
    case 20: store<double>(out, v); return 0;
    case 22: return 0;
    case 23: store_ibm(out, v); return 0;
    default: *status = 1; return 2;
  }
}

constexpr cal::ReprPolicy kPolicy{};

// Reads a date field into a day and a millisecond count. d is meaningful only when the result is
// true.
bool source_date(int32_t st, const ds_var_type& s, const void* in, cal::CalDate* d) {
  cal::CalDate c;
  bool ok = false;
  switch (st) {
    case 26: ok = cal::set_component(c, 0, load<int32_t>(in), 0, 0, false, kPolicy); break;
    case 27: {
      const auto* p = static_cast<const int16_t*>(in);
      ok = cal::set_component(c, 11, load<int16_t>(p), load<int16_t>(p + 1), load<int16_t>(p + 2), false, kPolicy);
      break;
    }
    case 28: ok = cal::date_from_number(c, 30, load<uint32_t>(in), 0, 0, kPolicy); break;
    case 29: {
      const auto* p = static_cast<const int16_t*>(in);
      // A time alone names no day, so day 0 is set for the test at the end to accept it.
      c.day = 0;
      ok = cal::set_component(c, 36, load<int16_t>(p), load<int16_t>(p + 1), load<int16_t>(p + 2), false, kPolicy);
      break;
    }
    case 30: ok = cal::date_from_number(c, 0, load<double>(in), 0, 0, kPolicy); break;
    case 31: ok = cal::date_from_number(c, 30, load<double>(in), 0, 0, kPolicy); break;
    case 32: {
      const auto* p = static_cast<const uint8_t*>(in);
      // The layout is six 16-bit parts followed at byte 12 by a 32-bit fraction, 16 bytes in all.
      const int16_t y = load<int16_t>(p), mo = load<int16_t>(p + 2), da = load<int16_t>(p + 4);
      const int16_t h = load<int16_t>(p + 6), mi = load<int16_t>(p + 8), se = load<int16_t>(p + 10);
      const uint32_t fraction = load<uint32_t>(p + 12);
      ok = cal::set_component(c, 11, y, mo, da, false, kPolicy);
      if (ok && (h || mi || se)) ok = cal::set_component(c, 36, h, mi, se, false, kPolicy);
      // The fraction counts nanoseconds and is cut to milliseconds: 123456789 becomes 123.
      if (ok && fraction) ok = cal::set_component(c, 40, static_cast<int>(fraction / 1000000), 0, 0, false, kPolicy);
      break;
    }
    case 24:
    case 25: {
      const size_t n = st == 25 ? terminated_length(in, s.width > 0 ? s.width : 1 << 20)
                                : static_cast<size_t>(std::max(s.width, 0));
      ok = cal::scan_date(c, s.format, static_cast<const char*>(in), static_cast<int>(n), nullptr, nullptr,
                          cal::kDefaultPivot) == cal::DateTextStatus::kOk;
      break;
    }
    default: return false;
  }
  *d = c;
  // A negative day is refused even if the calendar call succeeded.
  return ok && c.day >= 0;
}

bool destination_date(const cal::CalDate& c, int32_t dt, const ds_var_type& d, void* out) {
  int a = 0, b = 0, e = 0;
  switch (dt) {
    case 26:
      if (!cal::date_to_number(c.day, c.ms, 0, &a, nullptr, nullptr)) return false;
      store<int32_t>(out, a);
      return true;
    case 27:
    case 29: {
      if (!cal::date_to_number(c.day, c.ms, dt == 27 ? 11 : 36, &a, &b, &e)) return false;
      auto* p = static_cast<uint8_t*>(out);
      store<int16_t>(p, static_cast<int16_t>(a));
      store<int16_t>(p + 2, static_cast<int16_t>(b));
      store<int16_t>(p + 4, static_cast<int16_t>(e));
      return true;
    }
    case 28:
      if (!cal::date_to_number(c.day, c.ms, 35, &a, nullptr, nullptr)) return false;
      store<int32_t>(out, a);
      return true;
    case 30: store<double>(out, cal::date_to_double(c.day, c.ms, 0)); return true;
    case 31: store<double>(out, cal::date_to_double(c.day, c.ms, 30)); return true;
    case 32: {
      int y, mo, da, h, mi, se, msec;
      // Date, time and milliseconds are all fetched before the first store, so a failure leaves
      // the field untouched.
      if (!cal::date_to_number(c.day, c.ms, 11, &y, &mo, &da) || !cal::date_to_number(c.day, c.ms, 36, &h, &mi, &se) ||
          !cal::date_to_number(c.day, c.ms, 40, &msec, nullptr, nullptr))
        return false;
      auto* p = static_cast<uint8_t*>(out);
      const int16_t parts[6] = {static_cast<int16_t>(y), static_cast<int16_t>(mo), static_cast<int16_t>(da),
                                static_cast<int16_t>(h), static_cast<int16_t>(mi), static_cast<int16_t>(se)};
      std::memcpy(p, parts, 12);
      // Milliseconds go back to nanoseconds: 123 is stored as 123000000.
      store<uint32_t>(p + 12, static_cast<uint32_t>(msec) * 1000000u);
      return true;
    }
    case 24:
    case 25: {
      const int width = std::max(d.width, 1);
      // Formatting goes to a scratch text with one spare byte, so the terminator does not take a
      // column from a type 24 field and a failed format writes nothing to the target.
      std::string text(static_cast<size_t>(width) + 1, '\0');
      int used = 0;
      if (cal::format_date(c.day, c.ms, d.format, text.data(), width + 1, &used, nullptr, false) !=
          cal::DateTextStatus::kOk)
        return false;
      auto* dst = static_cast<char*>(out);
      if (dt == 24) {
        std::memset(dst, ' ', static_cast<size_t>(width));
        std::memcpy(dst, text.data(), static_cast<size_t>(std::min(used, width)));
      } else {
        // Type 25 gives up its last byte to the NUL, so text as long as the width loses its last
        // character.
        const int n = std::min(used, width - 1);
        std::memcpy(dst, text.data(), static_cast<size_t>(n));
        dst[n] = '\0';
      }
      return true;
    }
    default: return false;
  }
}

size_t numeric_size(int32_t type, int32_t width) {
  switch (type) {
    case 6: case 7: case 8: return 1;
    case 9: case 10: return 2;
    case 11: case 12: case 19: case 21: return 4;
    case 13: case 14: case 20: case 22: case 23: return 8;
    case 15: case 16: return static_cast<size_t>(decimal_words(type, width)) * 4;
    case 17: return sizeof(OdbcNumeric);
    case 4: case 5: return width > 0 ? static_cast<size_t>(width) : 0;
    default: return 0;
  }
}

}  // namespace

// Converts one value and returns the result code, 0 for none. Callers need the status too: a date
// that cannot be converted, for one, sets status 1 and leaves the result at 0.
int32_t ds_var_convert(const ds_var_type& source, const void* source_bytes, int32_t incoming_status,
                       const ds_var_type& destination, void* destination_bytes, int32_t* out_status) {
  int32_t status = incoming_status;
  int32_t result = 0;
  // Works on a copy because a source with kAttrType imposes its own type; width, format and
  // decimals still come from the destination.
  ds_var_type target = destination;
  if (source.attributes.find(kAttrType)) target.type = source.type;
  const int32_t st = source.type, dt = target.type;
  // An incoming status other than 0 skips the conversion: the source bytes are not read, and the
  // status is passed on with result 0.
  if (status == 0) {
    const int32_t sc = type_class(st), dc = type_class(dt);
    if (sc != dc) {
      status = 1, result = 2;
    } else if (sc == 1) {
      result = convert_text(st, source, source_bytes, dt, target, destination_bytes, &status);
    } else if (sc == 2) {
      if (st == dt) {
        // The smaller width bounds the copy, so for types 4 and 5 neither field is overrun.
        std::memcpy(destination_bytes, source_bytes, numeric_size(st, std::min(source.width, target.width)));
      } else {
        double v = 0;
        if (source_double(st, source, source_bytes, &v, &status, &result))
          result = destination_double(v, dt, target, destination_bytes, &status);
      }
    } else if (sc == 3) {
      // Only types whose bytes do not depend on a format or width are copied. Types 24 and 25 go
      // through CalDate even when equal, as each side has its own format.
      if (st == dt && (st == 27 || st == 29 || st == 30 || st == 31 || st == 32)) {
        std::memcpy(destination_bytes, source_bytes, st == 32 ? 16 : st >= 30 ? 8 : 6);
      } else {
        cal::CalDate c;
        if (!source_date(st, source, source_bytes, &c) || !destination_date(c, dt, target, destination_bytes))
          status = 1;
      }
    } else if (sc == 4 && st == 33 && dt == 33) {
      // Type 33 is handled as blank-padded text by relabelling copies; target keeps its type, for
      // which write_special writes nothing.
      ds_var_type as_text_s = source, as_text_d = target;
      as_text_s.type = as_text_d.type = 1;
      result = convert_text(1, as_text_s, source_bytes, 1, as_text_d, destination_bytes, &status);
    } else if (sc == 0) {
      // Two types of class 0 pass the comparison of classes above, so they are refused here.
      status = 1, result = 2;
    }
  }
  // Has to come after the conversion, whose output it replaces, and has to use target, whose type
  // may differ from that of destination. With status 0 it does nothing.
  write_special(target, destination_bytes, status);
  if (out_status) *out_status = status;
  return result;
}

}  // namespace tabrix::common
