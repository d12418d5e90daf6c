#pragma once
// Decimal-scaled integers: splitting doubles into mantissa and power of ten, and the running
// analysis that decides whether a column of doubles fits a (scaled) 32-bit integer type.
#include <cstdint>

namespace tabrix::common {

struct ds_var_type;

// Nine significant digits at most; returns the residual x - mantissa * 10^exponent.
double decimal_mantissa(int32_t* mantissa, int32_t* exponent, double value);
// Joins m * 10^e to the range [minimum, maximum] * 10^scale; false when it cannot share it.
bool range_accumulate(int32_t* minimum, int32_t* maximum, int32_t* scale, int32_t m, int32_t e);
// True while all values so far are decimal-scaled 32-bit integers.
bool analyze_double(bool* special, int32_t* minimum, int32_t* maximum, int32_t* scale, double value,
                    double tolerance);
int32_t choose_int_type(ds_var_type* type, const double* values, int32_t count, double tolerance);
int32_t int_type_for_range(ds_var_type* type, int32_t minimum, int32_t maximum, int32_t scale);
bool scaled_difference(int32_t* mantissa, int32_t* exponent, int32_t a, int32_t ea, int32_t b, int32_t eb);
// Bits needed to write d (0 for 0).
int bit_count(uint32_t d);

}  // namespace tabrix::common
