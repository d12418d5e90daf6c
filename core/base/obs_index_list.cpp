/*
 * Keeps a list of observation numbers, or mesh cell slots, in order and divided into nested
 * groups. A marker is the highest level whose group ends at that entry, 0 inside a group; level 1
 * is the finest, and level depth + 1 is the whole list, ending at the last entry. header[0] is the
 * depth and header[m] the number of groups at level m. Builders empty the list, size it and set
 * markers and header together; AddKeyLevel then splits the finest groups further, so the outermost
 * key must be added first.
 */
#include "core/base/obs_index_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

void ObsIndexList::MakeEmpty() {
  count = 0;
  std::fill(std::begin(header), std::end(header), 0);
  entries = IntVector();
  markers.clear();
}

// Leaves count at 0 when the entries could not be had in full, which is what callers test. The
// markers start at 0, so each caller must still mark the last entry.
void ObsIndexList::Size(int n) {
  entries = IntVector(n);
  markers.assign(static_cast<size_t>(n), 0);
  count = entries.count == n ? n : 0;
}

// A group end at one level also ends the finer groups inside it, hence the >= test: markers 0 1 0
// 2 at depth 1 give header 1, 2, 1.
void ObsIndexList::RecountHeader(int depth) {
  std::fill(std::begin(header), std::end(header), 0);
  header[0] = depth;
  for (int m = 1; m <= depth + 1 && m < kObsIndexMaxDepth + 2; ++m) {
    int c = 0;
    for (int i = 0; i < count; ++i) c += markers[static_cast<size_t>(i)] >= m;
    header[m] = c;
  }
}

void ObsIndexList::Reset(int n, bool eachOwnGroup) {
  MakeEmpty();
  if (ErrorCode() != 0 || n < 1) return;
  Size(n);
  if (count == 0) return;
  for (int i = 0; i < n; ++i) entries[i] = i;
  // For n = 3, own groups give markers 1 1 2 and header 1, 3, 1; the undivided list gives 0 0 1
  // and header 0, 1.
  if (eachOwnGroup) {
    std::fill(markers.begin(), markers.end(), 1);
    markers[static_cast<size_t>(n - 1)] = 2;
    header[0] = 1, header[1] = n, header[2] = 1;
  } else {
    markers[static_cast<size_t>(n - 1)] = 1;
    header[0] = 0, header[1] = 1;
  }
}

// other must be a different list, since this one is emptied before other is read.
void ObsIndexList::Copy(const ObsIndexList& other) {
  MakeEmpty();
  if (ErrorCode() != 0 || other.count == 0) return;
  Size(other.count);
  if (count == 0) return;
  std::copy(std::begin(other.header), std::end(other.header), std::begin(header));
  for (int i = 0; i < count; ++i) entries[i] = other.entries[i];
  markers = other.markers;
}

// Takes the order of index as it stands, duplicates included, as one undivided list of depth 0.
void ObsIndexList::FromIndex(const IntVector& index) {
  MakeEmpty();
  if (ErrorCode() != 0 || index.count < 1) return;
  Size(index.count);
  if (count == 0) return;
  for (int i = 0; i < count; ++i) entries[i] = index[i];
  markers[static_cast<size_t>(count - 1)] = 1;
  header[1] = 1;
}

void ObsIndexList::FromSample(const IObsSample& sample) {
  MakeEmpty();
  if (ErrorCode() != 0) return;
  std::vector<int> obs;
  for (int o = sample.FirstObs(); o <= sample.LastObs(); ++o)
    if (sample.Includes(o)) obs.push_back(o);
  if (obs.empty()) return;
  Size(static_cast<int>(obs.size()));
  if (count == 0) return;
  for (int i = 0; i < count; ++i) entries[i] = obs[static_cast<size_t>(i)];
  markers[static_cast<size_t>(count - 1)] = 1;
  header[1] = 1;
}

