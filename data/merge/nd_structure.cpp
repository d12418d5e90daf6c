/*
 * Keeps the arithmetic of n-dimensional tables stored as one flat run of cells, and sorts
 * observations into those cells. A cell's position is the sum of category times stride, so views
 * that fix or reorder dimensions need other strides but no move of cells. A cursor steps through
 * the positions of a box in that layout. The categorisation first has a binning kernel update the
 * cell codes, then adds the dimension with a labeller built from the kernel's results; later
 * selections decode the codes through the same strides.
 */
#include "data/merge/nd_structure.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/merge/binning.h"
#include "data/merge/by_group_statistics.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"

NdStructure::NdStructure() : d_(std::make_shared<Dims>()) { d_->strides = {1}; }

NdStructure::NdStructure(const std::vector<int>& sizes) : NdStructure() {
  for (int s : sizes) AddDimension(s, 0, nullptr);
}

NdStructure::NdStructure(const NdStructure& other) : d_(other.d_), cells_(other.cells_), base_(other.base_) { AddRefs(); }

NdStructure& NdStructure::operator=(const NdStructure& other) {
  if (this == &other) return *this;
  // A labeller that both sides list survives the release, because other still holds its own
  // reference.
  ReleaseRefs();
  d_ = other.d_;
  cells_ = other.cells_;
  base_ = other.base_;
  AddRefs();
  return *this;
}

NdStructure::~NdStructure() { ReleaseRefs(); }

void NdStructure::AddRefs() {
  for (DimLabelInfo* l : d_->labellers)
    if (l) l->AddRef();
}
void NdStructure::ReleaseRefs() {
  for (DimLabelInfo* l : d_->labellers)
    if (l) l->Release();
}

// References go by structure, not by array block, so copying the arrays adds none: this structure
// already holds one for each labeller listed.
void NdStructure::Own() {
  if (d_.use_count() > 1) d_ = std::make_shared<Dims>(*d_);
}

bool NdStructure::AddDimension(int size, int flags, DimLabelInfo* labeller) {
  // The product is taken in 64 bits and checked before anything changes; on false the labeller
  // reference stays with the caller, who must release it.
  if (size < 1 || static_cast<long long>(size) * cells_ > INT_MAX) return false;
  Own();
  Dims& d = *d_;
  if (flags & kDimFirst) {
    // A new first dimension varies fastest, so the older strides, end entry included, grow by its
    // size: adding size 2 turns sizes {3,4} with strides {1,3,12} into {2,3,4} with {1,2,6,24}.
    for (int& s : d.strides) s *= size;
    d.sizes.insert(d.sizes.begin(), size);
    d.strides.insert(d.strides.begin(), 1);
    d.flags.insert(d.flags.begin(), flags);
    d.labellers.insert(d.labellers.begin(), labeller);
  } else {
    d.sizes.push_back(size);
    d.strides.push_back(d.strides.back() * size);
    d.flags.push_back(flags);
    d.labellers.push_back(labeller);
  }
  cells_ *= size;
  return true;
}

NdStructure NdStructure::Masked(const NdStructure& source, const std::vector<bool>& fixedMask) {
  std::vector<int> categories(static_cast<size_t>(source.Dimensions()), -1);
  for (int i = 0; i < source.Dimensions(); ++i)
    if (i < static_cast<int>(fixedMask.size()) && fixedMask[static_cast<size_t>(i)]) categories[static_cast<size_t>(i)] = source.Size(i) - 1;
  return Fixed(source, categories);
}

