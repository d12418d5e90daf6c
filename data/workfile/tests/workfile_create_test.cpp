/*
 * Turns command texts into workfile requests, builds workbooks and pages from them, and checks
 * their frequency, size, range and names. A text first goes through parse_workfile_request, which
 * fills a WorkfileCreateRequest; only if that succeeds does create_workfile or create_page_in
 * build anything. A new workbook joins the process-wide open workbooks and becomes the current
 * one, so tests hold plain pointers and do not delete them. A failure shows as a null result or
 * false plus an error code, and must leave the workbook that was current before in place.
 */
#include "data/workfile/workfile_create.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"

namespace {

class WorkfileCreateTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  // A failed ASSERT can leave workbooks open. Closing them here keeps them out of the next test,
  // where they would upset checks such as an open count of 1.
  void TearDown() override {
    close_all_workbooks();
    set_current_workfile(nullptr);
    ClearError();
  }

  // Returns null when either step fails, with the error code and message still set for the caller
  // to check. The false tells the parser that the text is for a workfile and not for a page.
  static workbook* create(const char* text, const char* wf = "", const char* page = "") {
    WorkfileCreateRequest request;
    if (!parse_workfile_request(vstring(text), false, vstring(wf), vstring(page), nullptr, request)) return nullptr;
    return create_workfile(request);
  }
};

