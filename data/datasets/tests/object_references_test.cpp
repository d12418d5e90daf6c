// References «workfile::page\object» resolved against the open workfiles.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/datasets/object_references.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"

namespace {

// Opens two workbooks, ONE and TWO, with the same layout: a first page PONE or PTWO that holds a
// series X, and a second page QUARTERS. The shared names mean that a wrong choice of workfile
// shows up in the result.
class ObjectReferenceTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"ONE", "TWO"}) {
      auto page = std::make_unique<workfile>();
      page->InitializeUndated(2);
      page->SetName(vstring(std::string("P") + name));
      auto s = std::make_unique<series>(*page);
      s->SetName("X", false);
      page->AddObject(std::move(s));
      auto book = std::make_unique<workbook>(std::move(page));
      auto second = std::make_unique<workfile>();
      second->InitializeUndated(3);
      second->SetName("QUARTERS");
      book->AddPage(std::move(second));
      books.push_back(add_open_workbook(std::move(book), vstring(name)));
    }
    // The expectations rest on this state: TWO is the current workbook and the first page is
    // current in both. So x alone resolves to PTWO, and one::x, which names no page, to PONE.
    for (workbook* b : books) b->SetCurrentPage(b->PageAt(0));
    set_current_workbook(books[1]);
  }
  void TearDown() override {
    for (workbook* b : books) close_open_workbook(b);
    ClearError();
  }
  std::vector<workbook*> books;
};

TEST_F(ObjectReferenceTest, Resolves) {
  struct Case {
    const char* reference;
    bool split;
    int book;          // index into books, -1 none
    const char* page;  // expected page name
    const char* object;
    const char* rest;  // what the reference keeps
  } cases[] = {
      {"", true, 1, "PTWO", "", ""},
      {"one::pone\\x", true, 0, "PONE", "X", "one::pone"},
      {"one::x", true, 0, "PONE", "X", "one"},
      {"quarters\\x", true, 1, "QUARTERS", "X", ""},
      {"x", true, 1, "PTWO", "X", ""},
      {"nosuch::pone\\x", true, -1, "", "X", "nosuch::pone"},
  };
  for (const Case& c : cases) {
    // resolve_page_ref shortens the reference in place, so a fresh copy is made for each case.
    vstring ref(c.reference), object;
    workfile* page = resolve_page_ref(ref, &object, nullptr, c.split);
    if (c.book < 0) {
      EXPECT_EQ(page, nullptr) << c.reference;
      // For an unresolved reference the object and rest columns are not compared.
      continue;
    }
    ASSERT_NE(page, nullptr) << c.reference;
    EXPECT_EQ(page->Name().str(), c.page) << c.reference;
    EXPECT_EQ(open_workbook_of_page(page), books[static_cast<size_t>(c.book)]) << c.reference;
    EXPECT_EQ(object.str(), c.object) << c.reference;
    EXPECT_EQ(ref.str(), c.rest) << c.reference;
  }
  // Without an object name asked for, the last part is the page.
  vstring pageRef("one::quarters");
  workfile* quarters = resolve_page_ref(pageRef, nullptr, nullptr, false);
  ASSERT_NE(quarters, nullptr);
  EXPECT_EQ(quarters->Name().str(), "QUARTERS");
  // A pattern may stand for the page; the third argument then receives the full name of the page
  // that matched.
  vstring pattern("one::q*"), found;
  EXPECT_NE(resolve_page_ref(pattern, nullptr, &found, false), nullptr);
  EXPECT_EQ(found.str(), "QUARTERS");
  workfile* page = nullptr;
  EXPECT_NE(find_object_ref(vstring("one::pone\\x"), &page), nullptr);
  // Quotes and case are ignored in a workfile name, and an empty name means the current workbook.
  EXPECT_EQ(find_open_workfile(vstring("\"two\""), false), books[1]);
  EXPECT_EQ(find_open_workfile(vstring(""), false), books[1]);
}

}  // namespace
