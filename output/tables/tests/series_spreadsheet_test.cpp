// Series and group spreadsheets over a small quarterly series.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "output/tables/series_spreadsheet.h"
#include "platform/tabrixcommon/na.h"

namespace {

// A quarterly series from 1990Q2 with values 1, 2, ...
class FakeSeries final : public SheetSeries {
public:
  // Observation i starts with the value i + 1, so a test can tell from a number which observation
  // a cell was mapped to.
  FakeSeries(std::string name, int n, bool alpha = false) : name_(std::move(name)), values_(n), alpha_(alpha) {
    for (int i = 0; i < n; ++i) values_[static_cast<size_t>(i)] = i + 1;
  }
  std::string Name() const override { return name_; }
  int Observations() const override { return static_cast<int>(values_.size()); }
  std::string ObservationLabel(int obs) const override {
    // Counting quarters from 1990Q1 puts observation 0 at q = 1, which gives 1990Q2; observation 3
    // has q = 4 and gives 1991Q1.
    const int q = obs + 1;  // 1990Q2 is observation 0
    return std::to_string(1990 + q / 4) + "Q" + std::to_string(q % 4 + 1);
  }
  int FrequencyCode() const override { return 12; }
  bool IsAlpha() const override { return alpha_; }
  double Value(int obs) const override { return values_[static_cast<size_t>(obs)]; }
  std::string Text(int obs) const override { return "t" + std::to_string(obs); }
  uint16_t FormatCode() const override { return 0x31; }
  bool CanModify() const override { return true; }
  // Writes reach values_ directly, so a test can check an edit on the series itself as well as
  // through the sheet.
  bool SetValue(int obs, double x) override {
    values_[static_cast<size_t>(obs)] = x;
    return true;
  }
  // Accepts the text but drops it; Text() goes on returning "t" plus the observation index.
  bool SetText(int, const std::string&) override { return true; }
  // The first two observations are outside the sample: six observations leave four in it, three
  // leave only the last.
  bool InSample(int obs) const override { return obs >= 2; }

private:
  std::string name_;
  std::vector<double> values_;
  bool alpha_;
};

TEST(SeriesSheets, NarrowLayout) {
  ClearError();
  auto data = std::make_unique<FakeSeries>("GDP", 6);
  // The sheet takes ownership of the series below, so this plain pointer is taken before the move
  // and may be used only while t is alive.
  FakeSeries* raw = data.get();
  SeriesSpreadSheet t(std::move(data), nullptr, false);
  EXPECT_EQ(t.TableType(), kTableSeriesSheet);
  EXPECT_EQ(t.Columns(), 2);
  EXPECT_EQ(t.Rows(), 6 + SeriesSpreadSheet::kFirstDataRow);
  EXPECT_EQ(t.CellText(1, 0, false), "GDP");
  EXPECT_EQ(t.CellText(0, 31, false), "1990Q2");
  EXPECT_EQ(t.GetNumber(1, 33), 3);
  t.SetChars(1, 31, "9.5");
  EXPECT_EQ(raw->Value(0), 9.5);
  t.SetChars(1, 32, "x");
  EXPECT_TRUE(IsNA(raw->Value(1)));
  t.SetSampleOnly(true);
  // One header row plus observations 2 to 5. The label rows between the header and the data are
  // hidden and do not count.
  EXPECT_EQ(t.CountVisibleRows(kRowModeOutput), 1 + 4);
}

TEST(SeriesSheets, WideQuarterlyLayoutStartsAtItsQuarter) {
  SeriesSpreadSheet t(std::make_unique<FakeSeries>("GDP", 6), nullptr, true);
  EXPECT_EQ(t.ValuesPerRow(), 4);
  // The series starts in the second quarter, so one leading cell is skipped to line each column up
  // with its quarter.
  EXPECT_EQ(t.Offset(), 1);
  EXPECT_EQ(t.Columns(), 5);
  // With four values to a row, (6 - 1 + 1 + 4) / 4 is 10 / 4 = 2 in integer division: a row for
  // 1990 and a row for 1991.
  EXPECT_EQ(t.Rows(), (6 - 1 + 1 + 4) / 4 + SeriesSpreadSheet::kFirstDataRow);
  EXPECT_EQ(t.CellText(1, 0, false), "1");
  EXPECT_EQ(t.CellText(0, 31, false), "1990");
  // 1990Q1 comes before the first observation, so its cell stays empty.
  EXPECT_TRUE(t.IsCellEmpty(1, 31, true));
  EXPECT_EQ(t.GetNumber(2, 31), 1);  // 1990Q2
  // The second calendar row begins four cells on; taking off the offset of 1 gives observation 3,
  // whose value is 4.
  EXPECT_EQ(t.GetNumber(1, 32), 4);  // 1991Q1
  EXPECT_EQ(t.CellText(0, 32, false), "1991");
  // Text output: header row and two rows of the calendar.
  const std::vector<std::string> lines = t.AsText(-1, -1, -1, -1, false);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 4), "1990");
}

