/*
 * Ranks observations by the absolute size of one chosen statistic, keeps the top ones and lays
 * them out with values past their cutoffs in red. Ranking moves an index vector rather than the
 * data, so stats, resid and obsLabels must be parallel: position i means the same observation in
 * each. One of two layouts is then filled, either a column per coefficient or the residual
 * followed by the requested statistics. A running row counter ties the header, body and closing
 * rule together.
 */
#include "estimation/equation/influence_table.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "estimation/equation/equation_output_table.h"
#include "output/tables/dense_table.h"
#include "output/tables/table.h"

namespace {

constexpr int kRed = 0x0000CB;

double column(const InfluenceRow& r, int c) {
  switch (c) {
    case 0: return r.rstudent;
    case 1: return r.dffits;
    case 2: return r.droppedResid;
    case 3: return r.covratio;
    default: return r.hat;
  }
}

// NA becomes -1, below any real absolute value, so in the descending sort NA rows come last.
double magnitude(double v) { return is_na(v) ? -1 : std::fabs(v); }

}  // namespace

std::unique_ptr<nobject> MakeInfluenceTable(const InfluenceRequest& request, const std::vector<InfluenceRow>& stats,
                                            const std::vector<double>& resid, const std::vector<std::string>& obsLabels,
                                            const std::vector<std::string>& coefLabels, const EqEstimates& results,
                                            int k, double n) {
  if (ErrorCode() != 0) return nullptr;
  const int count = static_cast<int>(stats.size());
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // Key 0 ranks by residual, and the other keys are shifted down by one for column(): key 4 reads
  // column 3, the COVRATIO.
  auto key = [&](int i) {
    return request.sortKey == 0 ? magnitude(resid[static_cast<size_t>(i)])
                                : magnitude(column(stats[static_cast<size_t>(i)], request.sortKey - 1));
  };
  // The stable sort leaves tied observations in sample order, so the row limit cuts ties
  // predictably.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) > key(b); });
  const int shown = std::min(count, request.rowLimit);
  // Sorting the indexes themselves restores sample order among the chosen rows only: {7, 2, 5}
  // becomes {2, 5, 7}.
  if (request.observationOrder) std::sort(order.begin(), order.begin() + shown);

  int selected = 0;
  for (bool b : request.want) selected += b ? 1 : 0;
  const int columns = request.dfbetas ? k + 1 : std::max(4, 2 + selected);
  auto table = std::make_unique<DenseTable>(columns, 2 * shown + 12, 110);
  Table& t = *table;
  int row = 0;
  const char* title = request.dfbetas ? "Scaled Difference in Coefficients (DFBETAS)" : "Influence Statistics";
  t.PutString(0, row++, title, 0);
  PutSampleLines(t, row, results);
  t.PutString(0, row, "Obs.", 2);
  if (request.dfbetas) {
    for (int j = 0; j < k; ++j) t.PutString(j + 1, row, coefLabels[static_cast<size_t>(j)], 4);
  } else {
    static const char* const headers[] = {"RStudent", "DFFITS  ", "Drop Resid", "COVRATIO", "Hat Matrix"};
    t.PutString(1, row, "Resid.", 2);
    int c = 2;
    for (int s = 0; s < 5; ++s)
      if (request.want[static_cast<size_t>(s)]) t.PutString(c++, row, headers[s], 2);
  }
  ++row;
  t.SetRowLineFlag(row++, 1);
  // As n is a double, k / n does not truncate. With k = 3 and n = 27 the cutoffs are 2, 0.667,
  // none, 0.333 and 0.222.
  const double limits[5] = {2.0, 2.0 * std::sqrt(k / n), na_value(), 3.0 * k / n, 2.0 * k / n};
  for (int p = 0; p < shown; ++p) {
    const int i = order[static_cast<size_t>(p)];
    const InfluenceRow& r = stats[static_cast<size_t>(i)];
    t.PutString(0, row, obsLabels[static_cast<size_t>(i)], 2);
    if (request.dfbetas) {
      for (int j = 0; j < k; ++j) {
        const double v = r.dfbetas[static_cast<size_t>(j)];
        t.PutNumber(j + 1, row, v, -9.0f, 2);
        if (!is_na(v) && std::fabs(v) > 2.0 / std::sqrt(n)) t.SetCellTextColor(t.GetCell(j + 1, row), kRed, false, false);
      }
    } else {
      t.PutNumber(1, row, resid[static_cast<size_t>(i)], -9.0f, 2);
      int c = 2;
      for (int s = 0; s < 5; ++s) {
        if (!request.want[static_cast<size_t>(s)]) continue;
        const double v = column(r, s);
        t.PutNumber(c, row, v, -9.0f, 2);
        // COVRATIO is judged by its distance from 1, so 0.6 and 1.4 both score 0.4.
        const double distance = s == 3 ? std::fabs(v - 1) : std::fabs(v);
        if (!is_na(v) && !is_na(limits[s]) && distance > limits[s]) t.SetCellTextColor(t.GetCell(c, row), kRed, false, false);
        ++c;
      }
    }
    ++row;
  }
  t.SetRowLineFlag(row++, 1);
  t.HideRowsFrom(row);
  return table;
}