NdStructure NdStructure::Fixed(const NdStructure& source, const std::vector<int>& categories) {
  NdStructure out;
  out.d_->strides.clear();
  out.cells_ = 1;
  out.base_ = source.base_;
  int lastKept = -1;
  for (int i = 0; i < source.Dimensions(); ++i) {
    const int c = i < static_cast<int>(categories.size()) ? categories[static_cast<size_t>(i)] : -1;
    if (c >= 0) {
      // Fixing a dimension moves the base and leaves the other strides alone. With sizes {3,4,2}
      // and strides {1,3,12}, category 2 of the middle dimension adds 6 to the base and leaves
      // sizes {3,2} with strides {1,12}.
      out.base_ += c * source.Stride(i);
      continue;
    }
    out.d_->sizes.push_back(source.Size(i));
    out.d_->strides.push_back(source.Stride(i));
    out.d_->flags.push_back(source.Flags(i));
    out.d_->labellers.push_back(source.Labeller(i));
    // The new structure releases this labeller when destroyed, so it needs a reference of its own.
    if (source.Labeller(i)) source.Labeller(i)->AddRef();
    out.cells_ *= source.Size(i);
    lastKept = i;
  }
  out.d_->strides.push_back(lastKept < 0 ? 1 : source.Stride(lastKept) * source.Size(lastKept));
  return out;
}

// Strides travel with their dimensions, so a combination of categories keeps its position in the
// cells: sizes {3,4} with strides {1,3} swap to {4,3} with {3,1}. order must hold 0..n-1 once
// each; with scatter, a repeated entry would leave another position empty.
NdStructure& NdStructure::Permuted(NdStructure& target, const std::vector<int>& order, bool scatter) const {
  const size_t n = d_->sizes.size();
  auto dims = std::make_shared<Dims>();
  dims->sizes.resize(n);
  dims->strides.resize(n + 1);
  dims->flags.resize(n);
  dims->labellers.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t from = scatter ? i : static_cast<size_t>(order[i]);
    const size_t to = scatter ? static_cast<size_t>(order[i]) : i;
    dims->sizes[to] = d_->sizes[from];
    dims->strides[to] = d_->strides[from];
    dims->flags[to] = d_->flags[from];
    dims->labellers[to] = d_->labellers[from];
  }
  dims->strides[n] = d_->strides[n];
  target.ReleaseRefs();
  target.d_ = dims;
  target.cells_ = cells_;
  target.base_ = base_;
  target.AddRefs();
  return target;
}

// suppressed takes bits out of the dimension's own flags only; a bit passed in flags still reaches
// the labeller.
int NdStructure::CategoryLabel(char* buffer, int length, int dimension, int category, int flags, int suppressed) const {
  DimLabelInfo* l = Labeller(dimension);
  if (l == nullptr) return put_label(buffer, length, "");
  return l->CategoryText(buffer, length, category, flags | (Flags(dimension) & ~suppressed));
}

int NdStructure::CellLabelMasked(char* buffer, int length, const NdCursor& cursor, const std::vector<uint8_t>& mask,
                                 bool select, int flags, int suppressed) const {
  if (buffer == nullptr || length <= 0) return 0;
  buffer[0] = '\0';
  int n = 0;
  const int dims = Dimensions();
  const bool reverse = (flags & kDimCellsLastFirst) != 0;
  const bool blank = (flags & kDimCellsBlank) != 0;
  for (int k = 0; k < dims; ++k) {
    const int i = reverse ? dims - 1 - k : k;
    if (Labeller(i) == nullptr) continue;
    if (!mask.empty() && ((mask[static_cast<size_t>(i)] != 0) != select)) continue;
    if (n > 0) {
      const int need = blank ? 1 : 2;
      // Without room for the whole separator before the terminator, the label ends here instead of
      // with half of it.
      if (length - 1 - n < need) break;
      n += put_label(buffer + n, length - n, blank ? " " : ", ");
    }
    n += Labeller(i)->FullLabel(buffer + n, length - n, cursor.Current(i), flags | (Flags(i) & ~suppressed));
  }
  return n;
}

int NdStructure::CellLabel(char* buffer, int length, const NdCursor& cursor, int flags, int suppressed) const {
  return CellLabelMasked(buffer, length, cursor, {}, true, flags, suppressed);
}

int NdStructure::CellCountMasked(const std::vector<uint8_t>& mask, bool select) const {
  int count = 1;
  for (int i = 0; i < Dimensions(); ++i)
    if ((mask[static_cast<size_t>(i)] != 0) == select) count *= Size(i);
  return count;
}

