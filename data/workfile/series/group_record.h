#pragma once
// The stored form of a group: its list text and the display state each member keeps (format,
// sort field, transformation), in one record of type 30, or 161 when the member count needs
// 32-bit fields. The group specification (group_spec.h) writes the same record as 45 or 31.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class diskBuffer;
class ObjEntry;
class series_list;
class var_list;
class workfile;
class workIOFile;

inline constexpr int kRecGroup = 30;
inline constexpr int kRecWideGroup = 161;
// Member counts from this one on are written as type 161.
inline constexpr int kWideGroupMembers = 0x7FFF;

// Registers the readers of both group record types (idempotent).
void register_group_record_readers();

// One list record: the group object (30, 161) and the group specification (45, or 31 when it
// carries the table indexes of its member objects, written into the file before it).
struct StoredListRecord {
  const var_list* list = nullptr;
  int type = kRecGroup;
  vstring text;
  vstring dependencies;
  const std::vector<int32_t>* memberIndexes = nullptr;  // binary form only
  // Fields a kind of list adds at the end (the group's colour maps).
  std::function<void(diskBuffer&)> listFields;
};
void write_list_record(workIOFile& file, ObjEntry& entry, const StoredListRecord& record);

// The fields after the list text that every list record shares: table settings (passed over),
// member count, dependencies text, format, descending flag and the members' formats and sort
// fields. wide: 32-bit counts (type 161). False with the error set.
bool read_list_display_fields(diskBuffer& b, var_list& list, bool wide, int32_t& count, vstring* dependencies);
// A list parsed from a stored list text, names not on the page standing as placeholders;
// complete is false when the text failed to parse (the members parsed so far stay).
std::unique_ptr<series_list> parse_stored_list(workfile* page, const vstring& text, bool& complete);
bool fill_stored_list(series_list& list, const vstring& text);
