#pragma once
// Base-30 numbers of SPSS portable files: digits 0-9 and A-T, an optional fraction after ".",
// an optional exponent of 30 after "+" or "-".
#include <cstdint>
#include <string>

namespace tabrix::io {

// The text before "/" (without it); false when it is no base-30 number.
bool por_parse_number(const std::string& text, double& value);
bool por_parse_integer(const std::string& text, int64_t& value);
// The shortest text (without "/") of at most 13 digits that reads back as the same double.
std::string por_format_number(double value);
std::string por_format_integer(int64_t value);

}  // namespace tabrix::io
