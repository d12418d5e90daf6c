/*
 * Copies, edits and stores one table cell with its optional attribute list. Numbers and inline
 * text share the ten-byte area; their setters leave kind alone, so the caller has to set it to
 * match. The attribute list is created when the first attribute is stored, and a null list reads
 * as every attribute being absent. Write and Read handle the fixed part in the same field order,
 * and Read tells the caller whether attributes follow. Those are written by WriteAttributes and
 * read back one at a time by ReadAttribute, after the caller has taken each kind.
 */
#include "output/tables/cell_record.h"

#include <algorithm>
#include <cstring>

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "platform/tabrixcommon/na.h"

// The pointer leads into the list's vector, so it is valid only until the list is next changed.
const CellAttribute* CellAttributeList::Find(uint8_t kind) const {
  for (const CellAttribute& a : items_)
    if (a.kind == kind) return &a;
  return nullptr;
}

void CellAttributeList::Replace(const CellAttribute& element) {
  for (CellAttribute& a : items_)
    if (a.kind == element.kind) {
      // Overwriting in place keeps the element's position, and so the stored order.
      a = element;
      return;
    }
  items_.push_back(element);
}

void CellAttributeList::Remove(uint8_t kind) {
  items_.erase(std::remove_if(items_.begin(), items_.end(), [kind](const CellAttribute& a) { return a.kind == kind; }),
               items_.end());
}

// Deep copy: the two owned objects are cloned, so the records share nothing. The copy constructor
// also goes through here, so a new field must be added by hand or copies will lose it.
CellRecord& CellRecord::operator=(const CellRecord& other) {
  if (this == &other) return *this;
  flags = other.flags;
  attributes = other.attributes ? std::make_unique<CellAttributeList>(*other.attributes) : nullptr;
  kind = other.kind;
  color = other.color;
  indent = other.indent;
  font = other.font;
  format = other.format;
  area = other.area;
  text = other.text ? std::make_unique<std::string>(*other.text) : nullptr;
  return *this;
}

void CellRecord::Clear() {
  text.reset();
  attributes.reset();
  flags &= ~cellflag::kDoubleRule;
  kind = kCellNone;
  color = 0;
  indent = 0;
  font = -1;
  area.fill(0);
}

double CellRecord::Number() const {
  double x;
  // The number sits in bytes 2 to 9, behind ext1 and ext2, where a double need not be aligned;
  // hence memcpy instead of a cast.
  std::memcpy(&x, area.data() + 2, sizeof x);
  return x;
}

void CellRecord::SetNumber(double x) { std::memcpy(area.data() + 2, &x, sizeof x); }

std::string CellRecord::InlineText() const {
  const auto* chars = reinterpret_cast<const char*>(area.data());
  // The length is bounded because ten nonzero bytes would leave no terminator.
  return std::string(chars, strnlen(chars, area.size()));
}

void CellRecord::SetInlineText(const std::string& value) {
  // Clearing first removes the tail of a longer earlier text. Inline text starts at byte 0, so it
  // also overwrites ext1, ext2 and any number.
  area.fill(0);
  std::memcpy(area.data(), value.data(), std::min<size_t>(value.size(), kInlineTextMax));
}

std::string CellRecord::Text() const {
  if (kind == kCellInlineText) return InlineText();
  // A long-text record without a string reads as empty.
  if (kind == kCellLongText && text) return *text;
  return {};
}

CellAttributeList& CellRecord::List() {
  if (!attributes) attributes = std::make_unique<CellAttributeList>();
  return *attributes;
}

std::string CellRecord::Comment() const {
  const CellAttribute* a = attributes ? attributes->Find(kAttrComment) : nullptr;
  return a ? a->text : std::string();
}

// An empty value removes the comment. A changed comment is removed and appended again, so it moves
// to the end of the list, unlike a changed prefix or suffix.
void CellRecord::SetComment(const std::string& value) {
  if (attributes) attributes->Remove(kAttrComment);
  if (value.empty()) return;
  CellAttribute a;
  a.kind = kAttrComment;
  a.text = value;
  List().Replace(a);
}

int CellRecord::AttributeIndex(uint8_t kind) const {
  const CellAttribute* a = attributes ? attributes->Find(kind) : nullptr;
  return a ? a->index : -1;
}

void CellRecord::SetAttributeIndex(uint8_t kind, int index) {
  // Negative means remove, matching the -1 that AttributeIndex reports for an absent attribute.
  if (index < 0) {
    if (attributes) attributes->Remove(kind);
    return;
  }
  CellAttribute a;
  a.kind = kind;
  a.index = index;
  List().Replace(a);
}

double CellRecord::ColorValue(bool isText) const {
  const CellAttribute* a = attributes ? attributes->Find(isText ? kAttrTextColorValue : kAttrFillColorValue) : nullptr;
  return a ? a->value : dNA;
}

void CellRecord::SetColorValue(double x, bool isText) {
  CellAttribute a;
  a.kind = isText ? kAttrTextColorValue : kAttrFillColorValue;
  a.value = x;
  List().Replace(a);
}

