/*
 * Builds the table of pairwise covariances or correlations of a list of series. The view copies
 * the page's current sample, narrows the copy to the list and hands the resulting observation
 * index to covariances, which fills a full k by k matrix stored by rows. For correlations that
 * matrix is rescaled in place by the standard deviations on its diagonal. The numbers then go into
 * a table below a stamp, the sample text and the observation count.
 */
#include "analysis/tabulate/correlation_table.h"

#include <cmath>
#include <vector>

#include "analysis/tabulate/descriptive_stats_table.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kRowStyleHeader = 0x140;
constexpr int kRowStyleLastHeader = 0x144;

// Cross products of the members' deviations from their means, divided by n.
std::vector<double> covariances(const series_list& list, const std::vector<int>& rows) {
  const int k = list.Count();
  // The caller makes sure that rows is not empty, otherwise the means would divide by zero.
  const double n = static_cast<double>(rows.size());
  std::vector<double> mean(static_cast<size_t>(k), 0.0);
  for (int i = 0; i < k; ++i) {
    for (int t : rows) mean[static_cast<size_t>(i)] += list.ValueAt(i, t);
    mean[static_cast<size_t>(i)] /= n;
  }
  std::vector<double> cov(static_cast<size_t>(k * k), 0.0);
  for (int t : rows)
    for (int i = 0; i < k; ++i) {
      const double di = list.ValueAt(i, t) - mean[static_cast<size_t>(i)];
      // Only the lower triangle is accumulated; the loop after this one divides it by n and
      // mirrors it.
      for (int j = 0; j <= i; ++j) cov[static_cast<size_t>(i * k + j)] += di * (list.ValueAt(j, t) - mean[static_cast<size_t>(j)]);
    }
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) {
      const double c = cov[static_cast<size_t>(i * k + j)] / n;
      cov[static_cast<size_t>(i * k + j)] = c;
      cov[static_cast<size_t>(j * k + i)] = c;
    }
  return cov;
}

}  // namespace

std::unique_ptr<DenseTable> correlation_table_view(const series_list& list, bool correlation) {
  if (ErrorCode() || list.Count() == 0) return nullptr;
  workfile* page = list.Page();
  const sample* current = page ? page->CurrentSample() : nullptr;
  if (!current) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  // Adjusting works on a copy, so the page's current sample stays as it is.
  sample used(*current);
  used.AdjustForList(list, 0);
  if (ErrorCode()) return nullptr;
  const std::vector<int>* index = used.GetIndex();
  if (!index || index->size() < (correlation ? 2u : 1u)) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  const int k = list.Count();
  std::vector<double> values = covariances(list, *index);
  if (correlation) {
    // The deviations are taken before any division, because the loop below overwrites the diagonal
    // they come from. The divisor n cancels out in the ratio.
    std::vector<double> sd(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) sd[static_cast<size_t>(i)] = std::sqrt(values[static_cast<size_t>(i * k + i)]);
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        const double d = sd[static_cast<size_t>(i)] * sd[static_cast<size_t>(j)];
        double& v = values[static_cast<size_t>(i * k + j)];
        // A constant series has deviation 0, so its whole row and column become NA, its own
        // diagonal entry included.
        v = d > 0 ? v / d : dNA;
      }
  }

  auto table = std::make_unique<DenseTable>(k + 1, k + 5, 120, true);
  table->SetColWidth(0, 140);
  int row = 0;
  table->PutString(0, row++, table_date_stamp(), 0);
  // The sample line shows the sample before narrowing, while the count below it is that of the
  // narrowed one.
  sample shown(*current);
  table->PutWrappedText(row, "Sample: " + shown.DisplaySpec(false, vstring()).str());
  table->PutString(0, ++row, "Included observations: " + std::to_string(index->size()), 0);
  for (int r = 0; r <= row; ++r) table->SetRowFlags(r, kRowStyleHeader);
  table->SetRowFlags(row + 1, kRowStyleLastHeader);
  const int heading = row + 2;
  table->SetPrintHeaderRow(heading);
  for (int j = 0; j < k; ++j) {
    table->PutString(j + 1, heading, list.ItemName(j).str(), cellflag::kJustRight);
    table->PutString(0, heading + 1 + j, list.ItemName(j).str(), 0);
    for (int i = 0; i < k; ++i)
      table->PutNumber(i + 1, heading + 1 + j, values[static_cast<size_t>(j * k + i)], -9.0f, cellflag::kJustRight);
  }
  table->HideRowsFrom(heading + 1 + k);
  return table;
}