bool NdStructure::IsTotalCell(const NdCursor& cursor) const {
  for (int i = 0; i < Dimensions(); ++i)
    if ((Flags(i) & kDimHasAll) && cursor.Current(i) == Size(i) - 1) return true;
  return false;
}

// The cursor keeps a pointer to s, not a copy, so s must outlive it.
NdCursor::NdCursor(const NdStructure& s) : s_(&s) {
  const size_t n = static_cast<size_t>(s.Dimensions());
  lower_.assign(n, 0);
  upper_.resize(n);
  for (size_t i = 0; i < n; ++i) upper_[i] = s.Size(static_cast<int>(i)) - 1;
  Reset();
}

NdCursor::NdCursor(const NdStructure& s, int k, int first, int last) : NdCursor(s) {
  lower_[static_cast<size_t>(k)] = first;
  upper_[static_cast<size_t>(k)] = last;
  Reset();
}

void NdCursor::Reset() {
  current_ = lower_;
  current_.push_back(0);
  offset_ = 0;
  // The structure's base offset is not included; for a structure made by Fixed or Masked it has to
  // be added to reach the cell in the source table.
  for (size_t i = 0; i < lower_.size(); ++i) offset_ += lower_[i] * s_->Stride(static_cast<int>(i));
}

bool NdCursor::Advance() { return AdvanceMasked({}, true); }

// Steps like an odometer with dimension 0 fastest. With sizes {2,3}, (1,0) at offset 1 first drops
// back to offset 0, then the second dimension moves on, giving (0,1) at offset 2. When no selected
// dimension can move, all of them are back at their lower bounds and the result is false, so the
// first cell must be used before the first call.
bool NdCursor::AdvanceMasked(const std::vector<uint8_t>& mask, bool select) {
  for (size_t i = 0; i < lower_.size(); ++i) {
    if (!mask.empty() && ((mask[i] != 0) != select)) continue;
    const int stride = s_->Stride(static_cast<int>(i));
    if (current_[i] < upper_[i]) {
      ++current_[i];
      offset_ += stride;
      return true;
    }
    offset_ -= (upper_[i] - lower_[i]) * stride;
    current_[i] = lower_[i];
  }
  return false;
}

// map[i] is the dimension of other that feeds dimension i. The offset is rebuilt from this
// structure's own strides; the categories are not checked against this cursor's bounds.
void NdCursor::CopyPosition(const NdCursor& other, const std::vector<int>& map) {
  offset_ = 0;
  for (size_t i = 0; i < lower_.size(); ++i) {
    current_[i] = other.current_[static_cast<size_t>(map[i])];
    offset_ += current_[i] * s_->Stride(static_cast<int>(i));
  }
  current_.back() = 0;
}

int NdCursor::CellCount() const { return CellCountMasked({}, true); }

int NdCursor::CellCountMasked(const std::vector<uint8_t>& mask, bool select) const {
  int count = 1;
  for (size_t i = 0; i < lower_.size(); ++i)
    if (mask.empty() || (mask[i] != 0) == select) count *= upper_[i] - lower_[i] + 1;
  return count;
}

namespace {

bool PlainNumeric(const series& s) {
  return !s.IsAlpha() && (s.FormatCode() & 0xF0) < 0x70 && s.ValueMap() == nullptr && s.ValueMapName().isNull();
}

// The fixed-width texts of an alpha series, which the binning kernels read.
struct AlphaCells {
  std::vector<char> bytes;
  StrnVector cells;
  explicit AlphaCells(const seriesAlpha& s) {
    const int width = std::max(s.Width(), 1);
    // Longer texts are cut to the width and shorter ones padded with zeros; a text that fills its
    // slot has no terminator of its own.
    bytes.assign(static_cast<size_t>(s.Count()) * static_cast<size_t>(width) + 1, '\0');
    cells.width = width;
    cells.count = s.Count();
    cells.data = bytes.data();
    for (int i = 0; i < s.Count(); ++i) {
      const std::string t = s.Get(i).str();
      std::memcpy(cells.Slot(i), t.data(), std::min<size_t>(t.size(), static_cast<size_t>(width)));
    }
  }
};

}  // namespace

