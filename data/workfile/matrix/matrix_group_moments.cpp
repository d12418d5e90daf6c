// Moment matrices of a group's series over a sample, or of a matrix's columns. Observations are
// gathered into column blocks and each packed column of the lower triangle takes one DGEMV per
// block; the sample's observation list is divided among threads, each with its own packed
// buffer (the first one the target itself), added together in order afterwards.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <omp.h>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "core/matrix/threaded_range.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"

namespace {

constexpr int kMaxMomentThreads = 8;
constexpr int kBlockBytes = 131040;  // a gathering block, as the per-thread scratch starts
constexpr int kBlocksBetweenBreakChecks = 20;

// Observations per gathered block for k columns; at least one whatever k is.
int block_rows(int k) { return std::max(kBlockBytes / 8 / std::max(k, 1) - 1, 1); }

// Adds the block's X'X (rows x k, column-major) into the packed triangle p of order k; the first
// block of a buffer overwrites it.
void accumulate_block(const std::vector<double>& block, int rows, int k, double* p, bool first) {
  for (int j = 0; j < k; ++j) {
    const double* column = block.data() + static_cast<size_t>(j) * rows;
    double* packed = p + static_cast<size_t>(j) * k - static_cast<size_t>(j) * (j - 1) / 2;
    cblas_dgemv(CblasColMajor, CblasTrans, rows, k - j, 1.0, column, rows, column, 1, first ? 0.0 : 1.0, packed, 1);
  }
}

// Accumulates positions [from, to) of the observation list into p; untouched when empty.
void accumulate_chunk(const std::vector<LaggedColumn>& columns, const std::vector<int>& obs, int from, int to,
                      double* p) {
  const int k = static_cast<int>(columns.size());
  const int b = block_rows(k);
  std::vector<double> block(static_cast<size_t>(b) * k);
  int blocks = 0;
  for (int start = from; start < to; start += b) {
    const int rows = std::min(b, to - start);
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < rows; ++i)
        block[static_cast<size_t>(j) * rows + i] = columns[static_cast<size_t>(j)].At(obs[static_cast<size_t>(start + i)]);
    accumulate_block(block, rows, k, p, blocks == 0);
    if (++blocks % kBlocksBetweenBreakChecks == 0 && ErrorCode()) return;
  }
}

// Threads for n observations of k columns: the grain keeps small problems on one thread.
int moment_threads(int n, int k) {
  if (thread_mode() < 0 || omp_in_parallel()) return 1;
  int grain = 25000 / (k + 5) / (k + 5);
  if (grain == 0) grain = 200;
  const int wanted = std::max(1, n / std::max(grain, 10));
  return std::min({kMaxMomentThreads, omp_get_max_threads(), wanted});
}

// The columns of a group (each member at its lag, NA outside its series) or of a single
// series, indexed by observation; empty for other sources.
std::vector<LaggedColumn> series_columns(const object& source) {
  if (const auto* group = dynamic_cast<const series_list*>(&source)) return group->ColumnTable();
  if (const auto* one = dynamic_cast<const series*>(&source)) return {LaggedColumn{one->Values(), one->Length(), 0}};
  return {};
}

// The columns of a matrix object, indexed by row.
std::vector<LaggedColumn> matrix_columns(const BaseMatrix& m) {
  std::vector<LaggedColumn> columns;
  for (int j = 0; j < m.Cols(); ++j)
    columns.push_back(LaggedColumn{m.Payload() + static_cast<int64_t>(j) * m.Rows(), m.Rows(), 0});
  return columns;
}

std::vector<LaggedColumn> from_column(std::vector<LaggedColumn> all, int first) {
  return std::vector<LaggedColumn>(all.begin() + std::min<size_t>(static_cast<size_t>(first), all.size()), all.end());
}

bool is_series_source(const object& source) {
  return dynamic_cast<const series_list*>(&source) || dynamic_cast<const series*>(&source);
}

}  // namespace

