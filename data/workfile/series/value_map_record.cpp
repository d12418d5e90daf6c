// The record of value maps (type 58): the entries in order, each as its value text and label
// joined by a three-character separator, its two bounds and its value type.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/io_specification.h"
#include "core/objects/object_transfer.h"
#include "core/objects/record_helpers.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/value_map_record.h"

namespace {

// The reader splits at the first separator, so a label that contains the same three characters
// comes back whole.
const std::string kSeparator = "\",\"";

IOSpecification* spec_of(diskBuffer& b) { return &b.File()->Spec(); }

// Builds the map after all entries have been read, so a failure part way returns null and leaves
// no half-filled map. On success the caller receives ownership.
object* read_value_map(diskBuffer& b, workIOFile& file, bool) {
  // A keyed record stores no count of its own; the number of entries then comes from the array.
  const int32_t count = b.Keyed() ? 0 : b.GetInt("count");
  if (ErrorCode()) return nullptr;
  if (count < 0) {
    SetErrorText(kErrBadWorkfile, "", file.Spec().Path());
    return nullptr;
  }
  std::vector<ValLabel> entries;
  IOSpecArrayScope array(spec_of(b), "map", count, true);
  const int64_t total = b.Keyed() ? (array.Entered() ? array.Count() : 0) : count;
  for (int64_t i = 0; i < total && !ErrorCode(); ++i) {
    IOSpecItemScope item(array);
    const vstring strings = b.GetText("strings");
    ValLabel e;
    e.lower = b.GetDouble("val left");
    e.upper = b.GetDouble("val right");
    e.type = b.GetShort("num type");
    const std::string text = strings.isNull() ? std::string() : strings.str();
    const size_t at = text.find(kSeparator);
    e.valueText = vstring(text.substr(0, at));
    // Without a separator the whole string is the value text and the label is empty.
    e.label = vstring(at == std::string::npos ? std::string() : text.substr(at + kSeparator.size()));
    // An entry with a field that failed to read is not added, and the loop ends with it.
    if (!ErrorCode()) entries.push_back(std::move(e));
  }
  array.Close();
  if (ErrorCode()) return nullptr;
  auto map = std::make_unique<ValMap>();
  map->SetEntriesAsRead(std::move(entries));
  return map.release();
}

void register_once() { register_record_reader(kRecValMap, &read_value_map); }

}  // namespace

void ValMap::Write(workIOFile& file, ObjEntry& entry) {
  if (ErrorCode()) return;
  // The size is 4 bytes for the count plus, per entry, the string's header, two 8-byte bounds and
  // the 2-byte type.
  diskBuffer b(file, kRecValMap, 4 + static_cast<int64_t>(Count()) * (kEntryHeader64Bytes + 8 + 8 + 2));
  if (!b.Keyed()) b.PutInt(Count(), "count");
  {
    // The inner block ends the array helper's scope before the buffer is handed to WriteEntry.
    IOSpecWriteArrayHelper array("map");
    for (const ValLabel& e : entries_) {
      array.Begin(spec_of(b));
      IOSpecWriteObjectHelper item(spec_of(b), nullptr);
      ObjEntry header;
      // The fields must be written in the order and under the names that read_value_map uses.
      const vstring strings(e.valueText.str() + kSeparator + e.label.str());
      b.PutString(header, &strings, false, "strings");
      b.PutDouble(e.lower, "val left");
      b.PutDouble(e.upper, "val right");
      b.PutShort(static_cast<int16_t>(e.type), "num type");
    }
  }
  if (ErrorCode()) return;
  file.WriteEntry(&entry, kRecValMap, &b, b.Keyed() ? 1 : b.RecordSize(), nullptr, 0, 0, false);
}

void ValMap::SetEntriesAsRead(std::vector<ValLabel> entries) {
  // A record without the two fixed entries keeps the map's own, so lookups always find them.
  if (entries.size() >= 2) entries_ = std::move(entries);
  // The new map's indexes are empty until this call, so user entries could not be found without
  // it.
  RebuildIndex();
}

// May be called repeatedly and from several threads; the reader is registered once.
void register_value_map_record_reader() {
  static std::once_flag once;
  std::call_once(once, register_once);
}