// Adds a new finest level: each level 1 group is sorted by key, then split where the key changes.
// Codes 1 0 1 0 on entries 0 1 2 3 give entries 1 3 0 2, markers 0 1 0 2 and header 1, 2, 1.
template <class Key>
bool ObsIndexList::AddKeyLevel(const Key& key, bool descending) {
  if (header[0] >= kObsIndexMaxDepth) {
    SetError(kErrTooManySortKeys);
    return false;
  }
  const int d = header[0];
  int start = 0;
  while (start < count) {
    int end = start;
    while (end < count - 1 && markers[static_cast<size_t>(end)] == 0) ++end;
    int* first = entries.data + start;
    // Stable, so entries with equal keys keep their earlier order, in descending sorts too.
    std::stable_sort(first, entries.data + end + 1, [&](int a, int b) {
      return descending ? key(a) > key(b) : key(a) < key(b);
    });
    start = end + 1;
  }
  int added = 0;
  for (int i = 0; i < count; ++i) {
    uint8_t& m = markers[static_cast<size_t>(i)];
    // Existing group ends move up one level to make room for the new level 1. The last entry
    // always has a marker and takes this branch, so entries[i + 1] stays inside the list.
    if (m != 0) {
      ++m;
    } else if (key(entries[i]) != key(entries[i + 1])) {
      m = 1;
      ++added;
    }
  }
  // Shifts from the top down so that no count is overwritten before it has moved. header[2] then
  // holds the old number of finest groups, and each split adds one.
  for (int level = d + 1; level >= 1; --level) header[level + 1] = header[level];
  header[1] = header[2] + added;
  header[0] = d + 1;
  return true;
}

bool ObsIndexList::AddLevel(const int* codes, int offset, int mode) {
  if (header[0] >= kObsIndexMaxDepth) {
    SetError(kErrTooManySortKeys);
    return false;
  }
  if (codes == nullptr) {
    SetError(kErrLongNameTooLong);
    return false;
  }
  if (count == 0) return true;
  // offset is added to the observation number to find its code, so codes must cover every entry of
  // the list after that shift. Bit 0 of mode asks for descending order.
  return AddKeyLevel([&](int obs) { return codes[obs + offset]; }, (mode & 1) != 0);
}

namespace {

// Category of a mixed-radix cell code in dimension dim.
int category_of(const ObsMeshView& mesh, int code, int dim) {
  // Dimension 0 varies fastest: with sizes 3 and 4, code 7 is category 7 % 3 = 1 in dimension 0
  // and (7 / 3) % 4 = 2 in dimension 1.
  long below = 1;
  for (int j = 0; j < dim; ++j) below *= mesh.sizes[j];
  return static_cast<int>((code / below) % mesh.sizes[dim]);
}

}  // namespace

bool ObsIndexList::AddMeshDimension(const ObsMeshView& mesh, int dim) {
  if (header[0] >= kObsIndexMaxDepth) {
    SetError(kErrTooManySortKeys);
    return false;
  }
  if (count == 0) return true;
  // Entries are positions in mesh.cells here, not observation numbers.
  return AddKeyLevel([&](int slot) { return category_of(mesh, mesh.cells[slot], dim); }, false);
}

// Entries with a negative code are dropped. When grouped, the other codes must lie below k.
void ObsIndexList::FromGroups(const int* codes, int n, int k, bool grouped) {
  MakeEmpty();
  if (ErrorCode() != 0 || codes == nullptr) return;
  std::vector<int> kept;
  for (int i = 0; i < n; ++i)
    if (codes[i] >= 0) kept.push_back(i);
  if (kept.empty()) return;
  Size(static_cast<int>(kept.size()));
  if (count == 0) return;
  // A counting sort when there are at least as many entries as codes; otherwise AddLevel sorts at
  // the end. Codes 1 0 -1 1 with k = 2 give start 0 1 3, entries 1 0 3 and markers 1 0 2.
  if (grouped && count >= k) {
    std::vector<int> start(static_cast<size_t>(k) + 1, 0);
    for (int p : kept) ++start[static_cast<size_t>(codes[p]) + 1];
    for (int c = 0; c < k; ++c) start[static_cast<size_t>(c) + 1] += start[static_cast<size_t>(c)];
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int p : kept) entries[next[static_cast<size_t>(codes[p])]++] = p;
    int groups = 0;
    for (int c = 0; c < k; ++c)
      if (start[static_cast<size_t>(c) + 1] > start[static_cast<size_t>(c)]) {
        markers[static_cast<size_t>(start[static_cast<size_t>(c) + 1] - 1)] = 1;
        ++groups;
      }
    // Replaces the 1 just set for the last group, as the whole list ends here too.
    markers[static_cast<size_t>(count - 1)] = 2;
    header[0] = 1, header[1] = groups, header[2] = 1;
    return;
  }
  for (int i = 0; i < count; ++i) entries[i] = kept[static_cast<size_t>(i)];
  markers[static_cast<size_t>(count - 1)] = 1;
  header[1] = 1;
  if (grouped) AddLevel(codes, 0, 0);
}

