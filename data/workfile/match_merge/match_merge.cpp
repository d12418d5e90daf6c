/*
 * Copies one series into another along the match table: each group of source observations is
 * contracted to one value, which is spread over its run of destination rows. The four entry points
 * cover the pairings of numbers and texts; they first clear a partly indexed destination where the
 * mode asks for it, then pick a smooth expansion, nothing, or StepMerge. StepMerge holds the walk,
 * the write branch and the anchor rule, while a Cells type supplies contraction, writing and the
 * test for missing values. ListMergedRows repeats the walk without values, so its cursors must
 * advance as StepMerge's do.
 */
#include "data/workfile/match_merge/match_merge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/workfile/match_merge/merge_walk.h"
#include "data/workfile/match_merge/smooth_expansion.h"
#include "platform/tabrixcommon/na.h"

using merge_walk::Branch;
using merge_walk::Walk;

namespace {

// Numeric cells: NA is any NaN.
struct NumericCells {
  using Value = double;
  double* data;
  int rows;
  const double* source;
  std::vector<int> scratch;

  static bool Missing(double v) { return std::isnan(v); }
  static double Empty() { return dNA; }
  bool CellMissing(int r) const { return std::isnan(data[r]); }
  void Write(int r, double v) { data[r] = v; }
  void Clear(int r) { data[r] = dNA; }
  // The scratch never shrinks and has at least one element, so groups of different lengths share
  // one buffer without a new allocation for each.
  double Contract(int n, const MergeSide& s, const ContractSpec& spec, int start, bool flagged) {
    scratch.resize(std::max<size_t>(scratch.size(), static_cast<size_t>(std::max(n, 1))));
    return ContractNumeric(n, source, s.rowIndex, spec, start, scratch.data(), flagged);
  }
  static constexpr bool kNumeric = true;
};

// Text cells: NA is the empty cell; texts are cut to the cell width.
struct AlphaCells {
  using Value = StrnRef;
  StrnVector& data;
  int rows;
  const StrnVector& source;

  static bool Missing(const StrnRef& v) { return v.IsEmpty(); }
  static StrnRef Empty() { return StrnRef(); }
  bool CellMissing(int r) const { return data.At(r).IsEmpty(); }
  void Write(int r, const StrnRef& v) {
    if (v.IsEmpty())
      Clear(r);
    else
      StrnRef::CopyInto(data.Slot(r), data.width, v);
  }
  void Clear(int r) {
    // With a width of zero a cell has no byte to write, so clearing has to do nothing.
    if (data.width > 0) data.Slot(r)[0] = '\0';
  }
  StrnRef Contract(int n, const MergeSide& s, const ContractSpec& spec, int start, bool flagged) {
    return ContractAlpha(n, source, s.rowIndex, spec, start, flagged);
  }
  static constexpr bool kNumeric = false;
};

// Texts converted per group into a double scratch, contracted as numbers.
struct AlphaToNumericCells : NumericCells {
  const StrnVector& texts;
  const IAlphaToNumericConverter& converter;
  std::vector<double> converted;

  AlphaToNumericCells(double* d, int r, const StrnVector& t, const IAlphaToNumericConverter& c)
      : NumericCells{d, r, nullptr, {}}, texts(t), converter(c) {}
  // Hides the base Contract, which would pass on the null source. StepMerge is instantiated with
  // this very type, so the choice is made at compile time.
  double Contract(int n, const MergeSide& s, const ContractSpec& spec, int start, bool flagged) {
    // Refilling with NA keeps a slot that the converter leaves alone from carrying a value of the
    // previous group.
    converted.assign(std::max(n, 1), dNA);
    for (int i = 0; i < n; ++i) converter.Convert(converted.data(), i, texts, s.rowIndex ? s.rowIndex[start + i] : start + i);
    scratch.resize(converted.size());
    // The converted group lies at 0 to n - 1, already in key order, hence no row index and a start
    // of 0.
    return ContractNumeric(n, converted.data(), nullptr, spec, 0, scratch.data(), flagged);
  }
};

// Numbers converted per group into texts of the destination's width, contracted as texts. The
// contracted reference points into the scratch, which lives until the next contraction.
struct NumericToAlphaCells : AlphaCells {
  const double* numbers;
  const INumericToAlphaConverter& converter;
  std::vector<char> store;
  StrnVector scratchTexts;

