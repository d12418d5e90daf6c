#pragma once
// The text conversions of the spreadsheet formats: every text is UTF-8 inside.
#include <cstdint>
#include <string>

namespace tabrix::io {

void append_utf8(std::string& out, uint32_t code_point);
// One byte of an 8-bit text in the code page (1252, else Latin-1; ASCII passes unchanged).
void append_code_page_byte(std::string& out, uint8_t byte, int32_t code_page);
// A UTF-8 text in code page 1252; characters the code page lacks (and bytes that are no UTF-8)
// become '?'.
std::string utf8_to_code_page_1252(const char* text, size_t length);
// UTF-16 code units, surrogate pairs joined; lone surrogates become U+FFFD.
void append_utf16(std::string& out, const uint16_t* units, size_t count);

}  // namespace tabrix::io