namespace {

// The restriction walk shared by both restrictions: keep(i, obs) tells whether entry i stays.
template <class Keep>
void restrict_list(ObsIndexList& out, const ObsIndexList& other, const Keep& keep) {
  const int d = other.header[0];
  std::vector<int> kept;
  std::vector<uint8_t> marks;
  int header[kObsIndexMaxDepth + 2] = {};
  std::copy(std::begin(other.header), std::end(other.header), std::begin(header));
  // pending is the highest level that has ended since the last kept entry; before the first one,
  // every level counts as ended. With markers 1 1 2 and only the first entry kept, the two dropped
  // ends take header[1] from 3 to 1, and the kept entry finally gets marker 2.
  int pending = d + 1;
  for (int i = 0; i < other.count; ++i) {
    const int obs = other.entries[i];
    const int c = other.markers[static_cast<size_t>(i)];
    if (keep(obs)) {
      // A kept entry's marker is known only when the next one is kept or the list ends, because
      // the group ends of dropped entries in between pass to it.
      if (!marks.empty()) marks.back() = static_cast<uint8_t>(pending);
      kept.push_back(obs);
      marks.push_back(0);
      pending = c;
      continue;
    }
    if (c == 0) continue;
    // The groups at levels 1 .. min(pending, c) that end here hold dropped entries only.
    const int emptied = std::min(pending, c);
    for (int m = 1; m <= emptied; ++m) --header[m];
    if (pending < c) pending = c;
  }
  if (kept.empty()) return;
  marks.back() = static_cast<uint8_t>(pending);
  out.entries = IntVector(static_cast<int>(kept.size()));
  if (out.entries.count != static_cast<int>(kept.size())) return;
  out.count = static_cast<int>(kept.size());
  for (int i = 0; i < out.count; ++i) out.entries[i] = kept[static_cast<size_t>(i)];
  out.markers = marks;
  std::copy(std::begin(header), std::end(header), std::begin(out.header));
}

}  // namespace

// Relies on keep being called once per entry in list order. index must follow the order of other:
// from 4 2 7, the index 4 7 keeps both, while 7 4 keeps only 7.
void ObsIndexList::RestrictToIndex(const ObsIndexList& other, const IntVector& index) {
  MakeEmpty();
  if (ErrorCode() != 0 || index.count < 1) return;
  int next = 0;
  restrict_list(*this, other, [&](int obs) {
    if (next < index.count && index[next] == obs) {
      ++next;
      return true;
    }
    return false;
  });
}

void ObsIndexList::RestrictToSample(const ObsIndexList& other, const IObsSample& sample) {
  MakeEmpty();
  if (ErrorCode() != 0) return;
  const int first = sample.FirstObs(), last = sample.LastObs();
  // The range is tested first, so the sample is asked only about observations between its first
  // and last.
  restrict_list(*this, other, [&](int obs) { return obs >= first && obs <= last && sample.Includes(obs); });
}

void ObsIndexList::RefineBySeries(const ObsIndexList& other, int level, const ISortSeries& series, int flags) {
  MakeEmpty();
  if (ErrorCode() != 0 || other.count == 0) return;
  Size(other.count);
  if (count == 0) return;
  for (int i = 0; i < count; ++i) entries[i] = other.entries[i];
  // At depth 1 a change of value and the end of an old group both carry marker 1. At depth 2 the
  // old groups remain as level 2 above the runs of equal values.
  const int depth = flags != 0 ? 2 : 1;
  const bool alpha = series.IsAlpha();
  const StrnVectorL text = alpha ? series.TextView(0) : StrnVectorL();
  const DblVectorL values = alpha ? DblVectorL() : series.ValueView(0);
  auto same = [&](int a, int b) {
    if (alpha) return text.At(a).Equals(text.At(b));
    const double x = values.data[a], y = values.data[b];
    // NaN is unequal to itself, so without the second test each missing value would form its own
    // group.
    return x == y || (std::isnan(x) && std::isnan(y));
  };
  int start = 0;
  while (start < count) {
    int end = start;
    while (end < count - 1 && other.markers[static_cast<size_t>(end)] < level) ++end;
    const int size = end - start + 1;
    if (alpha) index_sort_na_strn(size, entries.data + start, text, kSortNAFirst);
    else index_sort_na(size, entries.data + start, values.data, kSortNAFirst);
    // The sort has brought equal values together, so comparing neighbours finds the runs. Values 5
    // 5 7 in one old group at depth 2 give 0 1 2, or 0 1 3 at the end of the list.
    for (int p = start; p < end; ++p) markers[static_cast<size_t>(p)] = same(entries[p], entries[p + 1]) ? 0 : 1;
    markers[static_cast<size_t>(end)] = static_cast<uint8_t>(depth);
    start = end + 1;
  }
  markers[static_cast<size_t>(count - 1)] = static_cast<uint8_t>(depth + 1);
  RecountHeader(depth);
}

