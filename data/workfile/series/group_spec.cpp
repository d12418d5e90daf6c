/*
 * Writes and reads the stored form of a group. Writing puts the carried member objects into the
 * file first and then one list record that refers to them by table index. Reading rebuilds the
 * list from its text against a page and steps past those indexes. One flag, whether members are
 * carried, decides the record type on output and is set from the type on input.
 */
#include "data/workfile/series/group_spec.h"

#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/object_transfer.h"
#include "data/workfile/series/dependency_groups.h"
#include "data/workfile/series/group_record.h"
#include "data/workfile/data_records.h"
#include "data/workfile/page.h"

namespace {

// The member objects a stored group carries: each page object once, in member order (members
// standing for missing names carry nothing).
std::vector<nobject*> carried_objects(const var_list& list) {
  std::vector<nobject*> objects;
  std::unordered_set<const nobject*> seen;
  for (int i = 0; i < list.Count(); ++i) {
    nobject* obj = list.Member(i);
    // The qualified call takes the name held by the nobject base, not one an override might
    // supply.
    if (!obj || member_on_shared_na(list.Entry(i)) || obj->nobject::GetName().isNull()) continue;
    if (seen.insert(obj).second) objects.push_back(obj);
  }
  return objects;
}

// The load target is preferred as the page, with the current workfile as the fallback. The caller
// owns the returned object; on a null return the unique_ptr has already freed it.
object* read_group_spec_record(diskBuffer& b, workIOFile& file, bool) {
  auto* page = dynamic_cast<workfile*>(file.LoadTarget());
  if (!page) page = current_workfile();
  const int type = b.Entry().type;
  const vstring text = b.GetText("list string");
  if (ErrorCode()) return nullptr;
  auto spec = std::make_unique<group_spec>(page);
  spec->SetCarriesMembers(type == kRecStoredGroup);
  // A list text that does not parse still yields a specification; the rest of the record is then
  // left unread.
  if (!fill_stored_list(*spec, text)) return spec.release();
  if (type == kRecStoredGroup && !b.Keyed()) {
    // The read position moves past the member indexes; the objects stay where they are.
    const int32_t n = b.GetInt();
    if (ErrorCode()) return nullptr;
    // Each index takes four bytes, so a count that needs more bytes than the whole file is
    // rejected before the loop. The product is formed in 64 bits because a count of 536870912
    // would overflow an int.
    if (n < 0 || static_cast<int64_t>(n) * 4 > file.FileSize()) {
      SetErrorText(kErrBadWorkfile, vstring(), file.Spec().Path());
      return nullptr;
    }
    for (int32_t i = 0; i < n && !ErrorCode(); ++i) b.GetInt();
  }
  int32_t count = 0;
  // The dependencies text is rebuilt from the members, as for groups.
  if (!read_list_display_fields(b, *spec, false, count, nullptr)) return nullptr;
  return spec.release();
}

void register_once() {
  register_record_reader(kRecGroupSpec, &read_group_spec_record);
  register_record_reader(kRecStoredGroup, &read_group_spec_record);
}

}  // namespace

group_spec::group_spec(const series_list& group, bool carryMembers)
    : series_list(group), carryMembers_(carryMembers) {}

// Members must be written before the record, since their indexes exist only once they are in the
// file. An error at any member stops before the list record is written.
void group_spec::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  std::vector<int32_t> indexes;
  if (carryMembers_ && file.IsBinary())
    for (nobject* obj : carried_objects(*this)) {
      const int32_t index = write_page_object(*obj, file);
      if (ErrorCode()) return;
      indexes.push_back(index);
    }
  StoredListRecord record;
  record.list = this;
  record.type = RecordType();
  record.text = GetText(true, false);
  record.dependencies = DependencyNames();
  if (ErrorCode()) return;
  // The record only points at the local vector, which outlives the write call below.
  if (carryMembers_) record.memberIndexes = &indexes;
  write_list_record(file, entry, record);
}

void register_group_spec_record_readers() {
  static std::once_flag once;
  std::call_once(once, register_once);
}
