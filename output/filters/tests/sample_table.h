#pragma once
// The table that every format's golden file shows: a heading merged over two columns, a boxed
// header row, fixed-decimal numbers, a number in parentheses, NA, texts that need escaping in
// every format, and a rule row.
#include <memory>

#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

inline std::unique_ptr<DenseTable> filter_sample_table() {
  auto t = std::make_unique<DenseTable>(3, 6);
  t->SetColWidth(0, 120);
  t->SetColWidth(1, 100);
  t->SetColWidth(2, 100);
  t->PutString(1, 0, "Estimates", cellflag::kJustCentre);
  t->MergeCells(1, 2, 1, 0);
  t->PutString(0, 1, "Variable", cellflag::kJustLeft);
  t->PutString(1, 1, "Coefficient", cellflag::kJustRight);
  t->PutString(2, 1, "Std. Error", cellflag::kJustRight);
  t->SetLines(0, 1, 2, 1, 0x1, 0);
  t->SetPrintHeaderRow(1);
  t->PutString(0, 2, "a_b & c%, \"q\"", cellflag::kJustLeft);
  t->PutFormattedNumberFlags(1, 2, 1.234567, 0x34, cellflag::kJustRight);
  t->PutFormattedNumberFlags(2, 2, 0.25, 0x34, cellflag::kJustRight | cellflag::kParens);
  t->PutString(0, 3, "x\\{y}\nz", cellflag::kJustLeft);
  t->PutFormattedNumberFlags(1, 3, dNA, 0x34, cellflag::kJustRight);
  t->PutFormattedNumberFlags(2, 3, -0.5, 0x34, cellflag::kJustRight);
  t->BlankRow(4, 0, 2, 0);
  t->PutString(0, 5, "<Obs> caf\xc3\xa9", cellflag::kJustLeft);
  t->PutFormattedNumberFlags(1, 5, 42, 0x30, cellflag::kJustRight);
  return t;
}
