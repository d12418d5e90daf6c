/*
 * Lays out an equation's estimates as tables, filled from top to bottom with row as the shared
 * cursor: the helpers that take it write at row and leave it on the next free one. MakeOutputTable
 * writes the header and coefficient rows, then hands the same table and cursor to
 * PutStatisticsBlock and PutPdlSection. The covariance and representations tables are filled the
 * same way. The table builders need valid estimates and set an error without them, and each hides
 * the rows it did not use.
 */
#include "estimation/equation/equation_output_table.h"

#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/na.h"
#include "output/tables/dense_table.h"
#include "output/tables/table.h"
#include "output/tables/table_flags.h"
#include "estimation/equation/equation.h"

namespace {

constexpr int kColumns = 5;
constexpr float kSig9 = -9.0f;
constexpr float kDec4 = 6.4f;
constexpr int kJustLeftCode = 0;
constexpr int kJustRightCode = 2;
constexpr int kJustCentreCode = 4;

// The rule takes a whole row of its own, so each call counts towards the number of rows a table is
// created with.
void rule(Table& t, int& row) {
  t.SetRowLineFlag(row, 1);
  ++row;
}

// Widths in tenths of a character: wide enough that the plain-text form shows every label and
// column header whole.
std::unique_ptr<Table> new_result_table(int rows) {
  auto t = std::make_unique<DenseTable>(kColumns, rows, 120);
  t->SetColWidth(0, 230);
  t->SetColWidth(3, 150);
  t->SetColWidth(kColumns - 1, 100);
  return t;
}

// A note line, wrapped when longer than the table, left-justified.
void put_note(Table& t, int& row, const std::string& text) {
  // The starting row is kept because the wrapped text may take several rows, and the justification
  // has to cover them all, from first to row.
  const int first = row;
  t.PutWrappedText(row, text);
  t.SetJust(0, first, 0, row, cellflag::kJustLeft, true);
  ++row;
}

}  // namespace

void PutSampleLines(Table& table, int& row, const EqEstimates& results) {
  if (ErrorCode() != 0) return;
  table.PutString(0, row++, table_date_stamp(), kJustLeftCode);
  // At most the first two notes are written, while MakeOutputTable goes through the whole list, so
  // the sample lines have to stand first in notes.
  for (size_t i = 0; i < results.notes.size() && i < 2; ++i) put_note(table, row, results.notes[i]);
}

namespace {

// One pass of the statistics block over a list: two statistics a row.
void put_statistics(Table& table, int& row, const SummaryStatList& list, bool twoStage) {
  // Tells which half of the row is filled next. A statistic that is skipped leaves it alone, so
  // the shown ones close up without gaps. With three shown from row 10, the first two share row 10
  // and the third goes to the left of row 11.
  bool right = false;
  for (int i = 0; i < list.Count(); ++i) {
    const SummaryStat& s = list.At(i);
    double value = 0;
    float format = 0;
    std::string label;
    // Second-stage SSR belongs to two-stage estimators only.
    if ((s.id == 17 && !twoStage) || !s.GetDisplay(value, format, label, 9)) continue;
    if (!right) {
      table.PutString(0, row, label, kJustLeftCode);
      table.PutNumber(1, row, value, format, kJustRightCode);
    } else {
      table.PutString(2, row, "    " + label, kJustLeftCode);
      // The right-hand label spans columns 2 and 3, which leaves the last column for its value.
      table.MergeCells(2, 3, 2, row);
      table.PutNumber(kColumns - 1, row, value, format, kJustRightCode);
      ++row;
    }
    right = !right;
  }
  // An odd number of shown statistics ends on a half-filled row; stepping past it keeps the next
  // rule or title from landing on it.
  if (right) ++row;
}

void statistics_title(Table& table, int& row, const char* title) {
  table.PutString(1, row, title, kJustCentreCode);
  table.MergeCells(1, 2, 1, row);
  ++row;
  rule(table, row);
}

}  // namespace

void PutStatisticsBlock(Table& table, int& row, const EqEstimates& results, bool twoStage) {
  if (ErrorCode() != 0) return;
  // A non-empty unweighted list is the sign of a weighted estimation. Only then are the two titled
  // passes made; otherwise the summary stands alone without a title.
  const bool weighted = results.unweighted.Count() > 0;
  if (weighted) statistics_title(table, row, "Weighted Statistics");
  put_statistics(table, row, results.summary, twoStage);
  if (weighted) {
    rule(table, row);
    statistics_title(table, row, "Unweighted Statistics");
    // The unweighted pass gets false whatever the estimator, so the second-stage SSR can appear
    // only in the first pass.
    put_statistics(table, row, results.unweighted, false);
  }
  rule(table, row);
}

void PutPdlSection(Table& table, int& row, const EqEstimates& results) {
  if (ErrorCode() != 0) return;
  for (const PdlLagTable& term : results.pdl) {
    // Leaves an empty row above each term. With the heading, the rule below it, the rule above the
    // sum and the closing rule, this makes the five extra rows per term that MakeOutputTable
    // reserves.
    row += 1;
    table.PutString(0, row, "Lag Distribution of " + term.seriesText, kJustLeftCode);
    table.PutString(1, row, "i", kJustRightCode);
    table.PutString(2, row, "Coefficient", kJustRightCode);
    table.PutString(3, row, "Std. Error", kJustRightCode);
    table.PutString(4, row, "t-Statistic", kJustRightCode);
    ++row;
    rule(table, row);
    for (const PdlLagCoef& lag : term.rows) {
      // A negative lag marks the entry that holds the sum of the lags; it gets a rule above it and
      // a label in place of a lag number.
      if (lag.lag < 0) {
        rule(table, row);
        table.PutString(0, row, "Sum of Lags", kJustLeftCode);
      } else {
        table.PutNumber(1, row, lag.lag, 0.0f, kJustRightCode);
      }
      // A missing, zero or negative standard error gives a missing t-statistic, which avoids a
      // division by zero.
      const double t = !is_na(lag.stdError) && lag.stdError > 0 ? lag.coef / lag.stdError : na_value();
      table.PutNumber(2, row, lag.coef, kSig9, kJustRightCode);
      table.PutNumber(3, row, lag.stdError, kSig9, kJustRightCode);
      table.PutNumber(4, row, t, kSig9, kJustRightCode);
      ++row;
    }
    rule(table, row);
  }
}

