/*
 * Moves lines, single values and byte-reversed numbers through a specification, which does the
 * actual reading and writing. The helpers are tied together by the error state: a failing
 * specification sets it and the line, scan and print helpers that follow refuse to run, so a
 * caller can chain them and test the outcome once.
 */
#include "core/objects/io_helpers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"

bool io_open_update(FileSpecification& spec, const vstring& name, bool create, bool binary, bool overwrite) {
  if (ErrorCode() != 0) return false;
  spec.SetName(name);
  return spec.OpenUpdate(create, binary, overwrite, nullptr, 1);
}

bool io_open_read(FileSpecification& spec, const vstring& name, bool binary) {
  if (ErrorCode() != 0) return false;
  spec.SetName(name);
  return spec.OpenRead(binary);
}

// Closing first settles a replacing write, whose rename could otherwise bring the name back after
// the removal. A failed removal shows only in the result, not in the error state.
bool io_close_and_remove(FileSpecification& spec) {
  spec.Close();
  return std::remove(spec.Path().str().c_str()) == 0;
}

// The LF is consumed but not stored: "ab\n\rcd" gives "ab", then "cd". A last line without an LF
// still counts. Without eofIsError the end of input looks like a blank line: empty text and true.
bool io_read_line(vstring& target, FileSpecification& spec, bool eofIsError) {
  target = "";
  if (ErrorCode() != 0) return false;
  std::string& line = target.str();
  while (ErrorCode() == 0) {
    if (spec.AtEnd() || spec.StreamInError()) break;
    const int c = spec.PeekChar();
    if (c == '\n' || c == EOF) break;
    line += static_cast<char>(spec.GetChar());
  }
  // Taken before the LF is consumed, so a blank last line, which stops at its LF, is not mistaken
  // for the end.
  const bool atEnd = spec.AtEnd();
  if (ErrorCode() == 0 && eofIsError && atEnd && line.empty()) SetErrorText(kErrEndOfInput, "", spec.Path());
  if (ErrorCode() == 0 && spec.StreamInError()) SetErrorText(kErrInputRead, "", spec.Path());
  if (ErrorCode() == 0 && !atEnd) {
    if (spec.PeekChar() == '\n') spec.GetChar();
    if (spec.PeekChar() == '\r') spec.GetChar();
  }
  return ErrorCode() == 0;
}

bool io_write_line(const vstring& text, FileSpecification& spec) {
  if (ErrorCode() != 0) return false;
  spec.Print("%s", text.optr());
  spec.Print("%c", '\n');
  return ErrorCode() == 0;
}

// A number need only start the text: "12abc" gives 12. Otherwise "banana" gives NA and "n.a."
// fails, leaving out unchanged.
bool parse_number_or_na(const char* text, double& out) {
  if (ErrorCode() != 0 || !text) return false;
  double v;
  if (std::sscanf(text, "%lf", &v) == 1) {
    out = v;
    return true;
  }
  for (const char* p = text; p[0] && p[1]; ++p) {
    if ((p[0] == 'N' || p[0] == 'n') && (p[1] == 'A' || p[1] == 'a')) {
      out = na_value();
      return true;
    }
  }
  return false;
}

void swap_bytes(int width, void* data, int64_t count) {
  if (ErrorCode() != 0 || width < 2 || !data) return;
  auto* bytes = static_cast<uint8_t*>(data);
  for (int64_t i = 0; i < count; ++i) {
    uint8_t* e = bytes + i * width;
    for (int a = 0, b = width - 1; a < b; ++a, --b) std::swap(e[a], e[b]);
  }
}

void swap_bytes_if(int width, bool differs, void* data, int64_t count) {
  if (differs) swap_bytes(width, data, count);
}

void swap_time_fields(bool differs, uint32_t* data, int64_t count) {
  if (!differs) return;
  // The reversal comes first because the offset is in this machine's order: a stored 0x01000000
  // becomes 1, then 2082826801.
  swap_bytes(4, data, count);
  for (int64_t i = 0; i < count; ++i) data[i] += kForeignEpochOffset;
}

void write_be_int16(IOSpecification& spec, int16_t value) {
  swap_bytes(2, &value, 1);
  spec.WriteField(FieldKind::UInt16, &value, 1, nullptr, nullptr);
}

void write_be_int32(IOSpecification& spec, int32_t value) {
  swap_bytes(4, &value, 1);
  spec.WriteField(FieldKind::UInt32, &value, 1, nullptr, nullptr);
}

void write_be_float(IOSpecification& spec, float value) {
  swap_bytes(4, &value, 1);
  spec.WriteField(FieldKind::Float, &value, 1, nullptr, nullptr);
}

namespace {
// A mismatch or the end of input returns false without setting an error; only a stream error sets
// one. %c also takes blanks, which the number formats skip.
template <typename T>
bool scan_one(FileSpecification& spec, const char* format, T& out) {
  if (ErrorCode() != 0) return false;
  const int converted = spec.Scan(format, &out);
  if (ErrorCode() == 0 && spec.StreamInError()) SetErrorText(kErrInputRead, "", spec.Path());
  return converted == 1 && ErrorCode() == 0;
}
}  // namespace

bool io_scan_char(FileSpecification& spec, char& out) { return scan_one(spec, "%c", out); }
bool io_scan_short(FileSpecification& spec, int16_t& out) { return scan_one(spec, "%hd", out); }
bool io_scan_long(FileSpecification& spec, long& out) { return scan_one(spec, "%ld", out); }
bool io_scan_float(FileSpecification& spec, float& out) { return scan_one(spec, "%f", out); }

bool io_skip_to_comma(FileSpecification& spec, char& last) {
  while (ErrorCode() == 0) {
    if (!io_scan_char(spec, last)) return false;
    if (last == ',') return true;
  }
  return false;
}

bool io_print_text(FileSpecification& spec, const char* text) {
  if (ErrorCode() != 0) return false;
  spec.Print("%s", text ? text : "");
  return ErrorCode() == 0;
}
bool io_print_char(FileSpecification& spec, char c) {
  if (ErrorCode() != 0) return false;
  spec.Print("%c", c);
  return ErrorCode() == 0;
}
bool io_print_short(FileSpecification& spec, int16_t v) {
  if (ErrorCode() != 0) return false;
  spec.Print("%hd", v);
  return ErrorCode() == 0;
}
bool io_print_long(FileSpecification& spec, long v) {
  if (ErrorCode() != 0) return false;
  spec.Print("%ld", v);
  return ErrorCode() == 0;
}
bool io_print_float(FileSpecification& spec, float v) {
  if (ErrorCode() != 0) return false;
  // %f writes six decimals, so 0.0000001 comes out as 0.000000.
  spec.Print("%f", static_cast<double>(v));
  return ErrorCode() == 0;
}
