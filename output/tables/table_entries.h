#pragma once
// The reference-counted attribute tables that cells name by index: fonts, colours, colour
// combinations and strings. A deleted entry leaves an empty slot, so indexes never move.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The logical-font description of a table font, height in points.
struct LogFont {
  int32_t height = 9;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  char faceName[32] = "Arial";

  static constexpr int kStoredSize = 60;
  // Equal in height, width, weight, italic, underline, strike-out, pitch and family and face
  // name (ASCII case folded).
  bool SameFont(const LogFont& other) const;
  void Encode(uint8_t out[kStoredSize]) const;
  static LogFont Decode(const uint8_t in[kStoredSize]);
  std::string Face() const { return std::string(faceName, strnlen(faceName, sizeof faceName)); }
  void SetFace(const std::string& face);
};

// "Arial", 9 points; weight 700 for the bold heading variant.
LogFont default_table_font(bool bold = false);

struct TableEntry {
  int32_t uses = 0;
};

struct LogFontEntry : TableEntry {
  LogFont font;
  bool Equals(const LogFontEntry& o) const { return font.SameFont(o.font); }
};

struct ColorEntry : TableEntry {
  int32_t color = 0;   // 0x00BBGGRR, or a colour-map index when useMap is set
  int32_t useMap = 0;
  bool Equals(const ColorEntry& o) const { return color == o.color && useMap == o.useMap; }
};

struct ColorComboEntry : TableEntry {
  uint8_t text = 255;  // colour-table index, 255: the table default
  uint8_t fill = 255;
  bool Equals(const ColorComboEntry& o) const { return text == o.text && fill == o.fill; }
};

struct VStringEntry : TableEntry {
  std::string text;
  bool Equals(const VStringEntry& o) const { return text == o.text; }
};

template <typename Entry>
class PtrTable {
public:
  // Looks for an equal entry from slot `from` on; when found the new entry is dropped and that
  // slot returned. Otherwise the entry goes to `index` (growing the table), or with a negative
  // index to the first empty slot or the end.
  int FindOrAdd(const Entry& entry, int index = -1, int from = 0) {
    for (size_t i = static_cast<size_t>(from < 0 ? 0 : from); i < slots_.size(); ++i)
      if (slots_[i] && slots_[i]->Equals(entry)) return static_cast<int>(i);
    return Put(entry, index);
  }
  // Stores the entry without looking for an equal one.
  int Put(const Entry& entry, int index = -1) {
    if (index < 0) {
      index = static_cast<int>(slots_.size());
      for (size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i]) {
          index = static_cast<int>(i);
          break;
        }
    }
    if (static_cast<size_t>(index) >= slots_.size()) slots_.resize(static_cast<size_t>(index) + 1);
    if (!slots_[index]) ++count_;
    slots_[index] = std::make_unique<Entry>(entry);
    return index;
  }
  int Find(const Entry& entry) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i] && slots_[i]->Equals(entry)) return static_cast<int>(i);
    return -1;
  }
  void RemoveAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= slots_.size() || !slots_[index]) return;
    slots_[index].reset();
    --count_;
  }
  void RemoveAll() {
    slots_.clear();
    count_ = 0;
  }
  Entry* At(int index) const {
    return index >= 0 && static_cast<size_t>(index) < slots_.size() ? slots_[index].get() : nullptr;
  }
  void AddUse(int index) {
    if (Entry* e = At(index)) ++e->uses;
  }
  // Lowers the use count; in compact mode an entry whose count reaches 0 is removed. Returns
  // whether it was removed.
  bool ReleaseUse(int index, bool compact) {
    Entry* e = At(index);
    if (!e) return false;
    if (e->uses > 0) --e->uses;
    if (compact && e->uses == 0) {
      RemoveAt(index);
      return true;
    }
    return false;
  }
  void ResetUses() {
    for (auto& s : slots_)
      if (s) s->uses = 0;
  }
  int Count() const { return count_; }
  int Slots() const { return static_cast<int>(slots_.size()); }

private:
  std::vector<std::unique_ptr<Entry>> slots_;
  int count_ = 0;
};
