#pragma once
// Foreign floating-point forms of data files: IBM hexadecimal doubles (with lettered missing
// values), Microsoft Binary Format singles and doubles, and doubles truncated to leading bytes.
#include <cstdint>

namespace tabrix::common {

// IBM words: high = sign, excess-64 base-16 exponent, top 24 fraction bits; low = 32 more bits.
void double_to_ibm(double value, uint32_t words[2]);
void ibm_to_double(const uint32_t words[2], double* value);

// MBF single: bytes 0-1 low mantissa, byte 2 sign and top 7 bits, byte 3 exponent (bias 129).
void mbf_single_to_ieee(const uint8_t mbf[4], float* value);
// 1 when the exponent does not fit (the output is then unset), else 0.
int ieee_single_to_mbf(const uint8_t ieee[4], uint8_t mbf[4]);
// 1 when set mantissa bits were dropped, else 0.
int mbf_double_to_ieee(const uint8_t mbf[8], double* value);
// 1 when the value lies outside the MBF range (output unset), else 0.
int ieee_double_to_mbf(const uint8_t ieee[8], uint8_t mbf[8]);

// A double kept in its `length` most significant bytes (big-endian when little_endian is 0).
void load_truncated_double(uint8_t out[8], const uint8_t* source, int32_t length, int little_endian);
void store_truncated_double(double value, uint8_t* destination, int32_t length, int little_endian);
void load_truncated_float(uint8_t out[4], const uint8_t* source, int32_t length, int little_endian);
void store_truncated_float(float value, uint8_t* destination, int32_t length, int little_endian);

}  // namespace tabrix::common
