/*
 * Builds a table with one column per list member and one row per statistic, over either the shared
 * observations or each member's own. The sample is chosen and, for the shared case, trimmed first;
 * the date, sample text and labels follow. Each member's record is then computed and read out
 * through the same row list that supplied the labels. Failures travel through the pending error
 * state, and a null result is returned once one is set.
 */
#include "analysis/tabulate/descriptive_stats_table.h"

#include "analysis/tabulate/desc_stats.h"
#include "analysis/tabulate/object_stats.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"
#include "platform/tabrixcommon/na.h"

namespace {

// With a one-line sample text the heading is row 3 and the 16 label rows fill rows 4 to 19, so 23
// rows leave three for a longer text.
constexpr int kStatRows = 23;
constexpr int kRowStyleHeader = 0x140;
constexpr int kRowStyleLastHeader = 0x144;

// The rows under the member names, in order; an empty label leaves a blank row.
enum class Row { Mean, Median, Max, Min, StdDev, Skew, Kurt, Blank, JB, Prob, Sum, SumSq, SumSqDev, Obs };
struct RowSpec {
  const char* label;
  Row row;
};
constexpr RowSpec kRows[] = {{" Mean", Row::Mean},         {" Median", Row::Median},     {" Maximum", Row::Max},
                             {" Minimum", Row::Min},       {" Std. Dev.", Row::StdDev},  {" Skewness", Row::Skew},
                             {" Kurtosis", Row::Kurt},     {"", Row::Blank},             {" Jarque-Bera", Row::JB},
                             {" Probability", Row::Prob},  {"", Row::Blank},             {" Sum", Row::Sum},
                             {" Sum Sq.", Row::SumSq},     {" Sum Sq. Dev.", Row::SumSqDev}, {"", Row::Blank},
                             {" Observations", Row::Obs}};

double row_value(const DescStats& st, Row row) {
  switch (row) {
    case Row::Mean: return st.mean;
    case Row::Median: return st.median;
    case Row::Max: return st.max;
    case Row::Min: return st.min;
    case Row::StdDev: return st.stdevs;
    case Row::Skew: return st.skew;
    case Row::Kurt: return st.kurt;
    case Row::JB: return st.jb;
    // The Jarque-Bera statistic is tested against chi-square with 2 degrees of freedom; an NA
    // statistic gives an NA probability without reaching the distribution call.
    case Row::Prob: return IsNA(st.jb) ? dNA : chisq_pvalue(st.jb, 2);
    case Row::Sum: return st.sum;
    case Row::SumSq: return st.sumsq;
    case Row::SumSqDev: return st.ssd;
    case Row::Obs: return st.obs;
    case Row::Blank: break;
  }
  return dNA;
}

float row_format(Row row) {
  if (row == Row::Prob) return 9.6f;
  if (row == Row::Obs) return 9.0f;
  return -9.0f;
}

int included_count(sample& s) {
  const std::vector<int>* index = s.GetIndex();
  return index ? static_cast<int>(index->size()) : 0;
}

}  // namespace

std::unique_ptr<DenseTable> series_list_descriptive_stats(const series_list& list, const sample* smpl, bool common,
                                                          vstring* nameOut, bool firstMemberNaming) {
  // An empty list returns null without setting an error, so null alone does not tell the caller
  // that something failed.
  if (ErrorCode() || list.Count() == 0) return nullptr;
  workfile* page = list.Page();
  const sample* given = smpl ? smpl : page ? page->CurrentSample() : nullptr;
  if (!given) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  // Trimming works on a copy, which keeps the caller's or the page's sample as it was.
  sample used(*given);
  if (common) used.AdjustForList(list, 0);
  if (ErrorCode()) return nullptr;
  if (included_count(used) == 0) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }

  const int members = list.Count();
  auto table = std::make_unique<DenseTable>(members + 1, kStatRows, 120, true);
  table->SetColWidth(0, 140);
  int row = 0;
  table->PutString(0, row++, table_date_stamp(), 0);
  // The text describes the sample as given, not the trimmed one, so it reads the same with and
  // without common.
  sample shown(*given);
  table->PutWrappedText(row, "Sample: " + shown.DisplaySpec(false, vstring()).str());
  // Row now is the last row of the sample text: the rows down to it and the rule under them.
  for (int r = 0; r <= row; ++r) table->SetRowFlags(r, kRowStyleHeader);
  table->SetRowFlags(row + 1, kRowStyleLastHeader);
  const int heading = row + 2;
  table->SetPrintHeaderRow(heading);

  const int labels = static_cast<int>(std::size(kRows));
  for (int i = 0; i < labels; ++i) table->PutString(0, heading + 1 + i, kRows[i].label, 0);
  for (int j = 0; j < members && !ErrorCode(); ++j) {
    // Each member needs a fresh record, because a reused one would treat the previous member's
    // statistics as already known.
    DescStats st;
    // Passing common as useAll skips the NA filter only when trimming has already removed
    // incomplete observations; otherwise each member drops its own NA values.
    member_compute_stats(list, j, DS_ALL, st, &used, common);
    if (ErrorCode()) return nullptr;
    table->PutString(j + 1, heading, list.ItemName(j).str(), cellflag::kJustRight);
    for (int i = 0; i < labels; ++i) {
      if (kRows[i].row == Row::Blank) continue;
      table->PutNumber(j + 1, heading + 1 + i, row_value(st, kRows[i].row), row_format(kRows[i].row),
                       cellflag::kJustRight);
    }
  }
  table->HideRowsFrom(heading + 1 + labels);
  if (nameOut && !ErrorCode()) {
    if (firstMemberNaming) {
      const nobject* first = list.Member(0);
      *nameOut = (first ? first->CommandName() : list.ItemName(0)) + ".stats";
    } else {
      *nameOut = list.CommandName() + ".stats" + (common ? "" : "(i)");
    }
  }
  if (ErrorCode()) return nullptr;
  return table;
}