void CellRecord::Write(diskBuffer& buffer) const {
  // The keyed form leaves out a value equal to its default: the defaults are those Read assumes.
  buffer.PutInt(static_cast<int32_t>(flags), "fmt", 4);
  // The flag says that a list exists, even one emptied by removals; WriteAttributes then writes
  // just the end code.
  buffer.PutInt(attributes ? 1 : 0, "has attr");
  buffer.PutChar(kind, "type");
  buffer.PutChar(color, "color");
  buffer.PutChar(indent, "indent", 1);
  // The font travels as an unsigned byte, so -1 is stored as 0xFF and becomes -1 again through the
  // int8_t cast in Read.
  buffer.PutChar(static_cast<uint8_t>(font), "font", 0xFF);
  buffer.PutShort(static_cast<int16_t>(format), "format", static_cast<int16_t>(kDefaultCellFormat));
  buffer.PutChar(area[0], "ext1");
  buffer.PutChar(area[1], "ext2");
  if (!buffer.Keyed()) buffer.PutBytes(area.data() + 2, 8);
}

bool CellRecord::Read(diskBuffer& buffer) {
  flags = static_cast<uint32_t>(buffer.GetInt("fmt", 4));
  const bool hasAttributes = buffer.GetInt("has attr") != 0;
  kind = buffer.GetChar("type");
  color = buffer.GetChar("color");
  indent = buffer.GetChar("indent", 1);
  font = static_cast<int8_t>(buffer.GetChar("font", 0xFF));
  format = static_cast<uint16_t>(buffer.GetShort("format", static_cast<int16_t>(kDefaultCellFormat)));
  if (buffer.Keyed()) {
    // The keyed form carries no payload, so Number() gives 0 after such a read.
    area.fill(0);
    area[0] = buffer.GetChar("ext1");
    area[1] = buffer.GetChar("ext2");
  } else {
    // In the binary form ext1, ext2 and the payload lie back to back, so one read covers what
    // Write put out in three calls.
    buffer.GetBytes(area.data(), 10);
  }
  return hasAttributes;
}

namespace {
// The sizes must agree with the data WriteAttribute puts after them, since a reader skips by them:
// two shorts make 4, a double 8. Comments are cut at 32767 bytes, the most an int16_t holds.
int16_t element_size(const CellAttribute& a) {
  switch (a.kind) {
    case kAttrComment: return static_cast<int16_t>(std::min<size_t>(a.text.size(), 32767));
    case kAttrPrefix:
    case kAttrSuffix: return 4;
    case kAttrTextColorValue:
    case kAttrFillColorValue: return 8;
    default: return 0;
  }
}
}  // namespace

int64_t CellRecord::AttributesSize() const {
  // 2 bytes are for the end code, and each element adds 4 for its kind and size. A five-character
  // comment plus a prefix take 2 + (4+5) + (4+4) = 19.
  int64_t size = 2;
  if (attributes)
    for (const CellAttribute& a : attributes->Items()) size += 4 + element_size(a);
  return size;
}

void CellRecord::WriteAttribute(diskBuffer& buffer, const CellAttribute& a) {
  const int16_t size = element_size(a);
  buffer.PutShort(a.kind, "type");
  buffer.PutShort(size, "size");
  switch (a.kind) {
    case kAttrComment: buffer.PutChars(a.text.data(), size, "sval"); break;
    case kAttrPrefix:
    case kAttrSuffix:
      buffer.PutShort(static_cast<int16_t>(a.index), "ival", -1);
      buffer.PutShort(0, "imm");
      break;
    case kAttrTextColorValue:
    case kAttrFillColorValue: buffer.PutDouble(a.value, "dval"); break;
    default: break;
  }
}

void CellRecord::WriteAttributes(diskBuffer& buffer) const {
  if (attributes)
    for (const CellAttribute& a : attributes->Items()) WriteAttribute(buffer, a);
  // The end code stands where the next kind would be, and is written even when there is no list.
  buffer.PutShort(kAttrListEnd, "type");
}

void CellRecord::ReadAttribute(diskBuffer& buffer, int16_t elementKind) {
  const int16_t size = buffer.GetShort("size");
  if ((ErrorCode() != 0) || size < 0) return;
  CellAttribute a;
  a.kind = static_cast<uint8_t>(elementKind);
  switch (elementKind) {
    case kAttrComment: {
      a.text.assign(static_cast<size_t>(size), '\0');
      buffer.GetChars(a.text.data(), size, "sval");
      // Cuts the text at its first zero byte, so padding counted in size does not become part of
      // the comment.
      a.text.resize(strnlen(a.text.c_str(), a.text.size()));
      break;
    }
    // Prefixes and fill colour values are read like their counterparts, so they survive a
    // save and open.
    case kAttrPrefix:
    case kAttrSuffix:
      a.index = buffer.GetShort("ival", -1);
      buffer.GetShort("imm");
      // Bytes beyond the known fields are skipped, leaving the buffer at the next kind.
      if (size > 4) buffer.SkipBytes(size - 4);
      break;
    case kAttrTextColorValue:
    case kAttrFillColorValue:
      a.value = buffer.GetDouble("dval");
      if (size > 8) buffer.SkipBytes(size - 8);
      break;
    default:
      buffer.SkipBytes(size);
      return;
  }
  // After a failed read the half-filled element is dropped.
  if (!(ErrorCode() != 0)) List().Replace(a);
}