bool NdCategorisation::AddDistinctValues(const series& s, int base, std::vector<int>& obs, const int* rowMap,
                                         int limit, int flags) {
  // Largest category count whose product with the present cells still fits an int: 1000 cells
  // allow 2147483.
  const int cap = CellCount() > 0 ? INT_MAX / CellCount() : INT_MAX;
  limit = std::min(limit, cap);
  const int n = static_cast<int>(obs.size());
  std::vector<uint8_t> ends(static_cast<size_t>(n), 0);
  // Keep the cell codes as they were when the values exceed the limit.
  const std::vector<int> saved = cellIndex;
  CellCodes codes{cellIndex.data(), rowMap};
  int f = flags;
  int categories = 0;
  if (s.IsAlpha()) {
    const AlphaCells texts(static_cast<const seriesAlpha&>(s));
    StrnVector view = texts.cells;
    // Moves the view on by base rows, as Values() + base does for numbers, so that obs indexes
    // both kinds alike.
    view.data = texts.cells.data + static_cast<long>(base) * texts.cells.width;
    categories = CategoriseByValue(codes, n, view, obs.data(), ends.data(), &f, limit, CellCount());
  } else {
    categories = CategoriseByValue(codes, n, s.Values() + base, obs.data(), ends.data(), &f, limit, CellCount());
  }
  if (categories > limit || categories < 1) {
    cellIndex = saved;
    return false;
  }
  // The labeller and the dimension get f, not flags, since the kernel may have changed it. The
  // group ends refer to obs as the kernel ordered it, so both are read after the call.
  auto* labels = new SeriesOffsetLabels(s, ends, obs, base, f);
  if (!AddDimension(categories, f, labels)) {
    labels->Release();
    cellIndex = saved;
    return false;
  }
  return true;
}

bool NdCategorisation::AddQuantileBins(const series& s, int base, std::vector<int>& obs, const int* rowMap, int bins,
                                       int flags) {
  if (s.IsAlpha()) {
    SetError(kErrAlphaBinned);
    return false;
  }
  std::vector<int> groups(static_cast<size_t>(bins + ((flags & kDimNoNAGroup) ? 0 : 1)), 0);
  int f = flags;
  const int categories = CategoriseByQuantile(CellCodes{cellIndex.data(), rowMap}, static_cast<int>(obs.size()),
                                              s.Values() + base, obs.data(), groups.data(), bins, nullptr, &f,
                                              CellCount());
  auto* labels = new SeriesQuantileLabels(s, bins, f);
  if (categories < 1 || !AddDimension(categories, f, labels)) {
    labels->Release();
    return false;
  }
  return true;
}

bool NdCategorisation::AddRangeBins(const series& s, int base, std::vector<int>& obs, const int* rowMap, int bins,
                                    const std::vector<double>* breaks, int flags) {
  if (s.IsAlpha()) {
    SetError(kErrAlphaBinned);
    return false;
  }
  // Given breaks, 3 edges make 4 bins. Without them the count goes in negated, -5 for 5 bins, with
  // room for 4 edges, and the kernel can write back another count.
  std::vector<double> edges;
  int binCount = bins;
  if (breaks != nullptr) {
    edges = *breaks;
    binCount = static_cast<int>(breaks->size()) + 1;
  } else {
    edges.assign(static_cast<size_t>(std::max(bins - 1, 1)), 0.0);
    binCount = -bins;
  }
  std::vector<int> groups(static_cast<size_t>(std::abs(binCount) + 1), 0);
  double low = -INFINITY, high = INFINITY;
  int f = flags;
  const int categories = CategoriseByRange(CellCodes{cellIndex.data(), rowMap}, static_cast<int>(obs.size()),
                                           s.Values() + base, obs.data(), groups.data(), &binCount, edges.data(),
                                           &low, &high, &f, CellCount());
  if (ErrorCode() == kErrMathOverflow) ClearError();
  // With given breaks the labeller gets infinite outer bounds, whatever the kernel wrote back.
  if (breaks != nullptr) low = -INFINITY, high = INFINITY;
  const int m = std::max(binCount, 1);
  // m bins have m - 1 inner edges; surplus entries are cut before the labeller copies them.
  edges.resize(static_cast<size_t>(m - 1));
  auto* labels = new SeriesRangeLabels(s, edges, low, high, f);
  if (categories < 1 || !AddDimension(categories, f, labels)) {
    labels->Release();
    return false;
  }
  return true;
}

