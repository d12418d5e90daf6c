/*
 * Checks the list of open workfiles: how one becomes current, is found by name or path, is
 * selected with a page, and is closed. The list and the current page are shared by the whole
 * process, so each test starts with no error and ends by closing everything it opened. Tests fill
 * the list through open_book and then compare the raw pointers it returned with what the lookups
 * and current_workbook() give. The current workbook is derived from the current page, which is why
 * both are often checked together.
 */
#include "data/workfile/open_workbooks.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"

namespace {

class OpenWorkbooksTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  // The current page is reset separately from closing the workbooks, since a test may have made a
  // page current that belongs to none of them.
  void TearDown() override {
    close_all_workbooks();
    set_current_workfile(nullptr);
    ClearError();
  }

  // An open workfile of undated pages with the given names.
  static workbook* open_book(const char* name, std::initializer_list<const char*> pages = {"P1"}) {
    auto book = std::make_unique<workbook>();
    for (const char* p : pages) {
      auto page = std::make_unique<workfile>();
      page->InitializeUndated(3);
      page->SetName(vstring(p));
      book->AddPage(std::move(page));
    }
    return add_open_workbook(std::move(book), vstring(name));
  }
};

TEST_F(OpenWorkbooksTest, CurrentWorkbookFollowsTheCurrentPage) {
  EXPECT_EQ(current_workbook(), nullptr);
  workbook* a = open_book("a", {"P1", "P2"});
  workbook* b = open_book("b");
  EXPECT_EQ(current_workbook(), b);
  EXPECT_EQ(current_workfile(), b->CurrentPage());
  // Choosing a page of the other workfile makes that workfile current: one notion, not two.
  a->SetCurrentPage(a->PageAt(0));
  EXPECT_EQ(current_workbook(), a);
  // A page outside every open workfile leaves none current.
  workfile loose;
  set_current_workfile(&loose);
  EXPECT_EQ(current_workbook(), nullptr);
  set_current_workbook(b);
  EXPECT_EQ(current_workfile(), b->CurrentPage());
}

TEST_F(OpenWorkbooksTest, FindsByNameMostRecentFirstThenByPath) {
  workbook* first = open_book("Data");
  workbook* second = open_book("DATA");
  EXPECT_EQ(open_workbook_name(first).str(), "DATA");
  // Quotes and letter case are ignored, so both books match the text, and the one opened last
  // wins.
  EXPECT_EQ(find_open_workbook(vstring("\"data\"")), second);
  // An empty name stands for the current workbook.
  EXPECT_EQ(find_open_workbook(vstring("")), current_workbook());
  const std::string path = (std::filesystem::temp_directory_path() / ("Some Folder " + std::to_string(getpid())) / "Keep.wf1").string();
  first->SetPath(vstring(path));
  // The book is renamed so that the next lookup can only succeed through its path, not through its
  // name.
  set_open_workbook_name(first, vstring("other"));
  // Dropping four characters removes ".wf1", so a path typed without its extension must still
  // match.
  EXPECT_EQ(find_open_workbook(vstring(path.substr(0, path.size() - 4))), first);
  EXPECT_EQ(find_open_workbook(vstring("missing")), nullptr);
}

TEST_F(OpenWorkbooksTest, SelectByNameAndPage) {
  workbook* a = open_book("alpha", {"ONE", "TWO"});
  open_book("beta");
  // The text before the backslash names the workfile and the text after it the page, both in any
  // letter case: "alpha\one" reaches page ONE.
  ASSERT_TRUE(select_open_workfile(vstring("alpha\\one")));
  EXPECT_EQ(current_workbook(), a);
  EXPECT_EQ(current_workfile()->Name().str(), "ONE");

  struct Case {
    const char* text;
    int32_t code;
    const char* message;
  };
  // The messages repeat the name as it was typed. In the second case the workfile exists and only
  // the page is missing, and even then the current workfile must not change.
  const Case cases[] = {
      {"gamma", kErrNotFound, "Workfile gamma was not found - Use NEW or OPEN to create or load a workfile."},
      {"alpha\\three", kErrPageNotFound, "three page not found."},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(select_open_workfile(vstring(c.text))) << c.text;
    EXPECT_EQ(ErrorCode(), c.code) << c.text;
    EXPECT_EQ(ErrorMessage().str(), c.message) << c.text;
    ClearError();
    EXPECT_EQ(current_workbook(), a) << "a failed select keeps the current workfile";
  }
}

TEST_F(OpenWorkbooksTest, ClosingTheCurrentFallsBackToTheLastSelected) {
  workbook* a = open_book("a");
  workbook* b = open_book("b");
  workbook* c = open_book("c");
  // Selecting a makes the order of last use a, c, b, so closing a falls back to c, although b was
  // opened before it.
  ASSERT_TRUE(select_open_workfile(vstring("a")));
  EXPECT_TRUE(close_open_workbook(a));
  EXPECT_EQ(current_workbook(), c);
  EXPECT_TRUE(close_open_workbook(b));  // not current: c stays
  EXPECT_EQ(current_workbook(), c);
  // b has already left the list, so closing it again reports false.
  EXPECT_FALSE(close_open_workbook(b));
  EXPECT_TRUE(close_open_workbook(c));
  EXPECT_EQ(current_workbook(), nullptr);
  EXPECT_EQ(current_workfile(), nullptr);
  EXPECT_EQ(open_workbook_count(), 0);
}

TEST_F(OpenWorkbooksTest, RefusesMoreThanTheLimit) {
  // The same name is used for all of them, since duplicates are allowed and only the count
  // matters.
  for (int i = 0; i < kMaxOpenWorkfiles; ++i) ASSERT_NE(open_book("w"), nullptr);
  workbook* last = current_workbook();
  // The refused book must leave no trace: the count and the current workbook stay as they were.
  EXPECT_EQ(open_book("one too many"), nullptr);
  EXPECT_EQ(ErrorCode(), kErrTooManyWorkfiles);
  EXPECT_EQ(open_workbook_count(), kMaxOpenWorkfiles);
  EXPECT_EQ(current_workbook(), last);
}

TEST_F(OpenWorkbooksTest, NameOfAPathKeepsNoFolderOrExtension) {
  // The result is also put in upper case, and quotes around a path are dropped.
  EXPECT_EQ(workfile_name_of_path(vstring("/tmp/My Data/Sales.wf1")).str(), "SALES");
  EXPECT_EQ(workfile_name_of_path(vstring("\"plain\"")).str(), "PLAIN");
}

}  // namespace