TEST_F(WorkfileCreateTest, FrequencyWordsAndRanges) {
  struct Case {
    const char* text;
    int freqCode;
    int observations;
    const char* first;
    const char* last;
    bool unstructured;
    const char* workfileName;
  };
  // A bare year as the end means its last period, so "q 1990 2020" covers 31 years of 4 quarters,
  // 124 observations. An end with a month stops there: "m 1990 1995m3" is 5 * 12 + 3 = 63.
  const Case cases[] = {
      {"q 1990 2020", 12, 124, "1990Q1", "2020Q4", false, "UNTITLED"},
      {"a 1950 2000", 10, 51, "1950", "2000", false, "UNTITLED"},
      {"m 1990 1995m3", 13, 63, "1990M01", "1995M03", false, "UNTITLED"},
      // An end of "+n" lies n periods after the start.
      {"a 1990 +24", 10, 25, "1990", "2014", false, "UNTITLED"},
      // u and a count: that many undated observations; u 7 is no workfile named U.
      {"u 100", 39, 100, "1", "100", true, "UNTITLED"},
      {"u 7", 39, 7, "1", "7", true, "UNTITLED"},
      // u with a range: integer dates.
      {"u 1 100", 39, 100, "1", "100", false, "UNTITLED"},
      // A leading word before the frequency names the workfile.
      {"abc m 1990 2000", 13, 132, "1990M01", "2000M12", false, "ABC"},
      {"\"sales\" a 2001 2003", 10, 3, "2001", "2003", false, "SALES"},
      // A trailing 1 (or 0) is one cross section.
      {"a 1990 2000 1", 10, 11, "1990", "2000", false, "UNTITLED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    workbook* book = create(c.text);
    ASSERT_NE(book, nullptr) << ErrorMessage().str();
    EXPECT_EQ(current_workbook(), book);
    workfile* page = book->CurrentPage();
    EXPECT_EQ(page->FrequencyCode(), c.freqCode);
    EXPECT_EQ(page->ObsCount(), c.observations);
    // Finding the first text at 0 and the last at count - 1 fixes both ends of the range, which
    // the count alone would not.
    EXPECT_EQ(page->ObsIndexOf(vstring(c.first)), 0);
    EXPECT_EQ(page->ObsIndexOf(vstring(c.last)), c.observations - 1);
    EXPECT_EQ(page->Structure()->IsUnstructured(), c.unstructured);
    EXPECT_EQ(open_workbook_name(book).str(), c.workfileName);
    // Closed within the loop, so that one case cannot leave its workbook for the next.
    close_open_workbook(book);
  }
}

TEST_F(WorkfileCreateTest, BalancedPanel) {
  workbook* book = create("a 1990 2000 5");
  ASSERT_NE(book, nullptr) << ErrorMessage().str();
  workfile* page = book->CurrentPage();
  // 1990 to 2000 is 11 years, repeated for each of 5 sections: 55 observations.
  EXPECT_EQ(page->ObsCount(), 55);
  EXPECT_TRUE(page->IsPanel());
  EXPECT_EQ(page->Structure()->SectionCount(), 5);
}

TEST_F(WorkfileCreateTest, OptionsNameTheWorkfileAndPage) {
  workbook* book = create("a 1950 2000", "mywf", "pg1");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(open_workbook_name(book).str(), "MYWF");
  EXPECT_EQ(book->CurrentPage()->Name().str(), "PG1");
  // The path is derived from the upper-case name, with the extension in lower case.
  EXPECT_EQ(std::filesystem::path(book->Path().str()).filename().string(), "MYWF.wf1");
  // With the wf= option the first word is skipped: it cannot rename the workfile.
  workbook* other = create("ignored q 2000 2001", "second");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(open_workbook_name(other).str(), "SECOND");
  EXPECT_EQ(other->CurrentPage()->FrequencyCode(), 12);
}

TEST_F(WorkfileCreateTest, ErrorsLeaveThePreviousWorkfileCurrent) {
  // This workbook has to survive each failure below: it must stay current and remain the only one
  // open.
  workbook* kept = create("a 2000 2001");
  ASSERT_NE(kept, nullptr);
  struct Case {
    const char* text;
    const char* wf;
    const char* page;
    int32_t code;
    const char* message;
  };
  // Must outlive the table, which keeps a pointer into it.
  const std::string longName(256, 'n');
  // A null message means that only the code is checked. The name "con" is refused although it
  // consists of letters only.
  const Case cases[] = {
      {"q 2000 1990", "", "", 7, "Range error : End date '1990' is before start date '2000'."},
      {"a 1990x 2000", "", "", 39, "Illegal date"},
      {"d 1990 2000", "", "", kErrCustomDaily, nullptr},
      {"", "", "", kErrBatchIncomplete, "Incomplete command in batch mode"},
      {"q 1990", "", "", kErrBatchIncomplete, "Incomplete command in batch mode"},
      {"a 1990 2000", longName.c_str(), "", kErrWorkfileNameTooLong, nullptr},
      {"a 1990 2000", "", "bad-name", kErrIllegalPageName, "bad-name is an illegal workfile page name."},
      {"a 1990 2000", "con", "", 159, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(create(c.text, c.wf, c.page), nullptr);
    EXPECT_EQ(ErrorCode(), c.code) << ErrorMessage().str();
    if (c.message) {
      // Only the beginning is compared, so the message may go on after the expected text.
      EXPECT_EQ(ErrorMessage().str().substr(0, std::string(c.message).size()), c.message);
    }
    ClearError();
    EXPECT_EQ(current_workbook(), kept);
    EXPECT_EQ(open_workbook_count(), 1);
  }
}

TEST_F(WorkfileCreateTest, PageCreateTakesTheCurrentRange) {
  workbook* book = create("a 1990 1999");
  ASSERT_NE(book, nullptr);
  WorkfileCreateRequest request;
  // Only a page name: the current page's frequency and range.
  ASSERT_TRUE(parse_workfile_request(vstring(""), true, vstring(), vstring("same"), current_workfile(), request));
  workfile* same = create_page_in(*book, request);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->FrequencyCode(), 10);
  EXPECT_EQ(same->ObsCount(), 10);
  // A frequency alone: that frequency over the current range.
  ASSERT_TRUE(parse_workfile_request(vstring("q"), true, vstring(), vstring("quarters"), current_workfile(), request));
  workfile* quarters = create_page_in(*book, request);
  ASSERT_NE(quarters, nullptr);
  EXPECT_EQ(quarters->FrequencyCode(), 12);
  // The ten years 1990 to 1999 give 40 quarters: the range is carried over as dates, not as a
  // number of observations.
  EXPECT_EQ(quarters->ObsCount(), 40);
  EXPECT_EQ(book->PageCount(), 3);
  // A new page becomes the current one, so the next request parsed against current_workfile()
  // starts from the quarterly page.
  EXPECT_EQ(current_workfile(), quarters);
  // A page name given twice is made unique.
  ASSERT_TRUE(parse_workfile_request(vstring("m 2000 2000"), true, vstring(), vstring("same"), current_workfile(), request));
  workfile* again = create_page_in(*book, request);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Name().str(), "SAME1");
}

TEST_F(WorkfileCreateTest, PageNames) {
  // The result is 0 for a good name and 1 for a bad one. Digits may come first, and "$" and "_"
  // are allowed; blanks, hyphens, dots and the empty name are not.
  for (const char* good : {"pg1", "A$B", "_x", "1990"}) EXPECT_EQ(validate_page_name(vstring(good), false), 0) << good;
  for (const char* bad : {"", "a b", "a-b", "x.y"}) EXPECT_EQ(validate_page_name(vstring(bad), false), 1) << bad;
  // With true the refusal also sets the error message; the result is the same.
  EXPECT_EQ(validate_page_name(vstring(""), true), 1);
  EXPECT_EQ(ErrorMessage().str(), "An empty string is an illegal workfile page name.");
}

}  // namespace
