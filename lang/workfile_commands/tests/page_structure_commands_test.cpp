// PAGESTRUCT re-dating, re-ranging and unstructuring the current page, from programs.
#include <gtest/gtest.h>

#include <string>

#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "lang/workfile_commands/tests/command_session_fixture.h"
#include "platform/tabrixcommon/na.h"

namespace {

// PAGESTRUCT is run from programs.
class PageStructCommandTest : public CommandSessionTest {
protected:
  // GoogleTest builds a new fixture object for each test, so the flag is set before the first Run
  // of every test.
  PageStructCommandTest() { inProgram = true; }
  // Looks the page up on each call, because wfcreate in the middle of a test changes which page is
  // current. A page must be open, as the pointer is dereferenced unchecked.
  workfile& Page() { return *current_workfile(); }
  double X(int i) { return Series("X")->Value(i); }
};

TEST_F(PageStructCommandTest, FrequencyAndStartRedateKeepingTheValues) {
  ASSERT_EQ(Run("wfcreate u 40"), 0);
  ASSERT_EQ(Run("series x = @trend"), 0);
  // Forty quarters from 1990q1 fill ten years, so the last one is 1999:4 and no observation is
  // added or dropped.
  ASSERT_EQ(Run("pagestruct(freq=q, start=1990q1)"), 0);
  EXPECT_EQ(Page().FrequencyCode(), 12);
  ASSERT_EQ(Page().ObsCount(), 40);
  EXPECT_EQ(Page().ObsText(0).str(), "1990:1");
  EXPECT_EQ(Page().ObsText(39).str(), "1999:4");
  EXPECT_EQ(X(0), 0);
  EXPECT_EQ(X(39), 39);
  // With an end given as well, the count follows the dates: 2001 to 2010 is 10 years, so the first
  // 10 of the 40 values stay.
  ASSERT_EQ(Run("pagestruct(f=a, s=2001, e=2010)"), 0);
  ASSERT_EQ(Page().ObsCount(), 10);
  EXPECT_EQ(Page().ObsText(9).str(), "2010");
  EXPECT_EQ(X(9), 9);
}

TEST_F(PageStructCommandTest, EndAloneChangesOnlyTheRange) {
  ASSERT_EQ(Run("wfcreate a 2000 2009"), 0);
  ASSERT_EQ(Run("series x = @trend"), 0);
  ASSERT_EQ(Run("pagestruct(end=2010)"), 0);
  ASSERT_EQ(Page().ObsCount(), 11);
  EXPECT_EQ(Page().ObsText(0).str(), "2000");
  EXPECT_EQ(X(9), 9);
  // Two years go in front of 2000, so 11 observations become 13 and the old first value, 0, moves
  // to index 2.
  ASSERT_EQ(Run("pagestruct(start=1998)"), 0);
  ASSERT_EQ(Page().ObsCount(), 13);
  EXPECT_EQ(X(2), 0);
}

TEST_F(PageStructCommandTest, NoneAndRemovalMakeThePageUndated) {
  ASSERT_EQ(Run("wfcreate q 1990q1 1999q4"), 0);
  ASSERT_EQ(Run("pagestruct(none)"), 0);
  EXPECT_EQ(Page().FrequencyCode(), 39);
  EXPECT_TRUE(Page().Structure()->IsUnstructured());
  ASSERT_EQ(Run("wfcreate a 2000 2005"), 0);
  // Gives the annual page identifiers, so that the r option has a structure to remove; the six
  // observations must remain.
  ASSERT_TRUE(Page().MakePanelIds(2));
  ASSERT_EQ(Run("pagestruct(r)"), 0);
  EXPECT_FALSE(Page().Structure()->UseIrregular());
  EXPECT_EQ(Page().FrequencyCode(), 39);
  EXPECT_EQ(Page().ObsCount(), 6);
}

TEST_F(PageStructCommandTest, IncompleteOrInvalidSpecifications) {
  ASSERT_EQ(Run("wfcreate u 10"), 0);
  const struct {
    const char* line;
    int error;
  } cases[] = {{"pagestruct", 1089},
               {"pagestruct(freq=q)", 1089},
               {"pagestruct(freq=a, start=@first)", 1052},
               {"pagestruct(freq=d, start=2000)", 2123},
               {"pagestruct(freq=a, start=2000, end=1990)", 41},
               {"pagestruct id1 @date(year, month)", 6}};  // no such series
  // The cases share one page, so each checks that its refusal left the count and frequency as they
  // were before the next one runs.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), c.error) << c.line;
    EXPECT_EQ(Page().ObsCount(), 10) << c.line;
    EXPECT_EQ(Page().FrequencyCode(), 39) << c.line;
  }
}

TEST_F(PageStructCommandTest, IdentifiersWithBalanceAndProgramAnswers) {
  ASSERT_EQ(Run("wfcreate u 5"), 0);
  ASSERT_EQ(Run("series firm = 1 + (@trend >= 3)"), 0);
  ASSERT_EQ(Run("series yr = 2000 + @trend - 3 * (@trend >= 3)"), 0);  // 2000-2002, 2000-2001
  ASSERT_EQ(Run("series x = @trend"), 0);
  // Two firms over three years make 6 cells for 5 rows; the added cell sorts last, at index 5,
  // where x has no value.
  ASSERT_EQ(Run("pagestruct(bal=e) firm @date(yr)"), 0);
  ASSERT_EQ(Page().ObsCount(), 6);  // firm 2 gains 2002
  EXPECT_TRUE(Page().IsPanel());
  EXPECT_EQ(X(2), 2);
  EXPECT_TRUE(IsNA(X(5)));
  // A five-day page switched to seven days keeps its dates and gains the weekend.
  ASSERT_EQ(Run("wfcreate d5 1/5/2001 1/8/2001"), 0);  // Friday and Monday
  ASSERT_EQ(Run("series x = @trend"), 0);
  // Friday to Monday is four days: the value 1 moves from index 1 to 3, and the weekend between is
  // NA.
  ASSERT_EQ(Run("pagestruct(freq=d7, start=1/5/2001)"), 0);
  EXPECT_EQ(Page().FrequencyCode(), 19);
  ASSERT_EQ(Page().ObsCount(), 4);
  EXPECT_EQ(X(0), 0);
  EXPECT_TRUE(IsNA(X(1)));
  EXPECT_EQ(X(3), 1);
  // CREATEID numbers the duplicates of a non-unique identifier.
  ASSERT_EQ(Run("wfcreate u 3"), 0);
  // A constant gives all three observations the same identifier, which makes it non-unique.
  ASSERT_EQ(Run("series g = 1"), 0);
  EXPECT_EQ(Run("pagestruct(createid) g"), 0);
  EXPECT_NE(Page().FindObject(vstring("CELLID"), 0, false), nullptr);
}

}  // namespace
