/*
 * Groups the series positions of a mixed graph into entries, each a layer type word with the
 * positions it draws, and saves and loads them. The lookups compare words by a masked code and the
 * stacked bit, so other flags do not split a type into two entries. MoveChild builds on those
 * lookups to take a position out of one entry and insert it into another. Draw priorities are
 * derived, not stored: ApplyLinesLast sets them from mixedLinesLast, and both sorting and reading
 * end with it.
 */
#include "output/graph/attributes/gr_mixed_layer_info.h"

#include <algorithm>

#include "core/errors/error_state.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/record_helpers.h"
#include "output/graph/records/graph_record_fields.h"

namespace mixed_layers {

namespace {
// Keeps bits 0-7, 20-23 and 28-35. The mixed flag 0x1000 falls outside, so 0x1010 and 0x10 give
// the same code; the stacked bit 0x2000 does too and is compared separately.
constexpr std::uint64_t kCodeMask = 0xff0f000ffULL;
constexpr std::uint64_t kStacked = 0x2000;
std::uint64_t CodeOf(std::uint64_t w) { return w & kCodeMask; }
}  // namespace

// With n = 4 and a word whose 0x70 bits are not all set, the entries are {0} and {1, 2, 3}. With n
// = 1 the line entry has no children, and layer building skips it. An n of 0 or less returns
// before the clear and keeps the old entries.
void InitForSeries(GrAttributes& a, int n, std::uint64_t w) {
  if (n <= 0) return;
  a.mixedInfo.clear();
  const int k = (w & 0x70) == 0x70 ? 2 : 1;
  Entry first;
  first.typeWord = w | 0x1000;
  for (int i = 0; i < k; ++i) first.elements.push_back(i);
  Entry lines;
  // Bit 55 is the one bit of the graph's word that the line entry inherits.
  lines.typeWord = 0x10 | (w & (1ULL << 55));
  for (int i = k; i < n; ++i) lines.elements.push_back(i);
  a.mixedInfo.push_back(first);
  a.mixedInfo.push_back(lines);
}

int FindByType(const Entries& entries, std::uint64_t word) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (CodeOf(entries[i].typeWord) == CodeOf(word) && (entries[i].typeWord & kStacked) == (word & kStacked))
      return static_cast<int>(i);
  return -1;
}

int FindByChild(const Entries& entries, int position) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (std::find(entries[i].elements.begin(), entries[i].elements.end(), position) != entries[i].elements.end())
      return static_cast<int>(i);
  return -1;
}

std::uint64_t TypeOfChild(const Entries& entries, int position) {
  const int i = FindByChild(entries, position);
  return i < 0 ? 16 : entries[i].typeWord;
}

// A match keeps its own type word, even where it differs from word in bits the lookup ignores. A
// new entry goes to the end, so indices already held stay valid.
int FindOrAddType(Entries& entries, std::uint64_t word) {
  const int i = FindByType(entries, word);
  if (i >= 0) return i;
  Entry e;
  e.typeWord = word;
  entries.push_back(e);
  return static_cast<int>(entries.size()) - 1;
}

// The binary search needs the children in ascending order and keeps them so. Inserting 3 into {0,
// 2, 5} returns index 2; a duplicate would go after its equal.
int InsertChild(Entry& entry, int position) {
  const auto at = std::upper_bound(entry.elements.begin(), entry.elements.end(), position);
  const int index = static_cast<int>(at - entry.elements.begin());
  entry.elements.insert(at, position);
  return index;
}

// Returns the place among the new entry's children, not the entry's index. Moving 0 from {0} to
// the type of {1, 2} removes the first entry, leaves {0, 1, 2} and returns 0.
int MoveChild(Entries& entries, int position, std::uint64_t word) {
  const int from = FindByChild(entries, position);
  if (from >= 0) {
    auto& children = entries[from].elements;
    children.erase(std::remove(children.begin(), children.end(), position), children.end());
    // Erasing shifts the later entries and ends the use of the children reference, so the target
    // type is looked up only afterwards.
    if (children.empty()) entries.erase(entries.begin() + from);
  }
  return InsertChild(entries[FindOrAddType(entries, word)], position);
}

void ApplyLinesLast(GrAttributes& a) {
  for (auto& e : a.mixedInfo) {
    const std::uint64_t code = CodeOf(e.typeWord);
    e.priority = a.mixedLinesLast && (code == 16 || code == 64) ? 10 : -1;
  }
}

