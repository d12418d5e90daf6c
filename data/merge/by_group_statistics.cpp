/*
 * Fills a table of cells with one statistic, choosing between two routes by method. The
 * accumulating route keeps running values per cell, builds totals by folding lines of cells
 * dimension by dimension, and only then turns sums into means and row numbers into values. The
 * other route gathers the rows of each cell and contracts them, repeating this for each
 * combination of totalled dimensions. Both treat a cell number as mixed-radix coordinates with
 * dimension 0 fastest, and a dimension's last index as its total.
 */
#include "data/merge/by_group_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/grouping.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Lists the methods whose totals can be derived from per-cell results; a method added here also
// needs a case in Accumulate.
bool Accumulates(int method) {
  switch (method) {
    case kContractMean:
    case kContractMax:
    case kContractMin:
    case kContractSum:
    case kContractSumSq:
    case kContractObs:
    case kContractNas:
    case kContractFirst:
    case kContractLast: return true;
    default: return false;
  }
}

int Row(const ByGroupInput& in, int p) { return in.rowIndex ? in.rowIndex[p] : p; }

// Has one entry more than there are dimensions, the last being the cell count: sizes 3 and 4 give
// 1, 3, 12.
std::vector<int> Strides(const std::vector<int>& sizes) {
  std::vector<int> strides(sizes.size() + 1, 1);
  for (size_t i = 0; i < sizes.size(); ++i) strides[i + 1] = strides[i] * sizes[i];
  return strides;
}

// Calls f(lineStart, stride, size) for every line of cells along dimension d.
template <typename F>
void ForEachLine(const std::vector<int>& sizes, size_t d, F f) {
  // For sizes 3 and 4, dimension 0 has lines starting at 0, 3, 6 and 9 with stride 1; dimension 1
  // has lines starting at 0, 1 and 2 with stride 3.
  const std::vector<int> strides = Strides(sizes);
  const int total = strides.back();
  const int stride = strides[d];
  const int block = stride * sizes[d];
  for (int outer = 0; outer < total; outer += block)
    for (int inner = 0; inner < stride; ++inner) f(outer + inner, stride, sizes[d]);
}

// Aggregates the entries of one line into its last entry.
double AggregateLine(const std::vector<double>& v, int start, int stride, int size, int method, int na) {
  double acc = (method == kContractMax) ? -std::numeric_limits<double>::infinity()
               : (method == kContractMin) ? std::numeric_limits<double>::infinity()
                                          : 0.0;
  bool any = false, sawNaN = false;
  // The last entry is left out because it is the total being computed.
  for (int k = 0; k < size - 1; ++k) {
    const double x = v[static_cast<size_t>(start + k * stride)];
    if (std::isnan(x)) {
      sawNaN = true;
      if (na == kContractNASkip) continue;
      if (na == kContractNAPropagate) continue;
    }
    if (method == kContractMax || method == kContractMin) {
      // Reached only when NaN is neither skipped nor propagated. For a maximum, NaN, 3, 5 gives
      // NaN, but 3, NaN, 5 gives 5.
      if (std::isnan(x)) {
        if (!any) acc = x, any = true;  // a NaN first entry stays under plain comparison
        continue;
      }
      if (!any || std::isnan(acc)) {
        if (!any) acc = x;
      } else {
        acc = method == kContractMax ? std::max(acc, x) : std::min(acc, x);
      }
      any = true;
    } else {
      acc += x;
      any = true;
    }
  }
  // Checked after the loop, so one NaN overrides whatever was gathered. A sum with nothing to add
  // stays 0, while an extreme becomes NA.
  if (na == kContractNAPropagate && sawNaN) return dNA;
  if ((method == kContractMax || method == kContractMin) && !any) return dNA;
  return acc;
}

