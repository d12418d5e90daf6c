/*
 * Stores a group as a record and rebuilds it. Writing and reading go through the same fields in
 * the same order: member text, table rows, count, dependencies, formats and sort keys, transforms,
 * color maps. The unkeyed form is read by position alone, so a change of order or width on one
 * side needs the same change on the other. When reading, the file's version decides which fields
 * are expected, and the member text is parsed first because the later settings are attached by
 * member index.
 */
#include "data/workfile/series/group_record.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/object_transfer.h"
#include "core/objects/record_helpers.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/color_map_records.h"
#include "data/workfile/series/group_spec.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

// File versions from which the fields of the record exist.
constexpr int32_t kVersionTableSettings = 800013;  // "n" (greater than)
constexpr int32_t kVersionCounts = 800019;         // "count" and "dependencies" (at least)
constexpr int32_t kVersionSortOrders = 800473;     // "format", "descending", "sort orders" (at least)
// The limits differ in kind: a file of exactly this version has no transforms yet, while one of
// exactly kVersionSortOrders already has its sort orders.
constexpr int32_t kVersionTransforms = 800609;     // "series transforms" (greater than)
constexpr int32_t kVersionColorMap = 801031;       // "has color map mgr" (greater than)

IOSpecification* spec_of(diskBuffer& b) { return &b.File()->Spec(); }

// Wide records hold a count in four bytes, others in two. get_count must be given the same flag,
// and countBytes in write_list_record follows the same rule.
void put_count(diskBuffer& b, bool wide, int32_t value, const char* name) {
  if (b.Keyed()) return;  // the keyed form counts its arrays
  if (wide) b.PutInt(value, name);
  else b.PutShort(static_cast<int16_t>(value), name);
}

int32_t get_count(diskBuffer& b, bool wide, const char* name) { return wide ? b.GetInt(name) : b.GetShort(name); }

// The number of items of a keyed array member, or -1 when the member is absent.
int64_t keyed_array_length(diskBuffer& b, const char* name) {
  // A member that was entered is left again, so the caller reads on at the level where it was.
  IOSpecification& spec = *spec_of(b);
  if (!spec.HasMember(name) || !spec.EnterMember(name, true)) return -1;
  const int64_t n = spec.ElementCount();
  spec.LeaveMember();
  return n;
}

// Table settings come from the dated-data-table layer, which keeps none in this program: a
// file that holds them has its table records passed over.
void skip_table_settings(diskBuffer& b, int32_t rows) {
  if (b.Keyed()) return;
  // The bound is inclusive: n = 0 passes over one entry, n = 2 three. The -1 that
  // write_list_record stores means none, and the caller does not come here for it.
  for (int32_t i = 0; i <= rows && !ErrorCode(); ++i) b.NextEntry();
}

}  // namespace

// The list must already hold its members. count returns the number stored in the file, which can
// differ from the list's own count and which the caller needs to read the transforms.
bool read_list_display_fields(diskBuffer& b, var_list& list, bool wide, int32_t& count, vstring* dependencies) {
  const int32_t version = b.File()->Version();
  const bool keyed = b.Keyed();
  int32_t rows = -1;
  if (keyed) {
    if (b.File()->Spec().HasMember("n")) rows = b.GetInt("n", -1);
    else rows = static_cast<int32_t>(keyed_array_length(b, "entry specs"));
  } else if (version > kVersionTableSettings) {
    rows = get_count(b, wide, "n");
  }
  if (rows >= 0) skip_table_settings(b, rows);
  count = 0;
  if (keyed) {
    // An absent array reports -1, which becomes a count of 0.
    if (b.File()->Spec().HasMember("count")) count = b.GetInt("count");
    else count = static_cast<int32_t>(std::max<int64_t>(keyed_array_length(b, "sort orders"), 0));
  } else if (version >= kVersionCounts) {
    count = get_count(b, wide, "count");
  }
  if (version >= kVersionCounts) {
    // The text is read even when the caller does not want it, because the unkeyed fields after it
    // are found only by reading past it.
    const vstring text = b.GetText("dependencies");
    if (dependencies) *dependencies = text;
  }
  if (ErrorCode()) return false;
  const int members = list.Count();
  if (version >= kVersionSortOrders) {
    list.SetListFormat(b.GetFormat("format"));
    list.SetDescendingObs(b.GetChar("descending") != 0);
    IOSpecArrayScope array(spec_of(b), "sort orders", count, true);
    const int64_t total = keyed ? (array.Entered() ? array.Count() : 0) : std::max(count, 0);
    for (int64_t i = 0; i < total && !ErrorCode(); ++i) {
      IOSpecItemScope item(array);
      // Both fields are read for every stored entry, but applied only where a member exists: with
      // 5 entries and 3 members, the last two are read and dropped.
      const DisplayFormat format = b.GetFormat("display format");
      // The cast restores the sign of a descending key: a stored byte of 254 becomes -2, the
      // second key, descending.
      const int key = static_cast<int8_t>(b.GetChar("sort field"));
      if (i < std::min(members, count)) {
        list.SetMemberFormat(static_cast<int>(i), format);
        list.SetMemberSortKey(static_cast<int>(i), key);
      }
    }
  }
  return !ErrorCode();
}

