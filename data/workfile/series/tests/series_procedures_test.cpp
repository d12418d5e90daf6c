// FILL, INSERTOBS, DELETEOBS, CLEAR, SORT and value-map attachment of series.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/options/command_options.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series_procedures.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// FILL's options, filled as the object command fills them.
CommandOptions FillOptions(const std::vector<std::string>& words) {
  // A helper that returns a value cannot use ASSERT_TRUE, so a refused word is recorded as a test
  // failure and the options are returned all the same.
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, kSeriesFillOptions, "FILL"));
  return options;
}

// Each value of x equals its zero-based index, so after a shift the value tells which observation
// it came from. The procedures take one-based observation texts: "4" means index 3.
class SeriesProceduresTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(10);
    x = std::make_unique<series>(page);
    for (int i = 0; i < 10; ++i) x->SetValue(i, i);
  }
  void TearDown() override { ClearError(); }
  std::vector<double> Values(const series& s, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(s.Value(i));
    return out;
  }
  workfile page;
  std::unique_ptr<series> x;
};

TEST_F(SeriesProceduresTest, FillLoopsOrCountsItsValues) {
  workfile five;
  five.InitializeUndated(5);
  series s(five);
  // Looping restarts the list until the series ends. Stopping in the middle of the list, here
  // after 1, 2, 1, 2, 1, is no error.
  ASSERT_TRUE(series_fill(s, "1, 2", FillOptions({"l"})));
  EXPECT_EQ(Values(s, 5), std::vector<double>({1, 2, 1, 2, 1}));
  // A short list fills the first observations and leaves the others as they were.
  series t(five);
  ASSERT_TRUE(series_fill(t, "1, 2", FillOptions({})));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.Value(0), 1);
  EXPECT_EQ(t.Value(1), 2);
  EXPECT_TRUE(IsNA(t.Value(2)) && IsNA(t.Value(4)));
  // Values left over once the series ends are the error; the ones that fit are stored.
  EXPECT_FALSE(series_fill(t, "1,2,3,4,5,6", FillOptions({})));
  EXPECT_EQ(ErrorCode(), 282);
  ClearError();
  EXPECT_EQ(t.Value(4), 5);
  // The start is one-based, so o=5 begins at index 4, the last one. The 8 fits and is stored, the
  // 9 is left over, and the call fails although it has changed the series.
  EXPECT_FALSE(series_fill(t, "8, 9", FillOptions({"o=5"})));
  EXPECT_EQ(ErrorCode(), 282);
  ClearError();
  EXPECT_EQ(t.Value(4), 8);
  EXPECT_FALSE(series_fill(t, "", FillOptions({})));
  EXPECT_EQ(ErrorCode(), 282);
  ClearError();
  // The option table accepts b, so it is series_fill itself that refuses it, with a code of its
  // own.
  EXPECT_FALSE(series_fill(t, "1", FillOptions({"b"})));
  EXPECT_EQ(ErrorCode(), 285);
  ClearError();
  // NA in the list is a value to store, not a gap to skip: index 3 becomes 7 and the 8 stored
  // earlier at index 4 is overwritten with NA.
  ASSERT_TRUE(series_fill(t, "7, na", FillOptions({"o=4"})));
  EXPECT_EQ(t.Value(3), 7);
  EXPECT_TRUE(IsNA(t.Value(4)));
  // With the page's current sample narrowed to observations 2 to 3, the two values land at indexes
  // 1 and 2, and index 0 stays NA.
  five.CurrentSample()->Set("2 3", 0, false);
  series u(five);
  ASSERT_TRUE(series_fill(u, "8, 9", FillOptions({"s="})));
  EXPECT_EQ(u.Value(1), 8);
  EXPECT_EQ(u.Value(2), 9);
  EXPECT_TRUE(IsNA(u.Value(0)));
  seriesAlpha a(five, 2);
  // The list itself would be valid here; the fill is refused because the target is an alpha
  // series.
  EXPECT_FALSE(series_fill(a, "1", FillOptions({})));
  EXPECT_EQ(ErrorCode(), 481);
}

// FILL reads its options by their first letters; words of other letters, and S or O without a
// value, are refused before a value is written.
TEST_F(SeriesProceduresTest, FillOptionsByFirstLetter) {
  workfile five;
  five.InitializeUndated(5);
  series s(five);
  ASSERT_TRUE(series_fill(s, "1, 2", FillOptions({"loop"})));
  EXPECT_EQ(Values(s, 5), std::vector<double>({1, 2, 1, 2, 1}));
  ASSERT_TRUE(series_fill(s, "3", FillOptions({"obs=5"})));
  EXPECT_EQ(s.Value(4), 3);
  EXPECT_FALSE(series_fill(s, "1", FillOptions({"by=r"})));
  EXPECT_EQ(ErrorCode(), 285);
  ClearError();
  // These words already fail in Fill, so series_fill is not reached. The word loop=1 fails for the
  // opposite reason to s and o: it gives a value to an option that takes none.
  for (const char* word : {"x", "s", "o", "loop=1", "n=3"}) {
    CommandOptions refused;
    EXPECT_FALSE(refused.Fill({word}, kSeriesFillOptions, "FILL")) << word;
    EXPECT_EQ(ErrorCode(), kErrUnknownOption) << word;
    ClearError();
  }
}

