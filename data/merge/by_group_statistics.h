#pragma once
// One statistic per cell of an n-dimensional classification of observations, with the totals of
// the dimensions that carry one. Sums, counts, extremes, first and last are accumulated in one
// pass and their totals aggregated from the cells; every other method contracts the observations
// of each cell (and of each total) directly.
#include <cstdint>
#include <vector>

#include "data/workfile/match_merge/contraction.h"

inline constexpr int kTotalCategoryFlag = 0x400;

struct ByGroupInput {
  const double* values = nullptr;   // values[row]
  const int* rowIndex = nullptr;    // position -> row (null: position is the row)
  const int* cellOf = nullptr;      // position -> cell (never a total cell)
  int count = 0;                    // positions
  // Dimensions, dimension 0 varying fastest; a dimension carries a total (its last category)
  // when flags[i] & mask is set. No sizes: no totals.
  std::vector<int> sizes;
  std::vector<int> flags;
  int mask = kTotalCategoryFlag;
};

// Fills cells (one per cell of the table; cellCount when there are no sizes). Contraction errors
// go to the thread error state while the filling goes on.
void FillByGroupStatistic(std::vector<double>& cells, int cellCount, const ByGroupInput& input,
                          const ContractSpec& spec);

// For every cell of the full table, its index in the table without the collapsed dimensions
// (bit i of collapsed: dimension i); all zeros when every dimension is collapsed.
std::vector<int> CollapsedCellOffsets(const std::vector<int>& sizes, uint32_t collapsed);
