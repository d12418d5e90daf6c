/*
 * Converts work strings to and from numbers, hashes them, and moves them through streams. The
 * integer formatters print into a stack buffer and pass the digits to one padding helper, while
 * parsing goes through the shared scanners and turns a rejected text into 0. Counted transfer
 * stores a 32-bit length before the bytes, and line transfer ends the bytes with a line break
 * instead, so a reader must use the form the writer used.
 */
#include "libs/common/text/work_string_conv.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/common/errors/db_exception.h"
#include "libs/common/hash/hash.h"
#include "libs/common/numfmt/num_format.h"

namespace tabrix::common {
namespace {

// Width counts bytes and is a minimum: longer digits are never cut, and a zero or negative width
// adds nothing.
work_string padded(std::string digits, int32_t width) {
  if (static_cast<int32_t>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
  return work_string(std::string_view(digits));
}

// Eleven digits and a sign fit the callers' 32-byte buffers. With 0 digits, printf writes the
// value 0 as no characters at all, leaving only the padding.
int32_t clamp_digits(int32_t digits) { return digits < 0 ? 0 : digits > 11 ? 11 : digits; }

}  // namespace

uint32_t work_string_hash(const work_string& text, uint32_t seed) {
  return hash_bytes(text.data(), static_cast<size_t>(text.count()), seed);
}

work_string work_string_format_int(int32_t value, int32_t digits, int32_t width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*d", clamp_digits(digits), value);
  return padded(buf, width);
}

work_string work_string_format_uint(uint32_t value, int32_t digits, int32_t width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*u", clamp_digits(digits), value);
  return padded(buf, width);
}

work_string work_string_format_int64(int64_t value, int32_t width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRId64, value);
  return padded(buf, width);
}

work_string work_string_format_double(double value, int32_t precision) {
  char buf[24];
  const int n = num_format_length(buf, sizeof buf, value, 'g', 0, precision, 0, 0);
  return work_string(buf, static_cast<size_t>(n > 0 ? n : 0));
}

int32_t work_string_to_int(const work_string& text) {
  int v = 0;
  // The scan must take in the whole text, so an empty text or one with a tail gives 0, which a
  // caller can't tell from a parsed "0".
  const int n = scan_int(&v, text.data(), static_cast<int>(text.length()), 10, 0);
  return n == static_cast<int>(text.length()) && n > 0 ? v : 0;
}

uint32_t work_string_to_uint_radix(const work_string& text, int32_t radix) {
  unsigned v = 0;
  const int n = scan_u32(&v, text.data(), static_cast<int>(text.length()), radix, 0);
  return n == static_cast<int>(text.length()) && n > 0 ? v : 0;
}

double work_string_to_double(const work_string& text) {
  NumFormatSpec g;
  double v = 0;
  int failed = 0;
  if (num_scan(g, text.data(), static_cast<int>(text.length()), nullptr, &v, &failed) == kScanNoNumber || failed)
    return 0;
  return v;
}

void work_array_float_from_double(float* out, const double* in, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]);
}

void work_array_double_from_float(double* out, const float* in, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const double exact = in[i];
    if (!std::isfinite(exact) || exact == 0) {
      out[i] = exact;
      continue;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", exact);
    const double shortest = std::strtod(buf, nullptr);
    // The seven-digit decimal is kept only within 2^-24 of the value, relatively. 0.1f is off by
    // about 1.5e-9 against an allowed 6e-9 and becomes 0.1; 16777216 would print as 16777220, off
    // by 4 against an allowed 1, and stays exact.
    out[i] = std::fabs(shortest - exact) <= std::fabs(exact) * std::ldexp(1.0, -24) ? shortest : exact;
  }
}

work_string work_string_read_counted(readable_stream& stream) {
  const int32_t n = stream.read_int();
  // A negative count is rejected before the cast to size_t, which would turn it into a huge size.
  if (n < 0) throw db_exception(904);
  work_string text = work_string::create(static_cast<size_t>(n));
  stream.read(text.mutable_data(), n);
  return text;
}

void work_string_write_counted(writeable_stream& stream, const work_string& text) {
  stream.write_int(static_cast<int32_t>(text.length()));
  stream.write(text.data(), static_cast<int32_t>(text.length()));
}

work_string work_string_read_line(readable_stream& stream) { return stream.read_line(); }

void work_string_write_line(writeable_stream& stream, const work_string& text) {
  stream.write(text.data(), static_cast<int32_t>(text.length()));
  stream.write("\r\n", 2);
}

}  // namespace tabrix::common