  // The base receives a reference to scratchTexts before that member is constructed. Binding it is
  // allowed, but the object must not be read until construction ends. A copy of this object would
  // still refer to the scratch of the first one.
  NumericToAlphaCells(StrnVector& d, const double* x, const INumericToAlphaConverter& c)
      : AlphaCells{d, d.count, scratchTexts}, numbers(x), converter(c) {}
  // The result must be written before the next call. StepMerge keeps to this because the extra
  // contractions for neighbouring groups are compiled for numeric cells only.
  StrnRef Contract(int n, const MergeSide& s, const ContractSpec& spec, int start, bool flagged) {
    const int width = std::max(data.width, 1);
    store.assign(static_cast<size_t>(std::max(n, 1)) * width, '\0');
    scratchTexts.width = width;
    scratchTexts.count = n;
    scratchTexts.data = store.data();
    for (int i = 0; i < n; ++i) converter.Convert(scratchTexts, i, numbers, s.rowIndex ? s.rowIndex[start + i] : start + i);
    return ContractAlpha(n, scratchTexts, nullptr, spec, 0, flagged);
  }
};

template <class Cells>
class StepMerge {
public:
  // branch_ is computed from walk_, so walk_ must stay declared before it. The cells, the plan and
  // the spec are held by reference and must outlive Run.
  StepMerge(Cells& cells, const MergePlan& plan, int method, const ContractSpec& spec)
      : cells_(cells), plan_(plan), walk_(plan), method_(method), spec_(spec), branch_(walk_.StepBranch()) {}

  // j and g are the next unread positions of the destination and the source, and append is the
  // next row for an unmatched group. One step uses up a whole group on its side, not one
  // observation, so the cursors can reach their ends before the steps run out.
  void Run() {
    if (branch_ == Branch::None) return;
    const MergeSide& d = plan_.destination;
    const MergeSide& s = plan_.source;
    int j = 0, g = 0;
    int append = plan_.appendPosition;
    for (int step = 0; step < walk_.steps; ++step) {
      const uint8_t code = walk_.Code(step);
      const bool excluded = walk_.Excluded(code);
      switch (Walk::Kind(code)) {
        case 3: {
          if (j >= d.positions || g >= s.positions) return;  // a table longer than its sides
          const int jEnd = Walk::GroupEnd(d, j), gEnd = Walk::GroupEnd(s, g);
          // An excluded pair still moves both cursors on; otherwise later steps would pair the
          // wrong groups.
          if (excluded) {
            if (branch_ == Branch::Overwrite) ClearRun(j, jEnd);
          } else {
            Matched(step, j, jEnd, g, gEnd);
          }
          j = jEnd + 1;
          g = gEnd + 1;
          break;
        }
        case 1: {
          if (j >= d.positions) return;
          const int jEnd = Walk::GroupEnd(d, j);
          // Use source leaves unmatched runs as they are when there is a match table. Without one,
          // Walk has already turned that mode into overwriting, so they are cleared here.
          if (branch_ == Branch::Overwrite) ClearRun(j, jEnd);
          j = jEnd + 1;
          break;
        }
        case 2: {
          if (g >= s.positions) return;
          const int gEnd = Walk::GroupEnd(s, g);
          if (!excluded && append >= 0) {
            const typename Cells::Value v = cells_.Contract(gEnd - g + 1, s, spec_, g, Walk::Flagged(s, gEnd));
            // Appended rows are plain row numbers; the caller has grown the destination for them.
            if (append < cells_.rows) cells_.Write(append, v);
            // The row number advances even when the write was skipped for lack of room, which
            // keeps the numbering equal to that of ListMergedRows.
            ++append;
          }
          g = gEnd + 1;
          break;
        }
        default: break;
      }
    }
  }

private:
  void ClearRun(int j, int jEnd) {
    for (int p = j; p <= jEnd; ++p) ClearRow(Walk::Row(plan_.destination, p));
  }
  void ClearRow(int r) {
    if (r >= 0 && r < cells_.rows) cells_.Clear(r);
  }
  bool InRange(int r) const { return r >= 0 && r < cells_.rows; }

  // Only the source bit counts: an excluded step, or a source group without a destination, still
  // serves as a neighbour for interpolation.
  bool HasSource(int step) const {
    return step >= 0 && step < walk_.steps && (Walk::Kind(walk_.Code(step)) & 2) != 0;
  }