std::unique_ptr<nobject> Equation::MakeOutputTable() const {
  if (ErrorCode() != 0) return nullptr;
  if (!valid_) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  const int k = results_.CoefCount();
  int pdlRows = 0;
  for (const PdlLagTable& term : results_.pdl) pdlRows += static_cast<int>(term.rows.size()) + 5;
  // An upper estimate of the rows: one per coefficient, one per 40 characters of specification for
  // wrapping, 32 for the fixed parts, and the PDL rows. Three coefficients, a specification of 100
  // characters and no PDL terms give 3 + 2 + 32 = 37.
  auto table = new_result_table(k + static_cast<int>(spec_.size()) / 40 + 32 + pdlRows);
  Table& t = *table;
  int row = 0;
  put_note(t, row, "Dependent Variable: " + Dependent());
  put_note(t, row, std::string(method_ == "TSLS" ? "Method: Two-Stage Least Squares" : "Method: Least Squares") + methodDetail_);
  t.PutString(0, row, table_date_stamp(), kJustLeftCode);
  ++row;
  for (size_t i = 0; i < results_.notes.size(); ++i) {
    if (!results_.notes[i].empty()) put_note(t, row, results_.notes[i]);
  }
  // Only an expression specification is written out here, since the coefficient rows below name
  // the terms of a list.
  if (IsExpressionSpec(spec_)) put_note(t, row, EstimationText());
  rule(t, row);

  t.PutString(0, row, "Variable", kJustCentreCode);
  t.PutString(1, row, "Coefficient", kJustRightCode);
  t.PutString(2, row, "Std. Error", kJustRightCode);
  t.PutString(3, row, "t-Statistic", kJustRightCode);
  t.PutString(4, row, "Prob.  ", kJustRightCode);
  ++row;
  rule(t, row);
  const double df = results_.TestDf();
  for (int j = 0; j < k; ++j) {
    const double b = results_.coefs[static_cast<size_t>(j)];
    const double se = results_.StdError(j);
    double stat = na_value();
    // The test also fills stat through the pointer. Without positive degrees of freedom it is not
    // run, so both the t-statistic and the probability stay missing.
    const double p = df > 0 ? ttest_pvalue(b, se, df, &stat, 0) : na_value();
    t.PutString(0, row, results_.labels[static_cast<size_t>(j)], kJustCentreCode);
    t.PutNumber(1, row, b, kSig9, kJustRightCode);
    t.PutNumber(2, row, se, kSig9, kJustRightCode);
    t.PutNumber(3, row, stat, kSig9, kJustRightCode);
    t.PutNumber(4, row, p, kDec4, kJustRightCode);
    ++row;
  }
  rule(t, row);
  PutStatisticsBlock(t, row, results_, method_ == "TSLS");
  PutPdlSection(t, row, results_);
  // The two calls above return nothing and stop quietly on a pending error, so one check here
  // covers both; the unfinished table is freed on return.
  if (ErrorCode() != 0) return nullptr;
  t.HideRowsFrom(row);
  return table;
}

std::unique_ptr<nobject> Equation::MakeCovarianceTable() const {
  if (ErrorCode() != 0) return nullptr;
  if (!valid_) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  const int k = results_.CoefCount();
  // The size is exact: one column for the row labels and one per coefficient; title, rule, heading
  // and rule make the four rows above the k matrix rows.
  auto table = std::make_unique<DenseTable>(k + 1, k + 4, 110);
  Table& t = *table;
  int row = 0;
  t.PutString(0, row, "Coefficient Covariance Matrix", kJustLeftCode);
  ++row;
  rule(t, row);
  for (int j = 0; j < k; ++j) t.PutString(j + 1, row, results_.labels[static_cast<size_t>(j)], kJustRightCode);
  ++row;
  rule(t, row);
  for (int i = 0; i < k; ++i) {
    t.PutString(0, row, results_.labels[static_cast<size_t>(i)], kJustLeftCode);
    for (int j = 0; j < k; ++j) t.PutNumber(j + 1, row, results_.Cov(i, j), kSig9, kJustRightCode);
    ++row;
  }
  t.HideRowsFrom(row);
  return table;
}

std::unique_ptr<nobject> MakeRepresentationsTable(const Equation& eq) {
  if (ErrorCode() != 0) return nullptr;
  if (!eq.HasValidEstimates()) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  auto table = std::make_unique<DenseTable>(1, 12, 600);
  Table& t = *table;
  int row = 0;
  const std::string lines[] = {"Estimation Command:", "=========================", eq.EstimationCommand(), "",
                               "Estimation Equation:", "=========================", eq.EstimationText(), "",
                               "Substituted Coefficients:", "=========================", eq.SubstitutedText()};
  // Eleven lines go into the twelve rows, and the spare one is hidden afterwards.
  for (const std::string& line : lines) t.PutString(0, row++, line, kJustLeftCode);
  t.HideRowsFrom(row);
  return table;
}
