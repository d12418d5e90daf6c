/*
 * Converts text between UTF-8, code page 1252 and UTF-16, one character at a time. The decoding
 * directions find a code point and pass it to append_utf8, while utf8_to_code_page_1252 decodes by
 * hand and searches kCp1252High backwards from character to byte. Bad input never stops a
 * conversion: it yields a replacement and reading goes on.
 */
#include "libs/common/encodings/code_page_text.h"

namespace tabrix::common {
namespace {

// Code page 1252 from 0x80 to 0x9F; 0 marks the five unassigned bytes.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// The code point is not checked, so callers must replace surrogates beforehand. 0x20AC takes the
// three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void append_code_page_byte(std::string& out, uint8_t byte, int32_t code_page) {
  // The zero table entries fail this test, so unassigned bytes such as 0x81 fall through to the
  // Latin-1 rule below.
  if (byte >= 0x80 && byte <= 0x9F && code_page == 1252 && kCp1252High[byte - 0x80]) {
    append_utf8(out, kCp1252High[byte - 0x80]);
    return;
  }
  append_utf8(out, byte);
}

std::string utf8_to_code_page_1252(const char* text, size_t length) {
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  for (size_t i = 0; i < length;) {
    uint32_t cp = p[i];
    size_t n = 1;
    if (cp >= 0xC0 && cp < 0xF8) {
      n = cp < 0xE0 ? 2 : cp < 0xF0 ? 3 : 4;
      cp &= n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07;
      // The length is checked before any continuation byte is read, so a sequence cut off by the
      // end of the text is not read past.
      bool valid = i + n <= length;
      for (size_t k = 1; valid && k < n; ++k) {
        valid = (p[i + k] & 0xC0) == 0x80;
        cp = cp << 6 | (p[i + k] & 0x3F);
      }
      // Only the lead byte is consumed, so reading resumes at the very next byte and a valid
      // character after a broken sequence is kept.
      if (!valid) n = 1, cp = 0xFFFD;
    } else if (cp >= 0x80) {
      cp = 0xFFFD;
    }
    i += n;
    char c = '?';
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || (cp >= 0x80 && cp < 0xA0 && kCp1252High[cp - 0x80] == 0)) {
      c = static_cast<char>(cp);  // an unassigned byte read as its Latin-1 character goes back
    } else {
      // The table index gives the byte: 0x20AC is at index 0 and becomes 0x80. U+FFFD is not in
      // the table, so bad input keeps the '?'.
      for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == cp && cp != 0) c = static_cast<char>(0x80 + k);
    }
    out.push_back(c);
  }
  return out;
}

std::string code_page_1252_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) append_code_page_byte(out, static_cast<uint8_t>(c), 1252);
  return out;
}

void append_utf16(std::string& out, const uint16_t* units, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // step of i then passes the low half.
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
}

}  // namespace tabrix::common
