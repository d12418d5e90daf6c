// Display formats as record fields: the 16-byte stored form, or named members in keyed files.
#include "core/base/display_format_record.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/record_helpers.h"

// The binary form writes the 16 bytes even for a default format, because the fields after it are
// found by position alone.
void diskBuffer::PutFormat(const DisplayFormat& format, const char* name) {
  if (!Keyed()) {
    uint8_t bytes[kDisplayFormatBytes];
    display_format_encode(format, bytes);
    PutBytes(bytes, kDisplayFormatBytes);
    return;
  }
  // Leaving the member out loses nothing: GetFormat returns the same default when it cannot enter
  // the member.
  if (format.IsDefault()) return;
  const DisplayFormat& d = display_format_default();
  // Must come before the puts below, so that they land inside the named object and not beside it.
  // The names and defaults have to match those in GetFormat.
  IOSpecWriteObjectHelper member(*this, name);
  PutShort(static_cast<int16_t>(format.level_code), "level_code", static_cast<int16_t>(d.level_code));
  PutShort(static_cast<int16_t>(format.log_code), "log_code", static_cast<int16_t>(d.log_code));
  PutShort(static_cast<int16_t>(format.pch_code), "pch_code", static_cast<int16_t>(d.pch_code));
  PutShort(format.column_width, "column_width", d.column_width);
  PutShort(format.header_width, "header_width", d.header_width);
  PutChar(format.indent, "indent", d.indent);
  PutChar(format.justification, "justification", d.justification);
  PutChar(format.transform, "transform", d.transform);
  PutChar(format.level_state, "level_state", d.level_state);
  PutChar(format.log_state, "log_state", d.log_state);
  PutChar(format.pch_state, "pch_state", d.pch_state);
}

DisplayFormat diskBuffer::GetFormat(const char* name) {
  const DisplayFormat& d = display_format_default();
  if (!Keyed()) {
    uint8_t bytes[kDisplayFormatBytes];
    // The bytes are decoded only if all 16 could be read; a shorter remainder gives the default
    // format.
    if (!GetBytes(bytes, kDisplayFormatBytes)) return d;
    return display_format_decode(bytes);
  }
  IOSpecReadObjectHelper member(*this, name, true);
  if (!member.Entered()) return d;
  DisplayFormat f;
  // Each field falls back on its own default, so an object holding just "indent" yields the
  // default format with that one value changed. The codes travel as 16-bit numbers and are cast
  // back to FormatCode here.
  f.level_code = static_cast<FormatCode>(GetShort("level_code", static_cast<int16_t>(d.level_code)));
  f.log_code = static_cast<FormatCode>(GetShort("log_code", static_cast<int16_t>(d.log_code)));
  f.pch_code = static_cast<FormatCode>(GetShort("pch_code", static_cast<int16_t>(d.pch_code)));
  f.column_width = GetShort("column_width", d.column_width);
  f.header_width = GetShort("header_width", d.header_width);
  f.indent = GetChar("indent", d.indent);
  f.justification = GetChar("justification", d.justification);
  f.transform = GetChar("transform", d.transform);
  f.level_state = GetChar("level_state", d.level_state);
  f.log_state = GetChar("log_state", d.log_state);
  f.pch_state = GetChar("pch_state", d.pch_state);
  return f;
}
