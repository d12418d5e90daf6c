#pragma once
// The group specification: the stored form of a group that travels without its page (a stored
// group, a dated-data-table template). It is written as record 45, or 31 when it carries its
// member objects (written into the file before it, their table indexes in the record; binary
// form only). Read into a page it behaves as a group of that page whose list text finds the
// page's objects; the carried members are not read back as objects (they are the stored-group
// loader's), and the transforms in the record are not read back.
#include <cstdint>

#include "data/workfile/series/var_list.h"

inline constexpr int kRecStoredGroup = 31;
inline constexpr int kRecGroupSpec = 45;

class group_spec final : public series_list {
public:
  explicit group_spec(workfile* page) : series_list(page) {}
  // The group's members and display state; with carryMembers the record carries the member
  // objects (type 31).
  group_spec(const series_list& group, bool carryMembers);

  int RecordType() const override { return carryMembers_ ? kRecStoredGroup : kRecGroupSpec; }
  void Write(workIOFile& file, ObjEntry& entry) override;
  bool CarriesMembers() const { return carryMembers_; }
  void SetCarriesMembers(bool on) { carryMembers_ = on; }

private:
  bool carryMembers_ = false;
};

// Registers the readers of records 45 and 31 (idempotent).
void register_group_spec_record_readers();
