// Series storage: own arrays, the page's read-only NA values behind alpha series and
// placeholders, shifted copies, alpha text storage and value maps.
#include <gtest/gtest.h>

#include <memory>

#include "core/base/display_format.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

class SeriesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(6);
  }
  void TearDown() override { ClearError(); }
  workfile page;
};

TEST_F(SeriesTest, KindsWithoutArraysHaveNoWritableView) {
  series plain(page);
  EXPECT_TRUE(plain.OwnsValues());
  EXPECT_TRUE(IsNA(plain.Value(0)));
  EXPECT_TRUE(plain.SetValue(0, 2.5));
  seriesAlpha alpha(page, 4);
  series link(page, kSeriesLink);
  series* placeholder = page.PlaceholderSeries();
  // The cast is needed because a braced list in a range-for must have elements of one type, and
  // &alpha is a seriesAlpha pointer.
  for (series* s : {static_cast<series*>(&alpha), &link, placeholder}) {
    EXPECT_EQ(s->MutableValues(), nullptr);
    EXPECT_FALSE(s->SetValue(0, 1.0));
    // Fill reports nothing, so the loop below is what shows that it left these series unchanged.
    s->Fill(7.0);
    EXPECT_EQ(s->Length(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(IsNA(s->Value(i)));
  }
  // The alpha series points at the page's own NA array instead of a copy. A write through it would
  // show up in other series reading that array, which is why there is no writable view.
  EXPECT_EQ(alpha.Values(), page.SharedNAValues());
  EXPECT_FALSE(placeholder->CanModify());
  EXPECT_EQ(plain.Value(0), 2.5);
  // Index 6 is one past the end. Reading outside the page gives NA on both sides, and shifted
  // reads can build on that.
  EXPECT_TRUE(IsNA(plain.Value(6)));
  EXPECT_TRUE(IsNA(plain.Value(-1)));
}

TEST_F(SeriesTest, KindsAndTheirNames) {
  EXPECT_STREQ(series_kind_name(kSeriesDbLink), "dblink");
  // An unknown kind gives an empty text and not a null pointer.
  EXPECT_STREQ(series_kind_name(9), "");
  series f(page, kSeriesExpression);
  EXPECT_TRUE(f.IsFormula());
  EXPECT_TRUE(f.IsUntitled());
  EXPECT_FALSE(f.CanModify());
  // SetValue does store into an expression series although CanModify is false, so callers that
  // must respect the flag have to test it themselves.
  f.SetValue(1, 4.0);
  // Dropping the source turns the series into a numeric one that remembers its former kind and
  // keeps its values.
  f.ClearSource();
  EXPECT_EQ(f.Kind(), kSeriesNumeric);
  EXPECT_EQ(f.PreviousKind(), kSeriesExpression);
  EXPECT_EQ(f.Value(1), 4.0);
  EXPECT_FALSE(page.ConstantSeries()->CanModify());
}

TEST_F(SeriesTest, ShiftedCopiesStayInsideThePage) {
  series x(page);
  for (int i = 0; i < 6; ++i) x.SetValue(i, i + 1);
  // Element i of a copy reads x at i plus the shift. With a shift of 2, index 3 reads index 5, the
  // last one, and index 4 has nothing to read.
  series lag(x, -1), lead(x, 2);
  EXPECT_TRUE(IsNA(lag.Value(0)));
  EXPECT_EQ(lag.Value(1), 1.0);
  EXPECT_EQ(lead.Value(0), 3.0);
  EXPECT_EQ(lead.Value(3), 6.0);
  EXPECT_TRUE(IsNA(lead.Value(4)));
}

TEST_F(SeriesTest, AlphaTextsWidenUpToTheSetting) {
  seriesAlpha a(page, 3);
  a.SetText(0, "abc");
  EXPECT_EQ(a.GetText(0).str(), "abc");
  EXPECT_EQ(a.Width(), 3);
  // The text has 11 characters, so the whole series widens from 3 to 11, and texts already stored
  // must survive that.
  EXPECT_EQ(a.SetText(1, "longer text"), 1);
  EXPECT_EQ(a.Width(), 11);
  EXPECT_EQ(a.GetText(0).str(), "abc");
  // The limit is a global setting, so it is saved here and put back below; otherwise later tests
  // would cut their texts too.
  const int saved = max_alpha_length();
  set_max_alpha_length(5);
  seriesAlpha b(page, 2);
  b.SetText(0, "truncated");
  EXPECT_EQ(b.GetText(0).str(), "trunc");
  set_max_alpha_length(saved);
  EXPECT_TRUE(a.IsEmptyAt(2));
  EXPECT_EQ(a.NonEmptyCount(), 2);
  // The search ignores case and returns the index of the observation.
  EXPECT_EQ(a.Find("ABC"), 0);
  a.ShrinkToFit(1);
  // Shrinking stops at the longest stored text, here still 11 characters.
  EXPECT_EQ(a.Width(), 11);
  fstringArray f(2, 4);
  EXPECT_FALSE(f.SetWidth(8001));
  EXPECT_EQ(ErrorCode(), 864);
  ClearError();
  seriesAlpha shifted(a, 1);
  EXPECT_EQ(shifted.GetText(0).str(), "longer text");
  EXPECT_TRUE(shifted.IsEmptyAt(5));
}

TEST_F(SeriesTest, ValueMapsLabelNumbersIntervalsAndTexts) {
  ValMap map;
  // Values and labels alternate, and a label with spaces needs quotes. Both intervals leave out 5
  // itself, so 5 has no label while 4.5 and 1e9 do.
  ASSERT_TRUE(map.DefineLabels("1 one 2 two [3,5) \"three to five\" (5,inf] many abc letters", false));
  vstring label;
  ASSERT_TRUE(map.LabelOf(2, label));
  EXPECT_EQ(label.str(), "two");
  ASSERT_TRUE(map.LabelOf(4.5, label));
  EXPECT_EQ(label.str(), "three to five");
  ASSERT_TRUE(map.LabelOf(5, label) == false);
  ASSERT_TRUE(map.LabelOf(1e9, label));
  EXPECT_EQ(label.str(), "many");
  // NA has a label although the definition above does not list it.
  ASSERT_TRUE(map.LabelOf(dNA, label));
  EXPECT_EQ(label.str(), "NA");
  EXPECT_FALSE(map.LabelOf(0.5, label));
  ASSERT_TRUE(map.LabelOfText("abc", label));
  EXPECT_EQ(label.str(), "letters");
  EXPECT_EQ(map.LookupText(""), 0);
  double n = 0;
  EXPECT_TRUE(map.NumberForLabel("two", n));
  EXPECT_EQ(n, 2);
  // A repeated value is refused unless replaced; an overlapping interval becomes a text value.
  EXPECT_FALSE(map.DefineLabels("2 deux", false));
  EXPECT_EQ(ErrorCode(), 874);
  ClearError();
  EXPECT_TRUE(map.DefineLabels("2 deux", true));
  // [4,6] overlaps both intervals, yet the call succeeds: the entry is added at the end as a text
  // value, so the labels of numbers stay unambiguous.
  EXPECT_TRUE(map.DefineLabels("[4,6] overlap", false));
  const ValLabel& last = map.Entry(map.Count() - 1);
  EXPECT_FALSE(last.IsNumeric());
  ASSERT_TRUE(map.LabelOf(2, label));
  EXPECT_EQ(label.str(), "deux");
}

TEST_F(SeriesTest, ValueMapParsesBounds) {
  double lo = 0, hi = 0;
  int type = 0;
  // Reversed bounds are swapped together with their brackets: 2 was closed and becomes the lower
  // bound, 10 was open and becomes the upper one.
  ValMap::ParseValue("(10, 2]", lo, hi, type);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 10);
  EXPECT_EQ(type, kValLowerClosedUpperOpen);
  // An infinite bound counts as open even when it is written with a square bracket.
  ValMap::ParseValue("[-inf,0)", lo, hi, type);
  EXPECT_EQ(lo, -kValInfinity);
  EXPECT_EQ(type, kValOpen);
  // An interval with equal closed ends is reduced to a single number.
  ValMap::ParseValue("[3,3]", lo, hi, type);
  EXPECT_EQ(type, kValNumber);
  ValMap::ParseValue("NA", lo, hi, type);
  EXPECT_EQ(type, kValText);
}

TEST_F(SeriesTest, ValueMapFromAlphaSeries) {
  seriesAlpha a(page, 8);
  const char* texts[] = {"north", "south", "", "north", "east", "west"};
  for (int i = 0; i < 6; ++i) a.SetText(i, texts[i]);
  ValMap map;
  ASSERT_TRUE(map.FromAlpha(a, false));
  // The four different texts get one entry each, with the repeated north and the empty text adding
  // none. They follow two entries the map already has, so the first new one is entry 2.
  ASSERT_EQ(map.Count(), 6);
  EXPECT_EQ(map.Entry(2).label.str(), "north");
  EXPECT_EQ(map.Entry(2).lower, 1);
  EXPECT_EQ(map.Entry(5).label.str(), "west");
  seriesAlpha empty(page, 2);
  ValMap none;
  // An alpha series without any text gives no labels, and that is reported as an error.
  EXPECT_FALSE(none.FromAlpha(empty, true));
  EXPECT_EQ(ErrorCode(), 1740);
}

}  // namespace

// A series under a day format shows its values as dates (day numbers count from 0001-01-01).
TEST(SeriesDisplayTest, DateFormatShowsDates) {
  ClearError();
  workfile page;
  page.InitializeUndated(2);
  series s(page);
  s.SetValue(0, 737488);  // Python: date(2020, 3, 5).toordinal() - 1
  s.SetValue(1, 1.5);
  EXPECT_FALSE(s.HasDateFormat());
  // Without a date format the value is shown as a plain number.
  EXPECT_EQ(s.DisplayText(1).str(), "1.5");
  s.SetFormatCode(kFormatKindDay);
  ASSERT_TRUE(s.HasDateFormat());
  // Only the year is looked for, so the test does not depend on how the day and month are laid
  // out.
  EXPECT_NE(s.DisplayText(0).str().find("2020"), std::string::npos) << s.DisplayText(0).str();
}
