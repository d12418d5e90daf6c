#pragma once
// Work string conversions that need the number formats, the hashes and the streams: decimal
// texts, parsing, float/double arrays and counted or line transfer through streams.
#include <cstdint>

#include "libs/common/streams/stream_interfaces.h"
#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

// hash_bytes over the text and its closing NUL.
uint32_t work_string_hash(const work_string& text, uint32_t seed);
// At least `digits` digits (zero-padded), then blanks on the left up to `width`.
work_string work_string_format_int(int32_t value, int32_t digits, int32_t width);
work_string work_string_format_uint(uint32_t value, int32_t digits, int32_t width);
work_string work_string_format_int64(int64_t value, int32_t width = 0);
// The general form with `precision` significant digits.
work_string work_string_format_double(double value, int32_t precision);
// The whole text must parse; 0 otherwise.
int32_t work_string_to_int(const work_string& text);
uint32_t work_string_to_uint_radix(const work_string& text, int32_t radix);
double work_string_to_double(const work_string& text);

void work_array_float_from_double(float* out, const double* in, int32_t count);
// Keeps the short decimal a float was written from: 0.1f gives 0.1, not 0.100000001490116.
void work_array_double_from_float(double* out, const float* in, int32_t count);

work_string work_string_read_counted(readable_stream& stream);
void work_string_write_counted(writeable_stream& stream, const work_string& text);
work_string work_string_read_line(readable_stream& stream);
void work_string_write_line(writeable_stream& stream, const work_string& text);

}  // namespace tabrix::common
