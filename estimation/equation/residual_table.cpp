/*
 * Lays out actual and fitted values with one row per observation and computes the residual on the
 * way. The length of observations sets the row count, so labels, actual and fitted must be at
 * least that long.
 */
#include "estimation/equation/residual_table.h"

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "output/tables/dense_table.h"
#include "output/tables/table.h"

std::unique_ptr<nobject> MakeResidualTable(const ResidualData& data) {
  if (ErrorCode() != 0) return nullptr;
  const int rows = static_cast<int>(data.observations.size());
  // Ten observations allocate 14 rows and use 13: the header, two rules and the data.
  auto table = std::make_unique<DenseTable>(4, rows + 4, 120);
  Table& t = *table;
  int row = 0;
  const char* headers[4] = {"obs", "Actual", "Fitted", "Residual"};
  for (int c = 0; c < 4; ++c) t.PutString(c, row, headers[c], c ? 2 : 0);
  ++row;
  t.SetRowLineFlag(row++, 1);
  for (int i = 0; i < rows; ++i) {
    const double a = data.actual[static_cast<size_t>(i)], f = data.fitted[static_cast<size_t>(i)];
    t.PutString(0, row, data.labels[static_cast<size_t>(i)], 0);
    t.PutNumber(1, row, a, -9.0f, 2);
    t.PutNumber(2, row, f, -9.0f, 2);
    t.PutNumber(3, row, is_na(a) || is_na(f) ? na_value() : a - f, -9.0f, 2);
    ++row;
  }
  t.SetRowLineFlag(row++, 1);
  t.HideRowsFrom(row);
  return table;
}
