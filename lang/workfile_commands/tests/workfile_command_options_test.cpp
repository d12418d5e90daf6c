// The options of the workfile, page and sample commands: each command takes its own words, in
// every spelling it has, and refuses others before it changes the workfile.
#include <string>

#include "core/errors/error_codes.h"
#include "data/workfile/workbook.h"
#include "lang/workfile_commands/tests/command_session_fixture.h"

namespace {

using WorkfileCommandOptions = CommandSessionTest;

// The page, its ten observations and series x are set up first because they are what the refused
// lines could delete, rename, sort or resize if one got through.
TEST_F(WorkfileCommandOptions, RefusedWordsLeaveTheWorkfileAsItWas) {
  ASSERT_EQ(Run("wfcreate(wf=book, page=first) u 10"), 0);
  ASSERT_EQ(Run("series x = @trend"), 0);
  const char* lines[] = {
      "wfcreate(name=other) u 5",     "pagecreate(pg=p2) u 5",          "pagedelete(noerrs) first",
      "pageselect(x) first",          "pagerename(x) first second",     "pagecopy(page=p3, nolnk)",
      "pagestack(idrep=x) x",         "pageunstack(names=x) x",         "pageappend(all) first",
      "pagestruct(frequency=a)",      "sort(a) x",                      "smpl(x) 1 5",
      "range(x) 1 20",                "wfclose(force)",                 "wfselect(x) book",
      "wforder(x) first",             "pagecontract(x) 1 5",            "wffilter(x) *",
  };
  for (const char* line : lines) EXPECT_EQ(Run(line), kErrUnknownOption) << line;
  workbook* book = current_workbook();
  // wfclose(force) is among the lines, so the test stops here on null before PageCount is read
  // through the pointer.
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->PageCount(), 1);
  EXPECT_EQ(current_workfile()->ObsCount(), 10);
  EXPECT_NE(Series("X"), nullptr);
}

TEST_F(WorkfileCommandOptions, EverySpellingActs) {
  ASSERT_EQ(Run("wfcreate u 40"), 0);
  ASSERT_EQ(Run("series x = 40 - @trend"), 0);
  // SORT(d) orders descending: x falls already, so it stays; ascending turns it round.
  ASSERT_EQ(Run("sort(d) x"), 0);
  EXPECT_EQ(Values("X").front(), 40.0);
  ASSERT_EQ(Run("sort x"), 0);
  EXPECT_EQ(Values("X").front(), 1.0);
  // With no end given, the 40 observations stay and run from 1961 to 2000.
  ASSERT_EQ(Run("pagestruct(f=a, s=1961)"), 0);
  EXPECT_EQ(current_workfile()->ObsCount(), 40);
  // Both ends count, so 1971 to 1980 cuts the page to ten years.
  ASSERT_EQ(Run("pagestruct(freq=a, start=1971, end=1980)"), 0);
  EXPECT_EQ(current_workfile()->ObsCount(), 10);
  ASSERT_EQ(Run("pagecopy(page=copy1, nolinks, dataonly)"), 0);
  ASSERT_EQ(Run("pagecreate(page=p2) u 5"), 0);
  EXPECT_EQ(current_workbook()->PageCount(), 3);
  // The missing page nosuch is passed over and the command must still go on to p2, which takes the
  // count from three to two.
  ASSERT_EQ(Run("pagedelete(noerr) nosuch p2"), 0);
  EXPECT_EQ(current_workbook()->PageCount(), 2);
  ASSERT_EQ(Run("wfclose"), 0);
  // The close before this one left no workfile open, which noerr accepts and the plain form below
  // reports as an error.
  EXPECT_EQ(Run("wfclose(noerr)"), 0);
  EXPECT_NE(Run("wfclose"), 0);
}

}  // namespace
