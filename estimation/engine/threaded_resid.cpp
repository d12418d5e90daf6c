/*
 * Computes residuals and their weighted sum of squares in one pass over the sample. The
 * constructor fixes the columns, the weights and the chunk bounds. Run then hands each chunk to
 * RunChunk, which writes its part of the target and returns its own sum, and adds up the sums in
 * chunk order.
 */
#include "estimation/engine/threaded_resid.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/threaded_range.h"

namespace {

// Configured threads, or 1 when the program runs serially.
int configured_threads() { return thread_mode() == -1 ? 1 : std::max(1, omp_get_max_threads()); }

// Gives at most one chunk per thread, and fewer when n is small. With n = 23, a chunk size of 10
// and 8 threads there are 2 chunks, [0, 11) and [11, 23): the last takes the remainder. With n = 0
// there is one empty chunk.
std::vector<std::pair<int, int>> divide(int n, int chunkSize) {
  int chunks = configured_threads();
  // The caller's division yields 0 for a very wide list, and n / chunkSize below would then divide
  // by zero.
  if (chunkSize <= 0) chunkSize = 200;
  chunkSize = std::max(chunkSize, 10);
  if (n / chunkSize < chunks) chunks = std::max(1, n / chunkSize);
  std::vector<std::pair<int, int>> bounds;
  const int each = n / chunks;
  for (int c = 0; c < chunks; ++c) bounds.emplace_back(c * each, c == chunks - 1 ? n : (c + 1) * each);
  return bounds;
}

// The coefficient values a worker reads, kept on its own thread (grown once, never shrunk).
std::vector<double>& coefficient_scratch() {
  thread_local std::vector<double> scratch;
  return scratch;
}

}  // namespace

ThreadedMakeSResid::ThreadedMakeSResid(const series_list& regressors, const double* const* coefCells, sample& smpl,
                                       const series_list* weighting, const var_list* freqWeights, int weightFlags,
                                       double* target, bool positioned)
    : columns_(regressors.ColumnTable()), coefCells_(coefCells), target_(target), positioned_(positioned) {
  index_ = smpl.GetIndex();
  const int p = static_cast<int>(columns_.size());
  // More columns mean more work per observation, so the chunks get shorter: 3 columns give 2500
  // observations.
  bounds_ = divide(index_ ? static_cast<int>(index_->size()) : 0, 20000 / (p + 5));
  if (weighting && weighting->Count() > 0 && (weightFlags & 1)) {
    weights_ = weighting->ColumnTable().back();
    hasWeights_ = true;
  }
  if (freqWeights && freqWeights->Count() > 0) {
    freqWeights_ = freqWeights->ColumnTable().front();
    hasFreqWeights_ = true;
  }
}

double ThreadedMakeSResid::RunChunk(int c) {
  const int k = static_cast<int>(columns_.size()) - 1;
  std::vector<double>& b = coefficient_scratch();
  // The scratch may be longer than k after a wider list, so the loops count to k and not to its
  // size.
  if (static_cast<int>(b.size()) < k) b.resize(static_cast<size_t>(k));
  for (int j = 0; j < k; ++j) b[static_cast<size_t>(j)] = *coefCells_[j];
  double s = 0;
  for (int i = bounds_[static_cast<size_t>(c)].first; i < bounds_[static_cast<size_t>(c)].second; ++i) {
    // i is the position in the sample and t the observation it stands for; the columns are read by
    // t.
    const int t = (*index_)[static_cast<size_t>(i)];
    double e = columns_[0].At(t);
    for (int j = 1; j <= k; ++j) e -= b[static_cast<size_t>(j - 1)] * columns_[static_cast<size_t>(j)].At(t);
    double stored = e;
    if (hasWeights_) {
      const double w = weights_.At(t);
      s += w * (hasFreqWeights_ ? freqWeights_.At(t) : 1.0) * e * e;
      // The square root makes the square of the stored value equal w * e * e. Frequency weights
      // stay out of it, as they count repeated rows.
      stored = std::sqrt(w) * e;
    } else if (hasFreqWeights_) {
      s += e * freqWeights_.At(t) * e;
    } else {
      s += e * e;
    }
    target_[positioned_ ? t : i] = stored;
  }
  return s;
}

double ThreadedMakeSResid::Run() {
  // With an error pending or no sample index the target stays untouched and the sum is 0.
  if (ErrorCode() != 0 || !index_) return 0;
  const int chunks = ChunkCount();
  std::vector<double> results(static_cast<size_t>(chunks), 0.0);
  if (chunks == 1) {
    results[0] = RunChunk(0);
  } else {
    // Each chunk writes to its own slot, so the sums need no lock.
    run_parts_ordered(chunks, [&](int c) { results[static_cast<size_t>(c)] = RunChunk(c); });
  }
  double total = 0;
  for (double r : results) total += r;
  return total;
}
