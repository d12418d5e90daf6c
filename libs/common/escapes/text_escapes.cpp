/*
 * Converts text in single passes: 32-bit numbers to and from six characters, bytes to and from URL
 * escapes, and XML special characters to entities. The number codes share one 64-character
 * alphabet in both directions, so its order is part of the format and must not change. The two
 * encoders for URL and XML stop at the first null character, while url_decode runs over the stored
 * length.
 */
#include "libs/common/escapes/text_escapes.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tabrix::common {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

uint32_t alphabet_value(char c) {
  const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
  // 64, one past the last index, stands for a character outside the alphabet.
  return p ? static_cast<uint32_t>(p - kAlphabet) : 64u;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fixed ASCII ranges keep the result independent of the locale, and bytes from 128 up are escaped.
bool ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

work_string number_code_encode(uint32_t value) {
  char out[6];
  // Six groups of 6 bits cover 36 bits, so the last character carries just bits 30 and 31 and lies
  // between 'A' and 'D'.
  for (int i = 0; i < 6; ++i) out[i] = kAlphabet[(value >> (6 * i)) & 63u];
  return work_string(out, 6);
}

uint32_t number_code_decode(const work_string& text) {
  if (text.length() < 6) return 0;
  uint32_t value = 0;
  for (int i = 0; i < 6; ++i) value |= alphabet_value(text.data()[i]) << (6 * i);
  return value;
}

work_string url_encode(const work_string& text) {
  std::string out;
  for (const char* p = text.c_str(); *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (ascii_alnum(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      char hex[4];
      // The buffer fits '%', two digits and the terminator; c must be unsigned, or a byte above
      // 127 would print as more than two digits.
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out.append(hex);
    }
  }
  return work_string(std::string_view(out));
}

work_string url_decode(const work_string& text) {
  std::string out;
  const char* t = text.data();
  const size_t n = text.length();
  for (size_t i = 0; i < n; ++i) {
    if (t[i] == '+') {
      out.push_back(' ');
    } else if (t[i] == '%') {
      if (i + 2 >= n) break;
      const int hi = hex_value(t[i + 1]);
      const int lo = hex_value(t[i + 2]);
      if (hi >= 0 && lo >= 0) out.push_back(static_cast<char>(hi * 16 + lo));
      // Both digits are skipped even when they are invalid, so "a%zzb" gives "ab".
      i += 2;
    } else {
      out.push_back(t[i]);
    }
  }
  return work_string(std::string_view(out));
}

// Replacing in one pass keeps the '&' of an inserted entity from being escaped again.
work_string xml_escape(const work_string& text) {
  std::string out;
  for (const char* p = text.c_str(); *p; ++p) {
    switch (*p) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(*p);
    }
  }
  return work_string(std::string_view(out));
}

}  // namespace tabrix::common