// Nothing is sorted here: groups come from comparing neighbouring codes, so the cells must already
// be in ascending code order.
void ObsIndexList::FromMeshCells(const ObsMeshView& mesh, int depth) {
  MakeEmpty();
  if (ErrorCode() != 0 || mesh.cellCount < 1) return;
  if (depth < 0) depth = 0;
  if (depth > mesh.dimCount) depth = mesh.dimCount;
  if (depth > kObsIndexMaxDepth) depth = kObsIndexMaxDepth;
  Size(mesh.cellCount);
  if (count == 0) return;
  const int outer = mesh.dimCount - depth;  // dimensions that do not count
  // Dividing a code by g removes the fastest dimensions and leaves the digits of the depth slowest
  // ones.
  long g = 1;
  for (int j = 0; j < outer; ++j) g *= mesh.sizes[j];
  for (int i = 0; i < count; ++i) entries[i] = i;
  for (int i = 0; i + 1 < count; ++i) {
    long a = mesh.cells[i] / g, b = mesh.cells[i + 1] / g;
    if (a == b) continue;
    if (depth < 2) {
      markers[static_cast<size_t>(i)] = 1;
      continue;
    }
    // Digits from the most significant (the slowest dimension): k agreeing digits give depth - k.
    long scale = 1;
    for (int j = outer; j < mesh.dimCount - 1; ++j) scale *= mesh.sizes[j];
    int k = 0;
    // With sizes 2, 3, 4 and depth 2, g is 2. Codes 6 and 8 become 3 and 4, agree in the slowest
    // digit and get marker 1; codes 5 and 8 become 2 and 4, differ there already and get marker 2.
    for (int j = mesh.dimCount - 1; j >= outer; --j) {
      if (a / scale != b / scale) break;
      a %= scale, b %= scale;
      ++k;
      if (j > outer) scale /= mesh.sizes[j - 1];
    }
    markers[static_cast<size_t>(i)] = static_cast<uint8_t>(depth - k);
  }
  markers[static_cast<size_t>(count - 1)] = static_cast<uint8_t>(depth + 1);
  RecountHeader(depth);
}

void ObsIndexList::FromMeshDimension(const ObsMeshView& mesh, int dim) {
  MakeEmpty();
  if (ErrorCode() != 0 || dim < 0 || dim >= mesh.dimCount) return;
  std::vector<int> slots;
  // Slots with a negative cell code belong to no cell and are left out.
  for (int s = 0; s < mesh.cellCount; ++s)
    if (mesh.cells[s] >= 0) slots.push_back(s);
  if (slots.empty()) return;
  Size(static_cast<int>(slots.size()));
  if (count == 0) return;
  for (int i = 0; i < count; ++i) entries[i] = slots[static_cast<size_t>(i)];
  markers[static_cast<size_t>(count - 1)] = 1;
  header[1] = 1;
  AddMeshDimension(mesh, dim);
}

void ObsIndexList::FromMeshDimensions(const ObsMeshView& mesh, const int* dims, int dimCount) {
  if (dimCount < 1) {
    MakeEmpty();
    return;
  }
  // dims[0] becomes the outermost level, and each further dimension splits the groups made so far.
  // If one fails, the levels already added stay.
  FromMeshDimension(mesh, dims[0]);
  for (int j = 1; j < dimCount && count > 0; ++j)
    if (!AddMeshDimension(mesh, dims[j])) return;
}

void ObsIndexList::FromPage(int pageObservations, const ObsMeshView* pageMesh, const int* dims, int dimCount) {
  // Without dimensions or a mesh the page is the plain list 0 to pageObservations - 1 in one
  // group.
  if (dimCount >= 1 && pageMesh) FromMeshDimensions(*pageMesh, dims, dimCount);
  else Reset(pageObservations, false);
}