// First children 3, 0, 1 become 0, 3, 1 and then 0, 1, 3. The strict comparison leaves entries
// with equal first children in their old order.
void SortByFirstChild(GrAttributes& a) {
  auto& entries = a.mixedInfo;
  // Entries without children sort last.
  auto first = [](const Entry& e) { return e.elements.empty() ? 1 << 30 : e.elements.front(); };
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].priority = -1;
    for (size_t j = 0; j < i; ++j) {
      if (first(entries[j]) > first(entries[i])) {
        // Copied out first, because the erase destroys the original before the insert.
        Entry moved = entries[i];
        entries.erase(entries.begin() + i);
        entries.insert(entries.begin() + j, moved);
        break;
      }
    }
  }
  ApplyLinesLast(a);
}

// The order of entries counts, so the same grouping in another order is unequal; SortByFirstChild
// gives a comparable order.
bool Equals(const Entries& a, const Entries& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].typeWord != b[i].typeWord || a[i].elements != b[i].elements) return false;
  return true;
}

// An index out of range gives the same empty text as an entry without children.
std::string ChildrenText(const Entries& entries, int r) {
  std::string text;
  if (r < 0 || r >= static_cast<int>(entries.size())) return text;
  for (int p : entries[r].elements) {
    if (!text.empty()) text += ",";
    text += std::to_string(p + 1);
  }
  return text;
}

namespace {

void WriteEntryRecord(const Entry& e, workIOFile& file, ObjEntry& entry) {
  // 12 bytes are the 8-byte type word and the 4-byte count; each child adds a 2-byte position.
  diskBuffer out(file, kRecMixedLayerInfo, 12 + 2 * static_cast<int64_t>(e.elements.size()));
  out.PutInt64(static_cast<int64_t>(e.typeWord), "gr type");
  // The keyed form carries no count: the reader takes it from the length of the array.
  if (!out.Keyed()) out.PutInt(static_cast<int32_t>(e.elements.size()), "count");
  IOSpecWriteArrayHelper array("children");
  for (int c : e.elements) {
    array.Begin(&file.Spec());
    out.PutShort(static_cast<int16_t>(c));
  }
  file.WriteEntry(&entry, kRecMixedLayerInfo, &out, out.RecordSize(), nullptr, 0, 0, false);
}

Entry ReadEntryRecord(diskBuffer& in) {
  Entry e;
  e.typeWord = static_cast<std::uint64_t>(in.GetInt64("gr type"));
  int n = 0;
  if (!in.Keyed()) n = in.GetInt("count");
  IOSpecArrayScope array(&in.File()->Spec(), "children", n, true);
  const int total = in.Keyed() ? static_cast<int>(array.Count()) : n;
  // An error ends the loop and leaves the children read so far in the entry.
  for (int i = 0; i < total && !ErrorCode(); ++i) {
    IOSpecItemScope item(array);
    e.elements.push_back(in.GetShort(nullptr));
  }
  e.priority = -1;
  return e;
}

}  // namespace

void WriteRecord(const GrAttributes& a, workIOFile& file, ObjEntry& entry) {
  // 6 bytes are the 2-byte flag and the 4-byte count, followed by one reference per entry.
  diskBuffer out(file, kRecMixedLayerInfoArray, 6 + graph_records::kReferenceBytes * static_cast<int64_t>(a.mixedInfo.size()));
  out.PutShort(a.mixedLinesLast ? 1 : 0, "lines last");
  if (!out.Keyed()) out.PutInt(static_cast<int32_t>(a.mixedInfo.size()), "count");
  IOSpecWriteArrayHelper array("layers");
  for (const Entry& e : a.mixedInfo) {
    array.Begin(&file.Spec());
    IOSpecWriteObjectHelper item(&file.Spec(), nullptr);
    ObjEntry child;
    // The entry's own record is written first, which fills child with the reference stored here.
    WriteEntryRecord(e, file, child);
    out.PutEntry(child, true);
  }
  file.WriteEntry(&entry, kRecMixedLayerInfoArray, &out, out.RecordSize(), nullptr, 0, 0, false);
}

void ReadRecord(GrAttributes& a, diskBuffer& in) {
  a.mixedLinesLast = in.GetShort("lines last") != 0;
  int n = 0;
  if (!in.Keyed()) n = in.GetInt("count");
  IOSpecArrayScope array(&in.File()->Spec(), "layers", n, true);
  const int total = in.Keyed() ? static_cast<int>(array.Count()) : n;
  // Sized in advance so that record i lands at index i: a reference of another type or one that
  // fails to attach leaves a default entry in its place. A negative count gives an empty list.
  a.mixedInfo.assign(std::max(total, 0), Entry{});
  for (int i = 0; i < total && !ErrorCode(); ++i) {
    IOSpecItemScope item(array);
    const ObjEntry e = in.NextEntry();
    if (e.type != kRecMixedLayerInfo) continue;
    diskBuffer child;
    if (child.Attach(e, *in.File())) a.mixedInfo[i] = ReadEntryRecord(child);
  }
  ApplyLinesLast(a);
}

}  // namespace mixed_layers
