#pragma once
// The colour maps of one object, in a table of slots. A series keeps a text-and-fill manager
// (slot 0 text, slot 1 fill); a group keeps a group manager, whose two map sources say per
// colour whether its columns take no map (0), their own series' map (1) or the group's (2).
// Stored as record 150 inside the record of its owner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/workfile/series/color_map.h"

class var_list;

inline constexpr int kColorMapSlots = 100;
inline constexpr int kColorMapGrowth = 5;

class ColorMapMgr : public object {
public:
  enum Type : int { kPlain = 0, kTextFill = 1, kGroup = 2 };
  ColorMapMgr() : slots_(kColorMapSlots) {}
  ~ColorMapMgr() override;
  virtual int TypeCode() const { return kPlain; }
  int RecordType() const override { return kRecColorMapMgr; }
  void Write(workIOFile& file, ObjEntry& entry) override;
  virtual void WriteExtra(diskBuffer&) const {}
  virtual void ReadExtra(diskBuffer&) {}
  virtual int ExtraSize() const { return 0; }

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  // Index -1 is the active map; null for an index outside the table or an empty slot.
  ColorMap* GetMap(int index) const;
  // Stores map at index (the table grows to index + 5 slots when needed); false, storing
  // nothing, for no map or an occupied slot.
  bool PutMapAt(std::unique_ptr<ColorMap>& map, int index);
  // The text (slot 0) or fill (slot 1) map; the plain manager has one map for both.
  virtual ColorMap* MapFor(bool text) const { return GetMap(0); }
  // Puts a map in the first empty slot (plain), or in its colour's slot; the index, -1 for none.
  virtual int AddMap(std::unique_ptr<ColorMap> map, bool text);
  int ActiveIndex() const { return active_; }
  void SetActive(int index);
  int MapCount() const;
  void DeleteMapAt(int index);
  void DeleteMapFor(bool text) { DeleteMapAt(text ? 0 : 1); }
  // The other manager's maps cloned into the same slots, and its active index.
  void CopyFrom(const ColorMapMgr& other);
  // Attaches the manager read from a record to its series or group: every map's source becomes
  // the owner.
  virtual void SetOwner(nobject* owner);
  // The objects of these names changed (renamed, deleted, replaced): the number of maps whose
  // expression reads one of them, so the owner knows its views need colouring again.
  virtual int NamesChanged(const std::string& names) const;

  // Slots set as read from a record, active index as stored.
  void SetActiveAsRead(int index) { active_ = index; }

private:
  std::vector<std::unique_ptr<ColorMap>> slots_;
  int active_ = -1;
};

class SingleTextFillColorMapMgr final : public ColorMapMgr {
public:
  int TypeCode() const override { return kTextFill; }
  int ExtraSize() const override { return 2; }
  ColorMap* MapFor(bool text) const override { return GetMap(text ? 0 : 1); }
  int AddMap(std::unique_ptr<ColorMap> map, bool text) override;
};

class GroupColorMapMgr final : public ColorMapMgr {
public:
  enum Source : int16_t { kNone = 0, kFromSeries = 1, kCustom = 2 };
  int TypeCode() const override { return kGroup; }
  int ExtraSize() const override { return 4; }
  void WriteExtra(diskBuffer& b) const override;
  void ReadExtra(diskBuffer& b) override;
  ColorMap* MapFor(bool) const override { return nullptr; }
  int AddMap(std::unique_ptr<ColorMap> map, bool text) override;
  void SetOwner(nobject* owner) override;
  int NamesChanged(const std::string& names) const override;
  // The map that colours a column of the group's spreadsheet (columns count from 1).
  ColorMap* MapForColumn(int column, bool text) const;
  // The current custom map of a colour.
  ColorMap* CurrentMap(bool text) const { return GetMap(text ? 0 : 1); }
  var_list* Group() const { return group_; }
  int16_t textSource = kNone;
  int16_t fillSource = kNone;

private:
  var_list* group_ = nullptr;
};

// A blank manager of the record's type code, or null for an unknown one.
std::unique_ptr<ColorMapMgr> make_color_map_mgr_of_type(int typeCode);