TEST(SeriesSheets, GroupShowsOneColumnPerMember) {
  std::vector<std::unique_ptr<SheetSeries>> members;
  members.push_back(std::make_unique<FakeSeries>("X", 3));
  members.push_back(std::make_unique<FakeSeries>("NAME", 3, true));
  GroupSpreadSheet t(std::move(members), nullptr);
  EXPECT_EQ(t.TableType(), kTableGroupSheet);
  EXPECT_EQ(t.Columns(), 4);  // labels, two members, the blank column
  // A group sheet has no block of label rows: the header is row 0 and observation 0 is already at
  // row 1.
  EXPECT_EQ(t.Rows(), 4);
  EXPECT_EQ(t.GetColWidth(1), 130);
  EXPECT_EQ(t.CellText(1, 0, false), "X");
  EXPECT_EQ(t.CellText(2, 0, false), "NAME");
  EXPECT_EQ(t.CellText(3, 0, false), "");
  EXPECT_EQ(t.CellText(0, 1, false), "1990Q2");
  EXPECT_EQ(t.GetNumber(1, 2), 2);
  EXPECT_EQ(t.CellText(2, 3, false), "t2");
  t.SetChars(1, 3, "7");
  EXPECT_EQ(t.GetNumber(1, 3), 7);
  t.SetSampleOnly(true);
  // Leaving the sample shrinks the table itself: the header and observation 2 remain, and row 1
  // now stands for that observation. A row number is therefore valid only for the current sample
  // setting.
  EXPECT_EQ(t.Rows(), 2);
  EXPECT_EQ(t.CellText(0, 1, false), "1990Q4");
  // This is the 7 typed at row 3 earlier, now reached through row 1.
  EXPECT_EQ(t.GetNumber(1, 1), 7);
  // Transposing swaps the axes: one column for each shown observation after the labels, and one
  // row for each member. The blank column becomes a blank row, so four rows remain.
  t.SetTransposed(1);
  EXPECT_EQ(t.Columns(), 2);
  EXPECT_EQ(t.Rows(), 4);
  EXPECT_EQ(t.CellText(0, 1, false), "X");
  EXPECT_EQ(t.CellText(1, 0, false), "1990Q4");
  EXPECT_EQ(t.GetNumber(1, 1), 7);
  const std::vector<std::string> lines = t.AsText(-1, -1, -1, -1, false);
  EXPECT_NE(lines[0].find("1990Q4"), std::string::npos);
}

}  // namespace

#include "core/base/display_format.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"

namespace {

TEST(SeriesSheets, BindsToTheDataLayersSeries) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeDated(12, "1990Q2", 6));
  series x(page);
  for (int i = 0; i < 6; ++i) x.SetValue(i, 10 + i);
  // The sheet works on x through the object from sheet_series_of, so x must outlive it. Declaring
  // page, x and then the sheets gives that order, since locals are destroyed in reverse.
  SeriesSpreadSheet t(sheet_series_of(x), &x, false);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.Rows(), 6 + SeriesSpreadSheet::kFirstDataRow);
  EXPECT_EQ(t.CellText(0, 31, false), page.ObsText(0).str());
  EXPECT_EQ(t.GetNumber(1, 33), 12);
  // Row 31 is observation 0, and the typed value goes straight through to x.
  t.SetChars(1, 31, "3.5");
  EXPECT_EQ(x.Value(0), 3.5);
  SeriesSpreadSheet wide(sheet_series_of(x), &x, true);
  EXPECT_EQ(wide.ValuesPerRow(), 4);
  EXPECT_EQ(wide.Offset(), 1);
}

// Values show as stored: a coded series its value-map labels (left), a date series its dates
// (right), an alpha series the labels of its texts; a value without a label stays a number.
TEST(SeriesSheets, ShowLabelsAndDates) {
  ClearError();
  workfile page;
  ASSERT_TRUE(page.InitializeDated(10, "2000", 3));
  series code(page), dates(page);
  seriesAlpha kind(page, 4);
  ValMap codes, kinds;
  ASSERT_TRUE(codes.DefineLabels("1 one", false));
  ASSERT_TRUE(kinds.DefineLabels("m male", false));
  code.SetValueMap(&codes);
  kind.SetValueMap(&kinds);
  dates.SetFormatCode(kFormatKindDay);
  // The codes are 1, 2, 3 but only 1 has a label; the texts are m, f, f but only m has one. Each
  // map thus gives both a labelled and an unlabelled case.
  for (int i = 0; i < 3; ++i) {
    code.SetValue(i, i + 1);
    dates.SetValue(i, 737424 + i);  // 1 January 2020 on
    kind.SetText(i, i ? "f" : "m");
  }
  SeriesSpreadSheet sheet(sheet_series_of(code), &code, false);
  EXPECT_EQ(sheet.CellText(1, 31, false), "one");
  EXPECT_EQ(sheet.GetCell(1, 31)->Justification(), 0);  // left
  EXPECT_EQ(sheet.GetNumber(1, 32), 2);
  std::vector<std::unique_ptr<SheetSeries>> members;
  members.push_back(sheet_series_of(dates));
  members.push_back(sheet_series_of(kind));
  GroupSpreadSheet group(std::move(members), nullptr);
  // Row 2 is observation 1, so the stored number is 737425, one day after 1 January 2020, shown
  // with the month first.
  EXPECT_EQ(group.CellText(1, 2, false), "1/2/2020");
  EXPECT_EQ(group.GetCell(1, 2)->Justification(), 2);  // right
  EXPECT_EQ(group.CellText(2, 1, false), "male");
  EXPECT_EQ(group.CellText(2, 2, false), "f");
  // The maps were declared after the series and are destroyed before them, so they are detached
  // here while they still exist.
  code.SetValueMap(nullptr);
  kind.SetValueMap(nullptr);
}

}  // namespace
