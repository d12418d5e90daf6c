/*
 * Holds the process's default display record and the operations on records: setting digits and
 * state bits, choosing which of the three codes a transformation is shown with, translating
 * transformation names, and converting to and from 16 bytes. The default record is shared by the
 * whole process; the settings replace its level and log codes, and later resets with n = 0 read
 * whatever it holds then. Encode and decode must agree on byte positions, and IsDefault relies on
 * the encoded form too.
 */
#include "core/base/display_format_record.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

DisplayFormat& default_record() {
  static DisplayFormat record;
  return record;
}

struct TransformRow {
  int value;
  const char* name;
  const char* prefix;
};

// Rows are found by value, not by position: 127 follows 8. Names must stay lower case, because
// transform_from_name lowers only the caller's text.
constexpr TransformRow kTransforms[] = {
    {0, "level", ""}, {1, "dif1", "d"},    {2, "dify", ""},      {3, "pch1", "@pc"}, {4, "pcha", "@pca"},
    {5, "pchy", "@pcy"}, {6, "log", "log"}, {7, "logdif", "dlog"}, {8, "default", ""}, {127, "group", ""},
};

const TransformRow* find_transform(int t) {
  for (const TransformRow& r : kTransforms)
    if (r.value == t) return &r;
  return nullptr;
}

bool is_date_kind(FormatCode code) { return format_code_kind(code) >= 0x70; }

uint8_t* state_byte(DisplayFormat* f, int i) {
  return i == 0 ? &f->level_state : i == 1 ? &f->log_state : i == 2 ? &f->pch_state : nullptr;
}

}  // namespace

const DisplayFormat& display_format_default() { return default_record(); }

void set_display_format_default_codes(FormatCode level, FormatCode log) {
  default_record().level_code = level;
  default_record().log_code = log;
}

bool DisplayFormat::IsDefault() const {
  uint8_t a[kDisplayFormatBytes], b[kDisplayFormatBytes];
  // Comparing encoded bytes leaves out struct padding; a new field counts only once it is encoded.
  display_format_encode(*this, a);
  display_format_encode(default_record(), b);
  return std::memcmp(a, b, sizeof a) == 0;
}

void display_format_init(DisplayFormat* f, int n) {
  if (n == 0) {
    *f = default_record();
    return;
  }
  *f = DisplayFormat();
  // Codes from the settings do not carry over here, and the percentage code keeps its built-in
  // 0x8032.
  format_code_set_digits(f->level_code, n);
  format_code_set_digits(f->log_code, n);
}

void display_format_set_digits(DisplayFormat* f, int n) {
  if (n == 0) {
    f->level_code = default_record().level_code;
    f->log_code = default_record().log_code;
    f->pch_code = default_record().pch_code;
    return;
  }
  format_code_set_digits(f->level_code, n);
  format_code_set_digits(f->log_code, n);
  format_code_set_digits(f->pch_code, n);
}

int display_format_get_state(const DisplayFormat* f, int i) {
  return i == 0 ? f->level_state : i == 1 ? f->log_state : i == 2 ? f->pch_state : 0;
}

void display_format_change_state(DisplayFormat* f, int i, int set, int clear) {
  // Clearing comes after setting, so a bit in both masks ends up off: state 12 with set 5 and
  // clear 4 gives 13, then 9. An index outside 0 to 2 changes nothing.
  if (uint8_t* s = state_byte(f, i)) *s = static_cast<uint8_t>((*s | set) & ~clear);
}

int transform_code_index(const DisplayFormat* f, int transform) {
  switch (transform) {
    case 1:
    // The difference of two dates is a span, not a date, so a level code of kind 0x80 gives way to
    // the log code; a numeric one such as 0x32 stays.
    case 2: return is_date_kind(f->level_code) ? 1 : 0;
    case 3:
    case 4:
    case 5: return 2;
    case 6:
    case 7: return 1;
    default: return 0;
  }
}

FormatCode* display_format_code_for(DisplayFormat* f, int transform) {
  const int i = transform_code_index(f, transform);
  return i == 0 ? &f->level_code : i == 1 ? &f->log_code : &f->pch_code;
}

int transform_from_name(const vstring& name) {
  const std::string text = name.isNull() ? std::string() : name.str();
  for (const TransformRow& r : kTransforms) {
    const std::string n = r.name;
    // Equal sizes are tested first because std::equal reads as many characters of text as n has.
    if (n.size() == text.size() &&
        std::equal(n.begin(), n.end(), text.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      return r.value;
  }
  return kTransformDefault;
}

vstring transform_name(int transform) {
  const TransformRow* r = find_transform(transform);
  return vstring(r ? r->name : "");
}

vstring transform_function_prefix(int transform) {
  const TransformRow* r = find_transform(transform);
  return vstring(r ? r->prefix : "");
}

void display_format_encode(const DisplayFormat& f, uint8_t out[kDisplayFormatBytes]) {
  auto put16 = [&out](int at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(0, f.level_code);
  put16(2, f.log_code);
  put16(4, f.pch_code);
  put16(6, static_cast<uint16_t>(f.column_width));
  // A negative width survives the round trip: -1 is stored as FF FF, and the int16_t cast in
  // decode restores it.
  put16(8, static_cast<uint16_t>(f.header_width));
  out[10] = f.indent;
  out[11] = f.justification;
  out[12] = f.transform;
  out[13] = f.level_state;
  out[14] = f.log_state;
  out[15] = f.pch_state;
}

DisplayFormat display_format_decode(const uint8_t in[kDisplayFormatBytes]) {
  auto get16 = [&in](int at) { return static_cast<uint16_t>(in[at] | (in[at + 1] << 8)); };
  DisplayFormat f;
  f.level_code = get16(0);
  f.log_code = get16(2);
  f.pch_code = get16(4);
  f.column_width = static_cast<int16_t>(get16(6));
  f.header_width = static_cast<int16_t>(get16(8));
  f.indent = in[10];
  f.justification = in[11];
  f.transform = in[12];
  f.level_state = in[13];
  f.log_state = in[14];
  f.pch_state = in[15];
  return f;
}
