/*
 * Converts UTF-16 to UTF-8 with one decoding loop that serves both the length query and the
 * bounded copy. Each builds the whole result in a temporary string, so for the same text and
 * default character the two agree on the size. The copy is checked against the buffer before a
 * byte of text is written.
 */
#include "libs/common/system/wide_text.h"

#include <string>

namespace tabrix::common {
namespace {

std::string to_utf8(const char16_t* wide, int32_t count, char default_char) {
  std::string out;
  auto put = [&out](uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  // A negative count stops at the NUL; otherwise a NUL within count is converted like other
  // characters.
  for (int32_t i = 0; count < 0 ? wide[i] != 0 : i < count; ++i) {
    const uint32_t c = wide[i];
    const bool more = count < 0 ? wide[i + 1] != 0 : i + 1 < count;
    if (c >= 0xD800 && c <= 0xDBFF && more && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      put(0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(wide[i + 1]) - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(default_char);
    } else {
      put(c);
    }
  }
  return out;
}

}  // namespace

int32_t wide_to_ansi_length(const char16_t* wide, char default_char) {
  return static_cast<int32_t>(to_utf8(wide, -1, default_char).size());
}

bool wide_to_ansi(const char16_t* wide, int32_t count, char* buffer, int32_t size, char default_char) {
  const std::string text = to_utf8(wide, count, default_char);
  // The extra byte is the NUL: five bytes of text need a size of 6.
  if (static_cast<int32_t>(text.size()) + 1 > size) {
    if (size > 0) buffer[0] = '\0';
    return false;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  return true;
}

}  // namespace tabrix::common