bool TriangularMatrix::MomentsFromGroup(const object& source, sample& smpl) {
  if (&source == this) {
    const std::unique_ptr<BaseMatrix> copy(Clone());
    return MomentsFromGroup(*copy, smpl);
  }
  if (!is_series_source(source)) {
    if (const auto* sym = dynamic_cast<const TriangularMatrix*>(&source)) return sym->CrossProduct(this) != nullptr;
    const auto* m = dynamic_cast<const Matrix*>(&source);
    if (!m) {
      SetError(kErrNeedsSeriesOrGroup);
      return false;
    }
    if (Order() != m->Cols() && !SetRows(m->Cols(), 0.0, false)) return false;
    return m->CrossProduct(this) != nullptr;
  }
  const std::vector<LaggedColumn> columns = series_columns(source);
  const int k = static_cast<int>(columns.size());
  if (k < 1) return true;
  if (CheckBreak()) return false;
  if (Order() != k && !SetRows(k, 0.0, false)) return false;
  Fill(0.0);
  const std::vector<int>* index = smpl.GetIndex();
  if (!index) return !ErrorCode();
  const std::vector<int>& obs = *index;
  const int n = static_cast<int>(obs.size());
  const int threads = moment_threads(n, k);
  const int size = k * (k + 1) / 2;
  std::vector<std::vector<double>> buffers(static_cast<size_t>(threads));
  double* target = Payload();
  run_parts_ordered(threads, [&](int part) {
    const int from = part * (n / threads), to = part == threads - 1 ? n : from + n / threads;
    double* p = target;
    if (part > 0) {
      buffers[static_cast<size_t>(part)].assign(static_cast<size_t>(size), 0.0);
      p = buffers[static_cast<size_t>(part)].data();
    }
    accumulate_chunk(columns, obs, from, to, p);
    // Added in part order, so the result does not depend on which thread ends first.
    in_part_order([&] {
      if (part > 0)
        for (int i = 0; i < size; ++i) target[i] += p[i];
    });
  });
  MarkModified();
  return !ErrorCode();
}

bool TriangularMatrix::WeightedMoments(const object& source, sample& smpl, const series* weights, int first) {
  if (!weights) return MomentsFromGroup(source, smpl);
  const bool bySeries = is_series_source(source);
  const BaseMatrix* matrix = bySeries ? nullptr : as_matrix(&source);
  if (!bySeries && !matrix) {
    SetError(kErrNeedsSeriesOrGroup);
    return false;
  }
  const std::vector<LaggedColumn> columns = from_column(bySeries ? series_columns(source) : matrix_columns(*matrix), first);
  const int order = static_cast<int>(columns.size());
  if (order < 1) return true;
  if (Order() != order && !SetRows(order, 0.0, false)) return false;
  Fill(0.0);
  const double* w = weights->Values();
  const std::vector<int>* index = smpl.GetIndex();
  if (!index || !w) return !ErrorCode();
  // A matrix's rows stand for the sample's observations in order; it must hold one for each.
  if (matrix && matrix->Rows() < static_cast<int>(index->size())) {
    SetError(kErrMatrixSize);
    return false;
  }
  const int b = block_rows(order);
  std::vector<double> block(static_cast<size_t>(b) * order);
  int rows = 0, blocks = 0;
  auto flush = [&] {
    if (rows == 0) return;
    if (blocks % kBlocksBetweenBreakChecks == 0) CheckBreak();
    std::vector<double> packedBlock(static_cast<size_t>(rows) * order);
    for (int j = 0; j < order; ++j)
      std::copy(block.begin() + static_cast<long>(j) * b, block.begin() + static_cast<long>(j) * b + rows,
                packedBlock.begin() + static_cast<long>(j) * rows);
    accumulate_block(packedBlock, rows, order, Payload(), blocks == 0);
    ++blocks;
    rows = 0;
  };
  int row = 0;
  for (const int t : *index) {
    const double root = std::sqrt(w[t]);  // a negative weight gives NaN, and so NA moments
    const int at = bySeries ? t : row++;
    for (int j = 0; j < order; ++j) block[static_cast<size_t>(j) * b + rows] = root * columns[static_cast<size_t>(j)].At(at);
    if (++rows == b) flush();
    if (ErrorCode()) return false;
  }
  flush();
  MarkModified();
  return !ErrorCode();
}
