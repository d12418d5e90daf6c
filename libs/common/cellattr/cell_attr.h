#pragma once
// Cell attributes: the look of a dataset column or cell (type, colours, font, justification,
// merge, borders, display format). This is the one definition shared, as a binary interface, by
// the main program and the dataset library: the four value operations keep their slot order and
// the value layouts below are fixed.
#include <cstddef>
#include <cstdint>

namespace tabrix::common {

enum ds_ext_attr_kind : int32_t {
  kAttrType = 0,
  kAttrTextColor = 1,
  kAttrFillColor = 2,
  kAttrFont = 3,
  kAttrHorzJust = 4,
  kAttrMergeRange = 5,
  kAttrBorder = 6,
  kAttrDispFmt = 7,
};

class ds_ext_cell_attr {
 public:
  explicit ds_ext_cell_attr(int32_t kind) : kind(kind) {}
  // Slots 1-4 of the interface.
  virtual int32_t ValueSize() const = 0;
  virtual void GetValue(void* out) const = 0;
  virtual void SetValue(const void* in) = 0;
  virtual ds_ext_cell_attr* Clone() const = 0;
  // Declared after the four operations so that their slots stay first; lets owners delete
  // through the base.
  virtual ~ds_ext_cell_attr() = default;

  // Binary record: kind (4 bytes LE), length = value size + 4, value bytes. Returns bytes written.
  int32_t write_record(uint8_t* destination) const;
  static int32_t record_size(const ds_ext_cell_attr& a) { return 8 + a.ValueSize(); }
  // Reads the record at `cursor` (records end at `end`). Same kind: the value is taken, the
  // cursor is left at the value and the result is true. Otherwise the cursor moves to the next
  // record (or to `end` for a malformed one) and the result is false.
  bool apply_record(const uint8_t*& cursor, const uint8_t* end);

  int32_t kind;
};

// A 32-bit value attribute: type, justification, merge range, border.
class ds_ext_int_attr : public ds_ext_cell_attr {
 public:
  ds_ext_int_attr(int32_t kind, int32_t value) : ds_ext_cell_attr(kind), value(value) {}
  int32_t ValueSize() const override { return 4; }
  void GetValue(void* out) const override;
  void SetValue(const void* in) override;
  ds_ext_cell_attr* Clone() const override { return new ds_ext_int_attr(kind, value); }
  int32_t value;
};

class ds_ext_type_attr : public ds_ext_int_attr {
 public:
  explicit ds_ext_type_attr(int32_t type) : ds_ext_int_attr(kAttrType, type) {}
  ds_ext_cell_attr* Clone() const override { return new ds_ext_type_attr(value); }
};
class ds_ext_horzjust_attr : public ds_ext_int_attr {
 public:
  explicit ds_ext_horzjust_attr(int32_t code) : ds_ext_int_attr(kAttrHorzJust, code) {}
  ds_ext_cell_attr* Clone() const override { return new ds_ext_horzjust_attr(value); }
};
class ds_ext_merge_range_attr : public ds_ext_int_attr {
 public:
  explicit ds_ext_merge_range_attr(int32_t merged) : ds_ext_int_attr(kAttrMergeRange, merged) {}
  ds_ext_cell_attr* Clone() const override { return new ds_ext_merge_range_attr(value); }
};
class ds_ext_border_attr : public ds_ext_int_attr {
 public:
  explicit ds_ext_border_attr(int32_t bits) : ds_ext_int_attr(kAttrBorder, bits) {}
  ds_ext_cell_attr* Clone() const override { return new ds_ext_border_attr(value); }
};

// Colour 0x00BBGGRR with its text form; the value bytes are the colour alone.
class ds_ext_color_attr : public ds_ext_cell_attr {
 public:
  ds_ext_color_attr(int32_t kind, uint32_t color, const char* text);
  int32_t ValueSize() const override { return 4; }
  void GetValue(void* out) const override;
  void SetValue(const void* in) override;
  ds_ext_cell_attr* Clone() const override { return new ds_ext_color_attr(kind, color, color_text); }
  uint32_t color;
  char color_text[9];
};
class ds_ext_textcolor_attr : public ds_ext_color_attr {
 public:
  explicit ds_ext_textcolor_attr(uint32_t color) : ds_ext_color_attr(kAttrTextColor, color, "FF000000") {}
};
class ds_ext_fillcolor_attr : public ds_ext_color_attr {
 public:
  explicit ds_ext_fillcolor_attr(uint32_t color) : ds_ext_color_attr(kAttrFillColor, color, "FFFFFFFF") {}
};

// Face name (31 characters and a NUL; longer names are cut) and logical height: 36 value bytes.
class ds_ext_font_attr : public ds_ext_cell_attr {
 public:
  ds_ext_font_attr(const char* face, int32_t height);
  int32_t ValueSize() const override { return 36; }
  void GetValue(void* out) const override;
  void SetValue(const void* in) override;
  ds_ext_cell_attr* Clone() const override { return new ds_ext_font_attr(face, height); }
  char face[32];
  int32_t height;
};

// Display format text (31 characters and a NUL; longer texts are cut): 32 value bytes.
class ds_ext_dispfmt_attr : public ds_ext_cell_attr {
 public:
  explicit ds_ext_dispfmt_attr(const char* format);
  int32_t ValueSize() const override { return 32; }
  void GetValue(void* out) const override;
  void SetValue(const void* in) override;
  ds_ext_cell_attr* Clone() const override { return new ds_ext_dispfmt_attr(format); }
  char format[32];
};

// "FF" then the red, green and blue bytes of a 0x00BBGGRR colour in upper-case hexadecimal.
void color_argb_text(uint32_t color, char out[9]);

// Copies a text into a fixed field of `size` bytes, cut to size - 1 characters, NUL-terminated
// and NUL-padded.
void copy_text_field(char* field, size_t size, const char* text);

}  // namespace tabrix::common
