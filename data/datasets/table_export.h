#pragma once
// A range of a table object written to a foreign dataset through the dataset library: the road
// of table saves to workbooks. A file target is replaced only when the whole write succeeded
// (an update works on a copy of the file), so a failure leaves what was there.
#include <string>
#include <vector>

#include "data/datasets/foreign_table_source.h"
#include "platform/tabrixcommon/vstring.h"

// datasetText: the target as a dataset command gives it (the path, then for workbooks a
// "range=Sheet1!B2" word, and words such as NONAMES); optionWords: the dataset options
// ("t=excelxml", "mode=update", "cellfmt=preserve", "strlen=100"). The range: first column and
// row (0-based), column and row counts; a negative start or a count that is not positive is
// error 48 before anything is opened. False with the error pending.
bool export_table_range(ForeignTableSource& table, const vstring& datasetText, const std::vector<std::string>& optionWords,
                        int firstCol, int firstRow, int columns, int rows);
