#pragma once
// Conversions between UTF-8, the form of every text inside, and the 8-bit code page 1252 and
// UTF-16 texts of foreign files.
#include <cstdint>
#include <string>
#include <string_view>

namespace tabrix::common {

void append_utf8(std::string& out, uint32_t code_point);
// One byte of an 8-bit text in the code page (1252, else Latin-1; ASCII passes unchanged).
void append_code_page_byte(std::string& out, uint8_t byte, int32_t code_page);
// A UTF-8 text in code page 1252; characters the code page lacks (and bytes that are no UTF-8)
// become '?'.
std::string utf8_to_code_page_1252(const char* text, size_t length);
// A code page 1252 text in UTF-8. The five unassigned bytes become their Latin-1 characters,
// which the conversion above turns back into the same bytes.
std::string code_page_1252_to_utf8(std::string_view text);
// UTF-16 code units, surrogate pairs joined; lone surrogates become U+FFFD.
void append_utf16(std::string& out, const uint16_t* units, size_t count);

}  // namespace tabrix::common
