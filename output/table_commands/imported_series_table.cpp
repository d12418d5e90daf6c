/*
 * Fills a table column by column, one column a series, with row 0 kept for the headings.
 */
#include "output/table_commands/imported_series_table.h"

#include <algorithm>

#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"

std::unique_ptr<nobject> imported_series_table(const series_list& list, const workfile& page) {
  const int columns = list.Count(), rows = page.ObsCount();
  // An empty list still gets one column. Three series over 10 observations make 3 columns and 11
  // rows.
  auto table = std::make_unique<DenseTable>(std::max(columns, 1), rows + 1);
  for (int c = 0; c < columns; ++c) {
    const series* s = list.GetMember(c);
    if (!s) return nullptr;
    vstring heading = s->AttributeText(vstring("DISPLAYNAME"));
    // A series without a display name is headed by its own name.
    if (heading.isNull()) heading = s->GetName();
    table->SetText(c, 0, heading.str());
    for (int r = 0; r < rows; ++r) table->SetText(c, r + 1, s->DisplayText(r).str());
  }
  return table;
}
