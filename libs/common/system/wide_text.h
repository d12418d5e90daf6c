#pragma once
// Wide (UTF-16) texts to the 8-bit texts of the libraries, which are UTF-8: characters that
// cannot be represented (unpaired surrogates) become the default character.
#include <cstdint>

namespace tabrix::common {

// Bytes the conversion of a NUL-terminated wide text needs, without the NUL.
int32_t wide_to_ansi_length(const char16_t* wide, char default_char);
// Converts `count` wide characters (-1: up to the NUL) and ends with a NUL; false (and an empty
// buffer when size > 0) when the result does not fit in size.
bool wide_to_ansi(const char16_t* wide, int32_t count, char* buffer, int32_t size, char default_char);

}  // namespace tabrix::common
