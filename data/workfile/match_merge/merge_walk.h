#pragma once
// The parts of a walk over a match table that the step-by-step merge and the smooth expansions
// share: generated steps, exclusion, group ends, the regular run length and the anchor rule.
#include <algorithm>
#include <cstdint>

#include "data/workfile/match_merge/match_merge.h"

namespace merge_walk {

enum class Branch { None, Overwrite, UseSource, PreferSource, PreferDestination };

struct Walk {
  const MergePlan& plan;
  int steps = 0;
  int mode = 0;
  int mask = 0;
  int H = 1;  // the regular destination run length

  explicit Walk(const MergePlan& p) : plan(p) {
    mode = p.mode;
    if (p.matchTable == nullptr) {
      steps = std::max(p.destination.positions, p.source.positions);
      if (mode & kMergeUseSource) mode = (mode & ~kMergeUseSource) | kMergeOverwrite;
    } else {
      steps = p.stepCount;
    }
    mask = kStepExcluded | ((mode & kMergeIncludeMarked) ? 0 : kStepMarked);
    H = RegularRunLength(p.destination);
  }

  uint8_t Code(int s) const {
    if (plan.matchTable) return plan.matchTable[s];
    return static_cast<uint8_t>((s < plan.destination.positions ? 1 : 0) + (s < plan.source.positions ? 2 : 0));
  }
  bool Excluded(uint8_t code) const { return (code & mask) != 0; }
  static int Kind(uint8_t code) { return code & 3; }

  // The step-by-step branch; the write mode's bits are tried in this order.
  Branch StepBranch() const {
    if (mode & kMergeOverwriteClass) return Branch::Overwrite;
    if (mode & kMergeUseSource) return Branch::UseSource;
    if (mode & kMergePreferSource) return Branch::PreferSource;
    if (mode & kMergePreferDestination) return Branch::PreferDestination;
    return Branch::None;
  }

  static int GroupEnd(const MergeSide& side, int p) {
    if (side.groupFlags == nullptr) return p;
    while (p < side.positions - 1 && side.groupFlags[p] == 0) ++p;
    return p;
  }
  static bool Flagged(const MergeSide& side, int end) {
    return side.groupFlags != nullptr && (side.groupFlags[end] & kGroupFlagged) != 0;
  }
  static int Row(const MergeSide& side, int p) { return side.rowIndex ? side.rowIndex[p] : p; }

  static int RegularRunLength(const MergeSide& d) {
    if (d.groupFlags == nullptr || d.positions <= 0) return 1;
    int first = -1, second = -1;
    for (int p = 0; p < d.positions; ++p) {
      if (d.groupFlags[p] == 0) continue;
      if (first < 0) {
        first = p;
      } else {
        second = p;
        break;
      }
    }
    int h = (d.groupFlags[0] == 0 && first >= 0) ? first + 1 : 1;
    if (first >= 0 && second >= 0) h = second - first;
    return std::max(h, 1);
  }
};

inline bool AnchorsLast(int method) {
  return method == kExpandPointLast || method == kExpandLinearLast || method == kExpandCubicLast;
}

// The anchor row of a run from firstRow to lastRow; updates the previous anchor.
inline int AnchorRow(int method, int firstRow, int lastRow, int H, bool* havePrevious) {
  const bool last = AnchorsLast(method);
  const int anchor = last ? lastRow : firstRow;
  int w = anchor;
  if (lastRow - firstRow + 1 < H) {
    if (!*havePrevious)
      w = last ? anchor : lastRow - H + 1;
    else
      w = last ? firstRow + H - 1 : anchor;
  }
  *havePrevious = true;
  return w;
}

}  // namespace merge_walk
