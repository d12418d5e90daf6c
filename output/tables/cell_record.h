#pragma once
// The stored form of one table cell and the list of further attributes that hangs off it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/tables/table_flags.h"

class diskBuffer;

enum CellAttributeKind : uint8_t {
  kAttrComment = 1,
  kAttrPrefix = 14,
  kAttrSuffix = 15,
  kAttrTextColorValue = 18,
  kAttrFillColorValue = 19,
  kAttrComboInfo = 20,
};
inline constexpr int16_t kAttrListEnd = 99;

struct CellAttribute {
  uint8_t kind = 0;
  std::string text;   // comment
  int32_t index = -1; // prefix or suffix: slot of the table's string list
  double value = 0;   // colour-map value
  bool operator==(const CellAttribute&) const = default;
};

// At most one element of each kind, kept in the order they were added.
class CellAttributeList {
public:
  const CellAttribute* Find(uint8_t kind) const;
  void Replace(const CellAttribute& element);  // replaces the element of its kind or appends
  void Remove(uint8_t kind);
  bool Empty() const { return items_.empty(); }
  const std::vector<CellAttribute>& Items() const { return items_; }
  bool operator==(const CellAttributeList&) const = default;

private:
  std::vector<CellAttribute> items_;
};

// One grid position. Text of up to nine characters lives in the inline area; longer text and the
// chosen text of a drop-down cell are owned strings.
struct CellRecord {
  uint32_t flags = cellflag::kJustCentre;
  std::unique_ptr<CellAttributeList> attributes;
  uint8_t kind = kCellNone;
  uint8_t color = 0;   // 0: the table's colours; n: colour combination n - 1
  uint8_t indent = 1;  // points
  int8_t font = -1;    // -1: the table font
  uint16_t format = kDefaultCellFormat;
  std::array<uint8_t, 10> area{};  // ext1, ext2 and the 8 payload bytes
  std::unique_ptr<std::string> text;

  CellRecord() = default;
  CellRecord(const CellRecord& other) { *this = other; }
  CellRecord& operator=(const CellRecord& other);
  CellRecord(CellRecord&&) noexcept = default;
  CellRecord& operator=(CellRecord&&) noexcept = default;

  // Drops contents, attribute list, colour, font, indent (to 0) and the double rule; keeps the
  // other flags and the display format.
  void Clear();

  double Number() const;
  void SetNumber(double x);
  std::string InlineText() const;
  void SetInlineText(const std::string& text);  // at most nine characters are kept
  // The text of a text record (long or inline); empty for other kinds.
  std::string Text() const;
  bool IsText() const { return kind == kCellLongText || kind == kCellInlineText; }

  // Attribute accessors.
  std::string Comment() const;
  void SetComment(const std::string& text);
  int Prefix() const { return AttributeIndex(kAttrPrefix); }
  int Suffix() const { return AttributeIndex(kAttrSuffix); }
  void SetPrefix(int index) { SetAttributeIndex(kAttrPrefix, index); }
  void SetSuffix(int index) { SetAttributeIndex(kAttrSuffix, index); }
  double ColorValue(bool isText) const;
  void SetColorValue(double x, bool isText);

  // The fixed part of the record through the file layer; in the keyed form "extval" is left out.
  void Write(diskBuffer& buffer) const;
  // Returns whether the record says an attribute list follows.
  bool Read(diskBuffer& buffer);
  // One element of a stored attribute list (after its kind); unknown kinds are skipped by size.
  void ReadAttribute(diskBuffer& buffer, int16_t kind);
  void WriteAttributes(diskBuffer& buffer) const;
  // One element: "type", "size" and its data (an item of the keyed "attr" array).
  static void WriteAttribute(diskBuffer& buffer, const CellAttribute& element);
  // Size in bytes of the stored attribute list, its end code included.
  int64_t AttributesSize() const;

  static constexpr int64_t kStoredSize = 4 + 4 + 4 + 2 + 2 + 8;  // 24 bytes in the binary form

private:
  int AttributeIndex(uint8_t kind) const;
  void SetAttributeIndex(uint8_t kind, int index);
  CellAttributeList& List();
};