void Accumulate(std::vector<double>& cells, int cellCount, const ByGroupInput& in, const ContractSpec& spec) {
  const int method = spec.method;
  const int na = spec.naHandling;
  std::vector<double> counts(static_cast<size_t>(cellCount), 0.0);
  // Holds the row chosen for first and last; -1 means none so far.
  std::vector<double> rows(static_cast<size_t>(cellCount), -1.0);
  double start = 0.0;
  if (method == kContractMax) start = -std::numeric_limits<double>::infinity();
  if (method == kContractMin) start = std::numeric_limits<double>::infinity();
  cells.assign(static_cast<size_t>(cellCount), start);
  // Marks cells that met a missing value under propagation. A separate mark is needed because a
  // later comparison could still change the running extreme.
  std::vector<uint8_t> poisoned(static_cast<size_t>(cellCount), 0);
  for (int p = 0; p < in.count; ++p) {
    const int row = Row(in, p);
    const size_t c = static_cast<size_t>(in.cellOf[p]);
    const double x = in.values[row];
    const bool missing = std::isnan(x);
    switch (method) {
      case kContractMean:
      case kContractSum:
      case kContractSumSq:
        // Without skipping, a NaN is added in and makes the whole sum NaN.
        if (missing && na == kContractNASkip) break;
        cells[c] += method == kContractSumSq ? x * x : x;
        counts[c] += 1;
        break;
      case kContractMax:
      case kContractMin:
        if (missing) {
          if (na == kContractNAPropagate) poisoned[c] = 1;
          if (na != kContractNAKeep) break;
        }
        // A NaN fails either comparison, so when kept it raises the count without moving the
        // extreme.
        if (method == kContractMax ? x > cells[c] : x < cells[c]) cells[c] = x;
        counts[c] += 1;
        break;
      case kContractObs:
        if (!missing || na == kContractNAKeep) cells[c] += 1;
        break;
      case kContractNas:
        if (missing && na != kContractNAKeep) cells[c] += 1;
        break;
      case kContractFirst:
      case kContractLast:
        if (missing && na == kContractNASkip) break;
        // Compares row numbers, not positions, so first and last do not depend on the order of
        // rowIndex.
        if (rows[c] < 0 || (method == kContractFirst ? row < rows[c] : row > rows[c])) rows[c] = row;
        break;
      default: break;
    }
  }
  // Must precede the totals, so that empty cells no longer carry the infinite start value into
  // them.
  if (method == kContractMax || method == kContractMin)
    for (int c = 0; c < cellCount; ++c) {
      if (counts[static_cast<size_t>(c)] < 1) cells[static_cast<size_t>(c)] = dNA;
      if (poisoned[static_cast<size_t>(c)]) cells[static_cast<size_t>(c)] = dNA;
    }
  // Totals, dimension by dimension; later dimensions take in the totals of earlier ones.
  const bool totals = !in.sizes.empty() && !(method == kContractNas && na == kContractNAKeep);
  // For sizes 3 and 4 with both totalled, dimension 0 fills cells 2, 5, 8 and 11; dimension 1 then
  // fills 9, 10 and 11, and cell 11 becomes the grand total of 2, 5 and 8.
  for (size_t d = 0; totals && d < in.sizes.size(); ++d) {
    if ((in.flags[d] & in.mask) == 0 || in.sizes[d] < 1) continue;
    ForEachLine(in.sizes, d, [&](int s, int stride, int size) {
      const size_t last = static_cast<size_t>(s + (size - 1) * stride);
      switch (method) {
        case kContractObs:
        case kContractNas: {
          double sum = 0;
          for (int k = 0; k < size - 1; ++k) sum += cells[static_cast<size_t>(s + k * stride)];
          cells[last] = sum;
          break;
        }
        // Rows are combined instead of values, because a value does not tell which observation
        // came first.
        case kContractFirst:
        case kContractLast: {
          double best = -1;
          for (int k = 0; k < size - 1; ++k) {
            const double r = rows[static_cast<size_t>(s + k * stride)];
            if (r < 0) continue;
            if (best < 0 || (method == kContractFirst ? r < best : r > best)) best = r;
          }
          rows[last] = best;
          break;
        }
        default:
          // A mean is still a sum here, and its counts are totalled alongside. Sums 6 and 10 with
          // counts 3 and 1 give 16 / 4 = 4, whereas averaging the means 2 and 10 would give 6.
          cells[last] = AggregateLine(cells, s, stride, size, method == kContractMean ? kContractSum : method, na);
          if (method == kContractMean) {
            double n = 0;
            for (int k = 0; k < size - 1; ++k) n += counts[static_cast<size_t>(s + k * stride)];
            counts[last] = n;
          }
      }
    });
  }
  // Divides only now, total cells included, so that totals weight each observation equally.
  if (method == kContractMean)
    for (int c = 0; c < cellCount; ++c)
      cells[static_cast<size_t>(c)] =
          counts[static_cast<size_t>(c)] < 1 ? dNA : cells[static_cast<size_t>(c)] / counts[static_cast<size_t>(c)];
  // Rows become values at the very end; a cell without a chosen row becomes NA.
  if (method == kContractFirst || method == kContractLast)
    for (int c = 0; c < cellCount; ++c) {
      const double r = rows[static_cast<size_t>(c)];
      cells[static_cast<size_t>(c)] = r < 0 ? dNA : in.values[static_cast<int>(r)];
    }
}