// Hands back the list even when parsing stopped early; complete tells the caller which case it is.
std::unique_ptr<series_list> parse_stored_list(workfile* page, const vstring& text, bool& complete) {
  auto list = std::make_unique<series_list>(page);
  complete = fill_stored_list(*list, text);
  return list;
}

// A failed parse clears the error state, so only the result shows that the list is incomplete. A
// null text succeeds and adds nothing.
bool fill_stored_list(series_list& list, const vstring& text) {
  ListParseOptions options;
  options.allowDuplicate = true;
  options.linkMode = 1;
  options.linkArgument = true;  // names not on the page yet stand as placeholders
  if (!text.isNull() && !list.Parse(text, options)) {
    // The members parsed so far stay; the rest of the record is not read.
    ClearError();
    return false;
  }
  return true;
}

namespace {

// The list passes to the caller on success; on the error paths its unique_ptr frees it.
object* read_group_record(diskBuffer& b, workIOFile& file, bool) {
  auto* page = dynamic_cast<workfile*>(file.LoadTarget());
  if (!page) page = current_workfile();
  const bool wide = b.Entry().type == kRecWideGroup;
  const int32_t version = file.Version();
  const bool keyed = b.Keyed();
  const vstring text = b.GetText("list string");
  if (ErrorCode()) return nullptr;
  bool complete = true;
  auto list = parse_stored_list(page, text, complete);
  if (!complete) return list.release();
  int32_t count = 0;
  if (!read_list_display_fields(b, *list, wide, count, nullptr)) return nullptr;
  const int members = list->Count();
  if (version > kVersionTransforms) {
    const int64_t n = std::max(count, 0);
    // Only the members' codes are kept; a damaged count cannot ask for more memory than that.
    const int64_t kept = std::min<int64_t>(members, n);
    // Codes that the file does not supply keep the default transform.
    std::vector<uint8_t> codes(static_cast<size_t>(kept), static_cast<uint8_t>(kTransformDefault));
    if (keyed) {
      const uint8_t def = kTransformDefault;
      if (kept > 0) spec_of(b)->ReadField(FieldKind::Char, codes.data(), kept, "series transforms", &def);
    } else {
      for (int64_t i = 0; i < n && !ErrorCode(); ++i) {
        const uint8_t code = b.GetChar();
        // The writer puts an integer after each code in the unkeyed form. Its value is not used,
        // but it must be read to reach the next code.
        b.GetInt();
        if (i < kept) codes[static_cast<size_t>(i)] = code;
      }
    }
    if (ErrorCode()) return nullptr;
    for (int i = 0; i < kept; ++i) list->SetTransform(i, codes[static_cast<size_t>(i)]);
    // The code above treats a negative count as zero; it is reported here as a partial load.
    if (count < 0) {
      SetError(kErrPartialLoad);
      return nullptr;
    }
  }
  std::unique_ptr<ColorMapMgr> colorMaps;
  if (version > kVersionColorMap) colorMaps = get_color_map_mgr(b);
  if (ErrorCode()) return nullptr;
  if (colorMaps) list->SetColorMaps(std::move(colorMaps));
  return list.release();
}

// Both record types share one reader, which takes the width of the counts from the entry's type.
void register_once() {
  register_record_reader(kRecGroup, &read_group_record);
  register_record_reader(kRecWideGroup, &read_group_record);
}

}  // namespace

