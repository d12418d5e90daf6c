/*
 * Turns attributes into little-endian byte records and back, and fixes the byte layout of each
 * value. write_record and apply_record handle the eight-byte header and leave the value bytes to
 * the virtual GetValue and SetValue. Constructors and SetValue fill the text fields through
 * copy_text_field, so no stale bytes reach a record.
 */
#include "libs/common/cellattr/cell_attr.h"

#include <cstdio>
#include <cstring>

namespace tabrix::common {
namespace {

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

void copy_text_field(char* field, size_t size, const char* text) {
  // The field is wiped before text is read, so text must not point into it. size must be at least
  // 1, or size - 1 would wrap.
  std::memset(field, 0, size);
  if (!text) return;
  const size_t n = strnlen(text, size - 1);
  std::memcpy(field, text, n);
}

void color_argb_text(uint32_t color, char out[9]) {
  // Red sits in the lowest byte, so 0x000080FF gives FF, 80, 00 and the text "FFFF8000": eight
  // characters and the NUL fill out exactly.
  std::snprintf(out, 9, "FF%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int32_t ds_ext_cell_attr::write_record(uint8_t* destination) const {
  const int32_t size = ValueSize();
  put_le32(destination, static_cast<uint32_t>(kind));
  put_le32(destination + 4, static_cast<uint32_t>(size + 4));
  GetValue(destination + 8);
  return size + 8;
}

bool ds_ext_cell_attr::apply_record(const uint8_t*& cursor, const uint8_t* end) {
  if (end - cursor < 8) {
    cursor = end;
    return false;
  }
  const int32_t record_kind = static_cast<int32_t>(get_le32(cursor));
  const uint32_t length = get_le32(cursor + 4);
  // The length counts its own four bytes, so it cannot be below 4, and it is measured from cursor
  // + 4.
  if (length < 4 || length > static_cast<uint64_t>(end - (cursor + 4))) {
    cursor = end;
    return false;
  }
  // A longer value of the same kind is accepted and its extra bytes are ignored; a shorter one is
  // skipped, since SetValue would read past it.
  if (record_kind == kind && length >= static_cast<uint32_t>(ValueSize()) + 4) {
    cursor += 8;
    SetValue(cursor);
    return true;
  }
  // Four bytes of kind plus the self-counting length: a font record with length 40 is 44 bytes
  // long.
  cursor += 4 + length;
  return false;
}

void ds_ext_int_attr::GetValue(void* out) const { std::memcpy(out, &value, 4); }
void ds_ext_int_attr::SetValue(const void* in) { std::memcpy(&value, in, 4); }

ds_ext_color_attr::ds_ext_color_attr(int32_t kind, uint32_t color, const char* text)
    : ds_ext_cell_attr(kind), color(color) {
  copy_text_field(color_text, sizeof color_text, text);
}
void ds_ext_color_attr::GetValue(void* out) const { std::memcpy(out, &color, 4); }
void ds_ext_color_attr::SetValue(const void* in) { std::memcpy(&color, in, 4); }

ds_ext_font_attr::ds_ext_font_attr(const char* face_name, int32_t height) : ds_ext_cell_attr(kAttrFont), height(height) {
  copy_text_field(face, sizeof face, face_name);
}
void ds_ext_font_attr::GetValue(void* out) const {
  std::memcpy(out, face, 32);
  std::memcpy(static_cast<char*>(out) + 32, &height, 4);
}
void ds_ext_font_attr::SetValue(const void* in) {
  char name[32];
  std::memcpy(name, in, 32);
  name[31] = '\0';  // an unterminated field never overruns
  copy_text_field(face, sizeof face, name);
  std::memcpy(&height, static_cast<const char*>(in) + 32, 4);
}

ds_ext_dispfmt_attr::ds_ext_dispfmt_attr(const char* text) : ds_ext_cell_attr(kAttrDispFmt) {
  copy_text_field(format, sizeof format, text);
}
void ds_ext_dispfmt_attr::GetValue(void* out) const { std::memcpy(out, format, 32); }
void ds_ext_dispfmt_attr::SetValue(const void* in) {
  char text[32];
  std::memcpy(text, in, 32);
  text[31] = '\0';
  copy_text_field(format, sizeof format, text);
}

}  // namespace tabrix::common
