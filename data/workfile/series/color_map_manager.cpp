/*
 * Holds owned colour maps in a growable table of slots and finds the one that colours a text or a
 * fill. AddMap searches for a free slot in the plain manager, while the other two go through
 * PutMapAt to a fixed slot; GetMap finds the map again. The active index is kept beside the table,
 * not tied to it, so it can point at a slot emptied since, and GetMap then gives null. A group's
 * manager also reaches into its members' managers, for which SetOwner must have given it the
 * group.
 */
#include "data/workfile/series/color_map_manager.h"

#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"

ColorMapMgr::~ColorMapMgr() = default;

ColorMap* ColorMapMgr::GetMap(int index) const {
  // The active index may itself be -1, which the range check below turns into null.
  if (index == -1) index = active_;
  if (index < 0 || index >= SlotCount()) return nullptr;
  return slots_[static_cast<size_t>(index)].get();
}

bool ColorMapMgr::PutMapAt(std::unique_ptr<ColorMap>& map, int index) {
  // The map is moved from only on success, so a refused one stays with the caller. Negative
  // indexes must go before the cast to size_t.
  if (!map || index < 0) return false;
  if (index >= SlotCount()) slots_.resize(static_cast<size_t>(index) + kColorMapGrowth);
  auto& slot = slots_[static_cast<size_t>(index)];
  if (slot) return false;
  slot = std::move(map);
  return true;
}

int ColorMapMgr::AddMap(std::unique_ptr<ColorMap> map, bool) {
  if (!map) return -1;
  int index = 0;
  while (index < SlotCount() && slots_[static_cast<size_t>(index)]) ++index;
  // A full table of 100 slots grows to 105, and the map lands in slot 100.
  if (index == SlotCount()) slots_.resize(slots_.size() + kColorMapGrowth);
  slots_[static_cast<size_t>(index)] = std::move(map);
  if (index == 0) active_ = 0;
  return index;
}

void ColorMapMgr::SetActive(int index) {
  if (index == -1 || (index >= 0 && index < SlotCount() && slots_[static_cast<size_t>(index)])) active_ = index;
}

int ColorMapMgr::MapCount() const {
  int n = 0;
  for (const auto& slot : slots_) n += slot ? 1 : 0;
  return n;
}

void ColorMapMgr::DeleteMapAt(int index) {
  // The active index and the table's size stay as they are.
  if (index >= 0 && index < SlotCount()) slots_[static_cast<size_t>(index)].reset();
}

void ColorMapMgr::CopyFrom(const ColorMapMgr& other) {
  slots_.clear();
  slots_.resize(other.slots_.size());
  for (size_t i = 0; i < other.slots_.size(); ++i)
    if (other.slots_[i]) slots_[i] = other.slots_[i]->Clone();
  active_ = other.active_;
}

void ColorMapMgr::SetOwner(nobject* owner) {
  for (auto& slot : slots_)
    if (slot) slot->SetSource(owner);
}

int ColorMapMgr::NamesChanged(const std::string& names) const {
  int reading = 0;
  for (const auto& slot : slots_)
    if (slot && !slot->expression.empty() && slot->ExpressionNames(names)) ++reading;
  return reading;
}

int SingleTextFillColorMapMgr::AddMap(std::unique_ptr<ColorMap> map, bool text) {
  // An occupied slot gives -1 and the new map is destroyed, so a replacement needs DeleteMapFor
  // first.
  const int index = text ? 0 : 1;
  return PutMapAt(map, index) ? index : -1;
}

int GroupColorMapMgr::AddMap(std::unique_ptr<ColorMap> map, bool text) {
  const int index = text ? 0 : 1;
  return PutMapAt(map, index) ? index : -1;
}

void GroupColorMapMgr::SetOwner(nobject* owner) {
  group_ = dynamic_cast<var_list*>(owner);
  ColorMapMgr::SetOwner(owner);
}

int GroupColorMapMgr::NamesChanged(const std::string& names) const {
  int reading = 0;
  if (group_)
    for (int i = 0; i < group_->Count(); ++i)
      if (auto* s = dynamic_cast<series*>(group_->Member(i))) reading += s->NotifyColorMaps(vstring(names));
  return reading + ColorMapMgr::NamesChanged(names);
}

ColorMap* GroupColorMapMgr::MapForColumn(int column, bool text) const {
  const int16_t source = text ? textSource : fillSource;
  if (source == kFromSeries) {
    // Columns count from 1 and members from 0: column 3 is Member(2).
    if (!group_ || column < 1 || column > group_->Count()) return nullptr;
    auto* s = dynamic_cast<series*>(group_->Member(column - 1));
    ColorMapMgr* own = s ? s->ColorMaps() : nullptr;
    return own ? own->GetMap(text ? 0 : 1) : nullptr;
  }
  if (source == kCustom && column != 0) return GetMap(text ? 0 : 1);
  return nullptr;
}

std::unique_ptr<ColorMapMgr> make_color_map_mgr_of_type(int typeCode) {
  switch (typeCode) {
    case ColorMapMgr::kPlain: return std::make_unique<ColorMapMgr>();
    case ColorMapMgr::kTextFill: return std::make_unique<SingleTextFillColorMapMgr>();
    case ColorMapMgr::kGroup: return std::make_unique<GroupColorMapMgr>();
    default: return nullptr;
  }
}