void write_list_record(workIOFile& file, ObjEntry& entry, const StoredListRecord& record) {
  if (ErrorCode()) return;
  const var_list& list = *record.list;
  const int n = list.Count();
  const int type = record.type;
  const bool wide = type == kRecWideGroup;
  const int64_t countBytes = wide ? 4 : 2;
  const int64_t indexBytes = record.memberIndexes ? 4 + 4 * static_cast<int64_t>(record.memberIndexes->size()) : 0;
  // The size covers, for each member, a display format plus 6 bytes: sort key, transform code and
  // a four-byte integer. A field added to the unkeyed form has to be added here too.
  const int64_t size = 2 * kEntryHeader64Bytes + indexBytes + 2 * countBytes + kDisplayFormatBytes + 1 +
                       static_cast<int64_t>(n) * (kDisplayFormatBytes + 1 + 1 + 4) + 1 + kEntryHeader64Bytes;
  diskBuffer b(file, type, size);
  ObjEntry textHeader;
  b.PutString(textHeader, &record.text, false, "list string");
  // The indexes stand between the text and "n", where read_group_record expects nothing, so a
  // record that carries them needs a reader of its own.
  if (record.memberIndexes && !b.Keyed()) {
    b.PutInt(static_cast<int32_t>(record.memberIndexes->size()));
    for (int32_t index : *record.memberIndexes) b.PutInt(index);
  }
  put_count(b, wide, -1, "n");  // no table settings
  put_count(b, wide, n, "count");
  ObjEntry dependencyHeader;
  b.PutString(dependencyHeader, &record.dependencies, false, "dependencies");
  b.PutFormat(list.ListFormat(), "format");
  b.PutChar(list.DescendingObs() ? 1 : 0, "descending");
  {
    IOSpecWriteArrayHelper array("sort orders");
    for (int i = 0; i < n; ++i) {
      array.Begin(spec_of(b));
      IOSpecWriteObjectHelper item(spec_of(b), nullptr);
      b.PutFormat(list.Entry(i).format, "display format");
      b.PutChar(static_cast<uint8_t>(list.Entry(i).sortKey), "sort field");
    }
  }
  if (b.Keyed()) {
    std::vector<uint8_t> codes;
    codes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) codes.push_back(list.Entry(i).transform);
    if (!codes.empty())
      spec_of(b)->WriteField(FieldKind::Char, codes.data(), static_cast<int64_t>(codes.size()), "series transforms",
                             nullptr);
  } else {
    for (int i = 0; i < n; ++i) {
      b.PutChar(list.Entry(i).transform);
      b.PutInt(0);
    }
  }
  // The caller's own fields come last; for a group these are the color maps, which
  // read_group_record also takes last.
  if (record.listFields) record.listFields(b);
  if (ErrorCode()) return;
  // The keyed record has no byte length; its entry only shows that it exists.
  file.WriteEntry(&entry, type, &b, b.Keyed() ? 1 : b.RecordSize(), nullptr, 0, 0, false);
}

void series_list::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  StoredListRecord record;
  record.list = this;
  // The number of members alone picks the record type, and with it the width of the counts.
  record.type = Count() >= kWideGroupMembers ? kRecWideGroup : kRecGroup;
  record.text = GetText(true, false);
  record.dependencies = DependencyNames();
  if (ErrorCode()) return;
  ColorMapMgr* maps = colorMaps_.get();
  // The bare pointer is enough, since write_list_record calls this before it returns, while the
  // group still owns the maps.
  record.listFields = [maps](diskBuffer& b) { put_color_map_mgr(b, maps); };
  write_list_record(file, entry, record);
}

void register_group_record_readers() {
  static std::once_flag once;
  // The flag makes repeated calls harmless for the two group readers; the call after it is outside
  // the flag and runs each time.
  std::call_once(once, register_once);
  register_group_spec_record_readers();
}