// Contracts the observations of each target cell; target[p] is the cell of position p.
void ContractGroups(std::vector<double>& cells, const std::vector<int>& target, int targets,
                    const std::vector<int>& targetToCell, const ByGroupInput& in, const ContractSpec& spec) {
  // A counting sort places the rows of each target side by side in their original order. Targets
  // 1, 0, 1 give counts 1 and 2, starts 0, 1, 3 and the order 1, 0, 2.
  std::vector<int> counts(static_cast<size_t>(targets), 0);
  for (int p = 0; p < in.count; ++p) ++counts[static_cast<size_t>(target[static_cast<size_t>(p)])];
  std::vector<int> starts(static_cast<size_t>(targets) + 1, 0);
  for (int t = 0; t < targets; ++t) starts[static_cast<size_t>(t) + 1] = starts[static_cast<size_t>(t)] + counts[static_cast<size_t>(t)];
  std::vector<int> order(static_cast<size_t>(in.count));
  std::vector<int> next(starts.begin(), starts.end() - 1);
  for (int p = 0; p < in.count; ++p)
    order[static_cast<size_t>(next[static_cast<size_t>(target[static_cast<size_t>(p)])]++)] = Row(in, p);
  for (int t = 0; t < targets; ++t) {
    const int n = counts[static_cast<size_t>(t)];
    // Order holds rows, so values is read directly; starts[t] is the offset of this target's
    // stretch. Empty targets are contracted too, with n = 0.
    cells[static_cast<size_t>(targetToCell[static_cast<size_t>(t)])] =
        ContractNumeric(n, in.values, order.data(), spec, starts[static_cast<size_t>(t)], nullptr, false);
  }
}