  // Contracts the source group, finds the anchor row w, then writes in one of three ways: the
  // value on each row (repeat), a straight line through the anchor (linear, numbers only), or the
  // anchor row alone. The branch decides in each case what happens to existing cells.
  void Matched(int step, int j, int jEnd, int g, int gEnd) {
    using Value = typename Cells::Value;
    const MergeSide& d = plan_.destination;
    const MergeSide& s = plan_.source;
    Value value = cells_.Contract(gEnd - g + 1, s, spec_, g, Walk::Flagged(s, gEnd));
    double previous = dNA, next = dNA;
    const bool linear = method_ == kExpandLinearFirst || method_ == kExpandLinearLast;
    if constexpr (Cells::kNumeric) {
      if (linear) {
        if (gEnd - 1 >= 0 && HasSource(step - 1)) {
          const int end = Walk::GroupEnd(s, gEnd - 1);
          previous = cells_.Contract(end - (gEnd - 1) + 1, s, spec_, gEnd - 1, Walk::Flagged(s, end));
        }
        // The following group counts only if the next step carries a source. After a
        // destination-only step next stays NA, and a rising line then has no second endpoint.
        if (gEnd + 1 < s.positions &&
            (plan_.matchTable == nullptr || step == walk_.steps - 1 || HasSource(step + 1))) {
          const int end = Walk::GroupEnd(s, gEnd + 1);
          next = cells_.Contract(end - gEnd, s, spec_, gEnd + 1, Walk::Flagged(s, end));
        }
      }
    }
    const int firstRow = Walk::Row(d, j), lastRow = Walk::Row(d, jEnd);
    // A run shorter than H can put w outside itself. With H = 3, a first run of rows 0 to 1 and a
    // first-row method, w is 1 - 3 + 1 = -1: the missing row is taken to be at the start. A later
    // short run is taken to be cut at its end, so a last-row method on rows 9 to 10 gives w = 11.
    const int w = merge_walk::AnchorRow(method_, firstRow, lastRow, walk_.H, &havePreviousAnchor_);
    const int H = walk_.H;
    if constexpr (Cells::kNumeric) {
      // The divisor is the regular run length, not that of this run. With H = 3 a value of 12
      // gives 4 per row, and a run of only two rows adds up to 8.
      if (method_ == kExpandRepeatSum && !std::isnan(value)) value /= H;
    }
    const bool repeat = method_ == kExpandRepeatAverage || method_ == kExpandRepeatSum;
    if (repeat) {
      for (int p = j; p <= jEnd; ++p) {
        const int r = Walk::Row(d, p);
        if (!InRange(r)) continue;
        switch (branch_) {
          case Branch::Overwrite:
          case Branch::UseSource: cells_.Write(r, value); break;
          case Branch::PreferSource:
            if (!Cells::Missing(value)) cells_.Write(r, value);
            break;
          default:
            if (cells_.CellMissing(r)) cells_.Write(r, value);
            break;
        }
      }
      return;
    }
    if constexpr (Cells::kNumeric) {
      if (linear) {
        const bool rising = method_ == kExpandLinearFirst;
        const bool endpointsKnown = rising ? !std::isnan(value) && !std::isnan(next)
                                           : !std::isnan(previous) && !std::isnan(value);
        // Without both endpoints not even the anchor is filled under prefer destination, whereas
        // the other branches still write the value there.
        if (branch_ == Branch::PreferDestination && !endpointsKnown) return;
        // With H = 3, a rising line from value 6 at w = 0 to next 12 gives 6, 8, 10, and 12 falls
        // on the next anchor. The last-row form with previous 6, value 12 and w = 5 gives 8, 10,
        // 12 on rows 3 to 5.
        for (int p = j; p <= jEnd; ++p) {
          const int r = Walk::Row(d, p);
          if (!InRange(r)) continue;
          double v;
          if (r == w)
            v = value;
          else if (!endpointsKnown)
            v = dNA;
          else if (rising)
            v = (r - w) * (next - value) / H + value;
          else
            v = (H + r - w) * (value - previous) / H + previous;
          switch (branch_) {
            case Branch::Overwrite:
            case Branch::UseSource: cells_.Write(r, v); break;
            case Branch::PreferSource:
              if (!std::isnan(v)) cells_.Write(r, v);
              break;
            default:
              if (cells_.CellMissing(r)) cells_.Write(r, v);
              break;
          }
        }
        return;
      }
    }
    // Point methods, the alpha default and the linear methods for texts: the anchor row only.
    if (branch_ == Branch::PreferDestination) {
      if (w >= 0 && w < d.positions && InRange(w) && cells_.CellMissing(w)) cells_.Write(w, value);
      return;
    }
    // Overwrite and use source set the other rows of the run to missing, while prefer source
    // touches the anchor only, and only with a value that is not missing. If w lies outside the
    // run, no row equals it and the value is not written.
    for (int p = j; p <= jEnd; ++p) {
      const int r = Walk::Row(d, p);
      if (!InRange(r)) continue;
      if (r == w) {
        if (branch_ != Branch::PreferSource || !Cells::Missing(value)) cells_.Write(r, value);
      } else if (branch_ != Branch::PreferSource) {
        cells_.Clear(r);
      }
    }
  }

