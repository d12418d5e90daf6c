/*
 * Maps compiled record fields to column types and checks declared columns against fields.
 * column_for_field sets the parse flags from the field letter, then picks the value type in one of
 * two switches, since widths count bytes in binary files and characters in text files.
 * check_field_for_column works the other way, comparing the storage class of a given type with
 * what the letter accepts. No state is kept between calls.
 */
#include "libs/tabrixio/text/field_column_types.h"

#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

void set(value_spec& s, int32_t type, int32_t width, int32_t decimals) {
  s.type = type;
  s.width = width;
  s.decimals = decimals;
}

// family is the layout's float_format, and values other than 22 and 23 are handled as IEEE. There
// a width of 4 gives 19 and a width of 8 gives 20, while family 23 has one code for all widths it
// accepts.
int32_t binary_float_type(int32_t width, int32_t family) {
  switch (family) {
    case 23:
      if (width > 8) raise(1920, "ibm float field larger then 8 bytes");
      return 23;
    case 22:
      if (width > 8) raise(1920, "msb float field larger then 8 bytes");
      return width <= 4 ? 21 : 22;
    default:
      if (width > 8) raise(1920, "ieee float field larger then 8 bytes");
      return width <= 4 ? 19 : 20;
  }
}

}  // namespace

field_column column_for_field(const field_layout& f, const text_layout& L) {
  field_column c;
  c.parse_format = kParseReading | (L.streamed_fields ? kParseStreamed : 0);
  if (f.letter == 'A') c.parse_format |= kParseText;
  if (f.letter == 'W') c.parse_format |= kParseInfer;
  // A date field with no decimals has its date form guessed from the data.
  if (f.letter == 'D') c.parse_format |= kParseDate | (f.decimals == 0 ? kParseInfer : 0);
  const bool is_unsigned = (f.flags & 2) != 0;
  // Each unsigned integer code directly follows its signed one, so adding u selects it: 7 becomes
  // 8, 9 becomes 10.
  const int32_t u = is_unsigned ? 1 : 0;
  // The type starts as 0 and stays so where no case below assigns one, such as a binary date field
  // whose width is not 8.
  value_spec& s = c.spec;
  set(s, 0, f.width, 0);
  if (L.is_binary) {
    switch (f.letter) {
      case 'A':
      case 'W':
        // Undivided lines (fieldtype 3) take precedence; otherwise flag bit 1 or the layout's
        // null-terminated format selects 2 over 1.
        s.type = L.fieldtype == 3 ? 33 : ((f.flags & 1) || L.string_format == 2) ? 2 : 1;
        break;
      case 'F':
        s.type = binary_float_type(f.width, L.float_format);
        break;
      case 'I':
        // Decimals are tested before the exact widths, so a 2-byte field with 2 decimals becomes
        // 15 and not 9. Odd widths round up: 3 bytes give 11.
        if (f.width <= 0) s.type = 13 + u;
        else if (f.decimals > 0) set(s, 15 + u, f.width, f.decimals);
        else if (f.width == 1) s.type = 7 + u;
        else if (f.width == 2) s.type = 9 + u;
        else if (f.width <= 4) s.type = 11 + u;
        else if (f.width <= 8) s.type = 13 + u;
        else s.type = 15 + u;
        break;
      case 'L':
        s.type = 6;
        break;
      case 'D':
        // An 8-byte date field holds the day number as a double, as the writer stores it.
        if (f.width == 8) s.type = 30;
        break;
      default:
        break;
    }
    return c;
  }
  switch (f.letter) {
    case 'A':
    case 'L':
    case 'W':
      set(s, L.string_format, f.width, 0);
      break;
    case 'D':
      set(s, 30, f.width, f.decimals);
      break;
    case 'F':
      set(s, 20, f.width, f.decimals);
      break;
    case 'I':
      // The limits count digits that fit the type: 2 digits (99) fit one byte, 4 digits (9999) two
      // bytes and 9 digits four bytes.
      if (f.decimals > 0) set(s, 15 + u, f.width, f.decimals);
      else if (f.width <= 2) s.type = 7 + u;
      else if (f.width <= 4) s.type = 9 + u;
      else if (f.width <= 9) s.type = 11 + u;
      else if (f.width <= 19) s.type = 13 + u;
      else s.type = 15 + u;
      break;
    default:
      break;
  }
  return c;
}

void check_field_for_column(const field_layout& f, const char* name, int32_t type) {
  // Floating and integer fields accept the same class, so either can carry a numeric column. "W"
  // accepts any type, and an unknown letter accepts none.
  const int32_t cls = storage_type_class(type);
  bool fits;
  switch (f.letter) {
    case 'A':
    case 'L':
      fits = cls == 1;
      break;
    case 'D':
      fits = cls == 3;
      break;
    case 'F':
    case 'I':
      fits = cls == 2;
      break;
    case 'W':
      fits = true;
      break;
    default:
      fits = false;
      break;
  }
  if (!fits) raise(1926, name);
}

}  // namespace tabrix::io