// Such statistics cannot be combined from cell results, so each total goes back to the
// observations. With two totalled dimensions there are four passes: none, the first, the second
// and both collapsed.
void Group(std::vector<double>& cells, int cellCount, const ByGroupInput& in, const ContractSpec& spec) {
  cells.assign(static_cast<size_t>(cellCount), dNA);
  std::vector<int> totalled;
  for (size_t d = 0; d < in.sizes.size(); ++d)
    if (in.flags[d] & in.mask) totalled.push_back(static_cast<int>(d));
  const std::vector<int> strides = Strides(in.sizes.empty() ? std::vector<int>{cellCount} : in.sizes);
  const uint32_t subsets = 1u << totalled.size();
  // The order matters: the pass with nothing collapsed writes every cell, total cells included,
  // and later passes overwrite those. A larger set of collapsed dimensions has a higher number
  // than its subsets, so its totals are written last.
  for (uint32_t b = 0; b < subsets; ++b) {
    uint32_t collapsed = 0;
    // Bits of b count through the totalled list, while bits of collapsed name real dimensions.
    for (size_t k = 0; k < totalled.size(); ++k)
      if (b & (1u << k)) collapsed |= 1u << totalled[k];
    std::vector<int> target(static_cast<size_t>(in.count));
    int targets = cellCount;
    std::vector<int> toCell;
    if (collapsed == 0) {
      for (int p = 0; p < in.count; ++p) target[static_cast<size_t>(p)] = in.cellOf[p];
      toCell.resize(static_cast<size_t>(cellCount));
      for (int c = 0; c < cellCount; ++c) toCell[static_cast<size_t>(c)] = c;
    } else {
      const std::vector<int> offsets = CollapsedCellOffsets(in.sizes, collapsed);
      targets = 1;
      for (size_t d = 0; d < in.sizes.size(); ++d)
        if (!(collapsed & (1u << d))) targets *= in.sizes[d];
      for (int p = 0; p < in.count; ++p) target[static_cast<size_t>(p)] = offsets[static_cast<size_t>(in.cellOf[p])];
      // The full cell of each slice cell: collapsed dimensions at their total index.
      toCell.assign(static_cast<size_t>(targets), 0);
      // For sizes 3 and 4 with dimension 0 collapsed, the four targets map to cells 2, 5, 8 and
      // 11.
      for (int c = 0; c < cellCount; ++c) {
        bool atBase = true;
        for (size_t d = 0; d < in.sizes.size() && atBase; ++d)
          if (collapsed & (1u << d)) atBase = (c / strides[d]) % in.sizes[d] == in.sizes[d] - 1;
        if (atBase) toCell[static_cast<size_t>(offsets[static_cast<size_t>(c)])] = c;
      }
    }
    ContractGroups(cells, target, targets, toCell, in, spec);
  }
}

}  // namespace

std::vector<int> CollapsedCellOffsets(const std::vector<int>& sizes, uint32_t collapsed) {
  const std::vector<int> full = Strides(sizes);
  // Stride of each dimension in the reduced table; a collapsed one keeps 0, so moving along it
  // leaves the offset unchanged.
  std::vector<int> kept(sizes.size(), 0);
  int s = 1;
  for (size_t d = 0; d < sizes.size(); ++d)
    if (!(collapsed & (1u << d))) kept[d] = s, s *= sizes[d];
  std::vector<int> out(static_cast<size_t>(full.back()), 0);
  std::vector<int> current(sizes.size(), 0);
  int offset = 0;
  // Counts through the coordinates like an odometer, adjusting the offset instead of recomputing
  // it. Sizes 2 and 3 with dimension 0 collapsed give 0, 0, 1, 1, 2, 2.
  for (int c = 0; c < full.back(); ++c) {
    out[static_cast<size_t>(c)] = offset;
    for (size_t d = 0; d < sizes.size(); ++d) {
      if (++current[d] < sizes[d]) {
        offset += kept[d];
        break;
      }
      // On a carry, takes back the steps made along this dimension before the next one advances.
      offset -= kept[d] * (sizes[d] - 1);
      current[d] = 0;
    }
  }
  return out;
}

void FillByGroupStatistic(std::vector<double>& cells, int cellCount, const ByGroupInput& input,
                          const ContractSpec& spec) {
  // When sizes are given their product replaces the caller's cellCount, so the table always
  // matches its dimensions.
  if (!input.sizes.empty()) {
    cellCount = 1;
    for (int s : input.sizes) cellCount *= s;
  }
  if (Accumulates(spec.method))
    Accumulate(cells, cellCount, input, spec);
  else
    Group(cells, cellCount, input, spec);
}
