#pragma once
// Residuals y - sum b_j x_j of a list specification over a sample and their (weighted) sum of
// squares, divided among the OpenMP threads in chunks of observations. The total is the sum of
// the chunk results in chunk order, so it does not depend on which thread ran which chunk.
#include <vector>

#include "data/workfile/sample/sample.h"
#include "data/workfile/series/var_list.h"

class ThreadedMakeSResid {
public:
  // coefCells[j] points to the value of the coefficient of regressor j + 1. The weights are the
  // last member of the weighting list, used only when bit 0 of weightFlags is set; frequency
  // weights (member 0 of their list) always apply. positioned: target[t] for observation t;
  // otherwise target[i] for the i-th observation of the sample.
  ThreadedMakeSResid(const series_list& regressors, const double* const* coefCells, sample& smpl,
                     const series_list* weighting, const var_list* freqWeights, int weightFlags, double* target,
                     bool positioned);
  // The sum of squares; the chunks' errors reach the calling thread.
  double Run();
  int ChunkCount() const { return static_cast<int>(bounds_.size()); }

private:
  double RunChunk(int c);

  std::vector<LaggedColumn> columns_;  // column 0 the dependent variable
  const double* const* coefCells_;
  const std::vector<int>* index_ = nullptr;
  LaggedColumn weights_;
  LaggedColumn freqWeights_;
  bool hasWeights_ = false;
  bool hasFreqWeights_ = false;
  double* target_;
  bool positioned_;
  std::vector<std::pair<int, int>> bounds_;  // first and one-past-last position of each chunk
};
