// COPY of series between pages of different workfiles: frequency conversion by date and match
// merge by identifier series, values checked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command/tests/command_session_fixture.h"
#include "app/shell/freq_conv_methods.h"
#include "data/series/series_conversion.h"
#include "platform/tabrixcommon/na.h"

namespace {

class CopyBetweenWorkfiles : public CommandSessionTest {
protected:
  void SetUp() override {
    CommandSessionTest::SetUp();
    set_freq_method_word_reader(parse_freq_conv_words);  // c= method words, as the program reads them
  }
  void TearDown() override {
    set_freq_method_word_reader(nullptr);
    CommandSessionTest::TearDown();
  }
};

TEST_F(CopyBetweenWorkfiles, ByDateWithFrequencyConversion) {
  ASSERT_EQ(Run("wfcreate(wf=yearly) a 2000 2002"), 0);
  ASSERT_EQ(Run("series s = 4 * (@trend + 1)"), 0);  // 4 8 12
  ASSERT_EQ(Run("wfcreate(wf=quarterly) q 2000q1 2002q4"), 0);
  ASSERT_EQ(Run("series x = @trend"), 0);  // 0 .. 11
  ASSERT_EQ(Run("copy yearly::s quarterly::s"), 0) << err.str();
  ASSERT_EQ(Run("copy(c=linearl) yearly::s quarterly::sl"), 0);
  EXPECT_EQ(Values("S"), (std::vector<double>{4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12}));
  // Linear through the fourth quarters: a quarter of the way on each quarter.
  const std::vector<double> sl = Values("SL");
  ASSERT_EQ(sl.size(), 12u);
  for (int t = 3; t < 12; ++t) EXPECT_DOUBLE_EQ(sl[static_cast<size_t>(t)], 4 + (t - 3)) << t;
  // High to low: averages (default) and sums of the quarters of each year.
  ASSERT_EQ(Run("copy quarterly::x yearly::xa"), 0);
  ASSERT_EQ(Run("copy(c=s) quarterly::x yearly::xs"), 0);
  ASSERT_EQ(Run("wfselect yearly"), 0);
  EXPECT_EQ(Values("XA"), (std::vector<double>{1.5, 5.5, 9.5}));
  EXPECT_EQ(Values("XS"), (std::vector<double>{6, 22, 38}));
}

TEST_F(CopyBetweenWorkfiles, MatchMergeByIdentifiers) {
  ASSERT_EQ(Run("wfcreate(wf=people) u 6"), 0);
  ASSERT_EQ(Run("series id = @mod(@trend, 3)"), 0);  // 0 1 2 0 1 2
  ASSERT_EQ(Run("series v = @trend"), 0);            // 0 .. 5
  ASSERT_EQ(Run("wfcreate(wf=households) u 4"), 0);
  ASSERT_EQ(Run("series id = @trend"), 0);  // 0 1 2 3
  ASSERT_EQ(Run("copy people::v households::vm id id"), 0) << err.str();
  ASSERT_EQ(Run("copy(c=max) people::v households::vx id id"), 0);
  const std::vector<double> mean = Values("VM"), most = Values("VX");
  ASSERT_EQ(mean.size(), 4u);
  EXPECT_EQ(mean[0], 1.5);
  EXPECT_EQ(mean[1], 2.5);
  EXPECT_EQ(mean[2], 3.5);
  EXPECT_TRUE(IsNA(mean[3]));  // nobody has id 3
  EXPECT_EQ(most[2], 5);
}

TEST_F(CopyBetweenWorkfiles, LinksStayWithinOneWorkfile) {
  ASSERT_EQ(Run("wfcreate(wf=one) a 2000 2002"), 0);
  ASSERT_EQ(Run("series s = 1"), 0);
  ASSERT_EQ(Run("wfcreate(wf=two) a 2000 2002"), 0);
  EXPECT_EQ(Run("copy(link) one::s two::s"), 998);
  EXPECT_EQ(current_workfile()->FindObject(vstring("S"), 0, false), nullptr);
}

}  // namespace