TEST_F(SeriesProceduresTest, InsertAndDeleteObservations) {
  // Inserting two observations at observation 4 moves index 3 to index 5 and leaves NA at 3 and 4.
  // The length stays 10, so the old values 8 and 9 fall off the end.
  ASSERT_TRUE(series_insert_delete_obs(*x, "4", "2", false));
  EXPECT_EQ(x->Value(5), 3);
  EXPECT_EQ(x->Value(9), 7);
  EXPECT_TRUE(IsNA(x->Value(3)) && IsNA(x->Value(4)));
  // Deleting the same two observations brings 0 to 7 back to their places, but the values pushed
  // off the end are gone, so the last two become NA.
  ASSERT_TRUE(series_insert_delete_obs(*x, "4", "2", true));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(x->Value(i), i);
  EXPECT_TRUE(IsNA(x->Value(8)) && IsNA(x->Value(9)));
  series y(page);
  for (int i = 0; i < 10; ++i) y.SetValue(i, i);
  // A negative count opens the gap backwards from observation 6: the earlier values move down, 0
  // and 1 are lost, and everything from index 6 on keeps its place.
  ASSERT_TRUE(series_insert_delete_obs(y, "6", "-2", false));  // values 2..5 move to 0..3
  EXPECT_EQ(y.Value(0), 2);
  EXPECT_EQ(y.Value(3), 5);
  EXPECT_TRUE(IsNA(y.Value(4)) && IsNA(y.Value(5)));
  EXPECT_EQ(y.Value(6), 6);
  // A missing position and a count that is not a number are reported with different codes.
  EXPECT_FALSE(series_insert_delete_obs(y, "", "1", false));
  EXPECT_EQ(ErrorCode(), 1511);
  ClearError();
  EXPECT_FALSE(series_insert_delete_obs(y, "2", "two", false));
  EXPECT_EQ(ErrorCode(), 2070);
  ClearError();
}

TEST_F(SeriesProceduresTest, ClearObservations) {
  // Three observations from observation 3 are indexes 2 to 4; index 5 is the first one left alone.
  ASSERT_TRUE(series_clear_obs(*x, "3", "3"));
  EXPECT_EQ(x->Value(1), 1);
  EXPECT_TRUE(IsNA(x->Value(2)) && IsNA(x->Value(4)));
  EXPECT_EQ(x->Value(5), 5);
  seriesAlpha a(page, 3);
  for (int i = 0; i < 10; ++i) a.SetText(i, "ab");
  // A negative count clears backwards and includes the starting observation: indexes 9 and 8.
  ASSERT_TRUE(series_clear_obs(a, "10", "-2"));
  EXPECT_TRUE(a.IsEmptyAt(9) && a.IsEmptyAt(8));
  EXPECT_FALSE(a.IsEmptyAt(7));
}

TEST_F(SeriesProceduresTest, SortOrders) {
  struct Case {
    const char* word;
    int order;
  } cases[] = {{"obs", 0}, {"-obs", 1}, {"", 2}, {"-", 3}, {"0", 0}, {"-1", 3}, {"+OBS", 0}};
  // A leading minus makes the order odd, and OBS is matched without regard to case. Numbers are
  // not the order codes themselves: "-1" gives 3, like a bare minus.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ASSERT_TRUE(series_set_sort_order(*x, c.word));
    EXPECT_EQ(x->SortOrder(), c.order);
  }
  EXPECT_FALSE(series_set_sort_order(*x, "2"));
  EXPECT_EQ(ErrorCode(), 1595);
  ClearError();
  EXPECT_FALSE(series_set_sort_order(*x, "value"));
  EXPECT_EQ(ErrorCode(), 1595);
}

TEST_F(SeriesProceduresTest, ValueMapsAttachByName) {
  auto map = std::make_unique<ValMap>();
  map->DefineLabels("1 one", false);
  map->SetName("LABELS", false);
  // AddObject takes over the map, so this plain pointer is kept to compare with what the series
  // reports later.
  ValMap* raw = map.get();
  page.AddObject(std::move(map));
  ASSERT_TRUE(series_attach_value_map(*x, "labels", true));
  EXPECT_EQ(x->ValueMap(), raw);
  // Index 1 holds 1, which has a label. Index 2 holds 2, which has none, so the number itself is
  // shown.
  EXPECT_EQ(x->DisplayText(1).str(), "one");
  EXPECT_EQ(x->DisplayText(2).str(), "2");
  EXPECT_FALSE(series_attach_value_map(*x, "nothere", true));
  EXPECT_EQ(ErrorCode(), 6);
  EXPECT_EQ(CurrentErrorState().name.str(), "The ValMap NOTHERE");
  ClearError();
  ASSERT_TRUE(series_attach_value_map(*x, "", true));
  EXPECT_EQ(x->ValueMap(), nullptr);
}

TEST_F(SeriesProceduresTest, IntegerCheckOverASample) {
  sample s(&page);
  int at = -1;
  EXPECT_TRUE(series_all_integers(*x, s, 0, at, false));
  x->SetValue(6, 2.5);
  x->SetValue(3, dNA);
  // With the last argument false, the NA at index 3 is passed over and 2.5 at index 6 is the first
  // failure. With true, the NA counts as a failure and is found first.
  EXPECT_FALSE(series_all_integers(*x, s, 0, at, false));
  EXPECT_EQ(at, 6);
  EXPECT_FALSE(series_all_integers(*x, s, 0, at, true));
  EXPECT_EQ(at, 3);
  // Under a lag of one, index 7 reads the 2.5 stored at index 6. The reported position is that of
  // the sample observation, not of the stored value.
  EXPECT_FALSE(series_all_integers(*x, s, -1, at, false));
  EXPECT_EQ(at, 7);
}

}  // namespace