bool NdCategorisation::AddSeriesDimension(const series& s, int base, std::vector<int>& obs, const int* rowMap,
                                          int kind, int bins, const std::vector<double>* breaks, int flags) {
  switch (kind) {
    case kQuantiles: return AddQuantileBins(s, base, obs, rowMap, bins, flags);
    case kRanges: return AddRangeBins(s, base, obs, rowMap, bins, breaks, flags);
    case kDistinct: return AddDistinctValues(s, base, obs, rowMap, INT_MAX, flags);
    default: break;
  }
  if (!PlainNumeric(s)) return AddDistinctValues(s, base, obs, rowMap, INT_MAX, flags);
  // Distinct values are allowed up to half the observations, held within 5 to 100: 6 observations
  // give 5, 60 give 30 and 1000 give 100. Beyond that come 5 quantile bins, which relies on the
  // failed attempt having restored the cell codes.
  const int limit = std::clamp((static_cast<int>(obs.size()) + 1) / 2, 5, 100);
  if (AddDistinctValues(s, base, obs, rowMap, limit, flags)) return true;
  return AddQuantileBins(s, base, obs, rowMap, 5, flags);
}

bool NdCategorisation::AddColumnDimension(const ColumnNameSource& columns, int statistic, double quantile, int flags) {
  auto* labels = new NvMatrixColumnLabels(columns, statistic, quantile);
  // AddDimension refuses size 0, so a source without columns still gets one category. The cell
  // codes are not touched.
  if (!AddDimension(std::max(columns.ColumnCount(), 1), flags, labels)) {
    labels->Release();
    return false;
  }
  return true;
}

void NdCategorisation::SelectCellObservations(std::vector<int>& out, const std::vector<int>& obs,
                                              const NdCursor& cursor) const {
  struct Run {
    int stride, extent, target;
  };
  std::vector<Run> fixed;
  const int dims = Dimensions();
  for (int i = 0; i < dims;) {
    const auto atAll = [&](int k) { return (Flags(k) & kDimHasAll) && cursor.Current(k) == Size(k) - 1; };
    if (atAll(i)) {
      ++i;
      continue;
    }
    // Neighbouring dimensions not at All are tested as one number, which needs each stride to be
    // the previous stride times the previous size. With sizes {3,4} and categories (2,1), the
    // extent is 12 and the target 2 + 1 x 3 = 5; with the first at All, the stride is 3, the
    // extent 4 and the target 1, which codes 3, 4 and 5 meet.
    Run r{Stride(i), 1, 0};
    for (; i < dims && !atAll(i); ++i) {
      r.target += cursor.Current(i) * r.extent;
      r.extent *= Size(i);
    }
    fixed.push_back(r);
  }
  out.clear();
  // obs[t] is matched to cellIndex[t] by position, so obs must be in the order of the codes. With
  // all dimensions at All there is no run to test and every entry passes.
  for (size_t t = 0; t < obs.size() && t < cellIndex.size(); ++t) {
    const int v = cellIndex[t];
    bool in = true;
    for (const Run& r : fixed) in = in && (v / r.stride) % r.extent == r.target;
    if (in) out.push_back(obs[t]);
  }
}

void NdCategorisation::CellStatistics(std::vector<double>& out, const double* values, const int* rowIndex,
                                      const ContractSpec& spec) const {
  ByGroupInput in;
  in.values = values;
  in.rowIndex = rowIndex;
  in.cellOf = cellIndex.data();
  in.count = static_cast<int>(cellIndex.size());
  for (int i = 0; i < Dimensions(); ++i) {
    in.sizes.push_back(Size(i));
    in.flags.push_back(Flags(i));
  }
  in.mask = kDimHasAll;
  FillByGroupStatistic(out, CellCount(), in, spec);
}