  Cells& cells_;
  const MergePlan& plan_;
  Walk walk_;
  int method_;
  const ContractSpec& spec_;
  Branch branch_;
  bool havePreviousAnchor_ = false;
};

// A partial destination index under an overwrite-class mode: the rows it does not reach are
// cleared too.
bool clears_whole_destination(const MergePlan& plan, int destRows) {
  // This test is narrower than kMergeOverwriteClass: bits 0x10 and 0x20 also select the overwrite
  // branch, but leave rows outside the index alone.
  return !plan.partOfWhole && (plan.mode & (kMergeOverwrite | 0x40)) && plan.destination.rowIndex != nullptr &&
         plan.destination.positions < destRows;
}

}  // namespace

int DefaultExpansionMethod(int method) { return method == kExpandDefault ? kExpandRepeatAverage : method; }

void MergeNumericToNumeric(double* destination, int destRows, const double* source, const MergePlan& plan,
                           int method, const ContractSpec& spec) {
  if (clears_whole_destination(plan, destRows))
    for (int r = 0; r < destRows; ++r) destination[r] = dNA;
  method = DefaultExpansionMethod(method);
  const ContractSpec& numericSpec = ContractSpec::ForNumeric(spec);
  if (method == kExpandCubicFirst || method == kExpandCubicLast) {
    SplineExpandNumeric(destination, destRows, source, plan, method);
    return;
  }
  if (method == kExpandQuadraticAverage || method == kExpandQuadraticSum) {
    QuadraticExpandNumeric(destination, destRows, source, plan, method);
    return;
  }
  NumericCells cells{destination, destRows, source, {}};
  StepMerge<NumericCells>(cells, plan, method, numericSpec).Run();
}

void MergeAlphaToAlpha(StrnVector& destination, const StrnVector& source, const MergePlan& plan, int method,
                       const ContractSpec& spec) {
  if (clears_whole_destination(plan, destination.count))
    for (int r = 0; r < destination.count; ++r) destination.Slot(r)[0] = '\0';
  // The clearing above has already taken place, so a smooth method can still empty a partly
  // indexed destination.
  if (method >= kExpandCubicFirst && method <= kExpandQuadraticSum) return;  // no smooth texts
  AlphaCells cells{destination, destination.count, source};
  // The default method is passed on as it is: for texts it falls through to the anchor row, the
  // first of the run, instead of becoming a repeat.
  StepMerge<AlphaCells>(cells, plan, method, ContractSpec::ForAlpha(spec)).Run();
}

void MergeAlphaToNumeric(double* destination, int destRows, const StrnVector& source, const MergePlan& plan,
                         int method, const ContractSpec& spec, const IAlphaToNumericConverter& converter) {
  if (clears_whole_destination(plan, destRows))
    for (int r = 0; r < destRows; ++r) destination[r] = dNA;
  method = DefaultExpansionMethod(method);
  if (method == kExpandCubicFirst || method == kExpandCubicLast) {
    SplineExpandAlphaToNumeric(destination, destRows, source, plan, method, converter);
    return;
  }
  AlphaToNumericCells cells(destination, destRows, source, converter);
  StepMerge<AlphaToNumericCells>(cells, plan, method, ContractSpec::ForNumeric(spec)).Run();
}

void MergeNumericToAlpha(StrnVector& destination, const double* source, const MergePlan& plan, int method,
                         const ContractSpec& spec, const INumericToAlphaConverter& converter) {
  if (clears_whole_destination(plan, destination.count))
    for (int r = 0; r < destination.count; ++r) destination.Slot(r)[0] = '\0';
  if (method == kExpandCubicFirst || method == kExpandCubicLast) return;  // no smooth texts
  NumericToAlphaCells cells(destination, source, converter);
  StepMerge<NumericToAlphaCells>(cells, plan, method, ContractSpec::ForAlpha(spec)).Run();
}

// Destination groups are listed whether excluded or not, but excluded source groups get no
// appended row. With single-position groups, codes 3, 2, 1 and appendPosition 3 the result is 0,
// 3, 1.
int ListMergedRows(int* out, const MergePlan& plan) {
  const Walk walk(plan);
  const MergeSide& d = plan.destination;
  int listed = 0, j = 0, append = plan.appendPosition;
  for (int step = 0; step < walk.steps; ++step) {
    const uint8_t code = walk.Code(step);
    const int kind = Walk::Kind(code);
    if (kind == 2) {
      if (!walk.Excluded(code) && append >= 0) out[listed++] = append++;
    } else if (kind != 0) {
      if (j >= d.positions) break;
      const int jEnd = Walk::GroupEnd(d, j);
      for (int p = j; p <= jEnd; ++p) out[listed++] = Walk::Row(d, p);
      j = jEnd + 1;
    }
  }
  return listed;
}
