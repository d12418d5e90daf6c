// Groups saved in both workfile forms and opened again: members with lags and expressions, the
// members' sort keys, formats and transformations, the spreadsheet order, empty groups, groups
// too large for 16-bit counts, and members whose series is missing; group specifications (records
// 45 and 31) and the dated-data-table templates made of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/group_spec.h"
#include "data/workfile/series/group_template.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"

namespace {

// Puts groups on an undated eight-row page, saves the workbook to a temporary directory, opens it
// again and compares the group read back with what was written. AddGroup and RoundTrip carry that
// path, and the test parameter, a file extension, picks the workfile form. The fixture owns both
// the written and the reopened workbook, so the raw pointers the helpers return stay valid through
// a test body. The template and damage tests do their own saving and skip the .wf2 run. The count
// below exceeds 32767, the largest signed 16-bit value, so a count kept in that width could not
// come back whole.
constexpr int kBigGroup = 40000;

class GroupRecords : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    ClearError();
    // mkdtemp overwrites the trailing X characters in place, so the template has to be a writable
    // array and not a pointer to a literal.
    char templ[] = "/tmp/tabrix-groups-XXXXXX";
    dir_ = mkdtemp(templ);
    book = std::make_unique<workbook>();
    auto owned = std::make_unique<workfile>();
    // The raw pointer is taken before ownership moves to the book; it stays usable for as long as
    // the book holds the page.
    page = owned.get();
    page->InitializeUndated(8);
    page->SetName("P");
    book->AddPage(std::move(owned));
    for (const char* name : {"X", "Y", "Z"}) {
      auto s = std::make_unique<series>(*page);
      // X holds 1 to 8, Y 11 to 18 and Z 21 to 28, so one value tells both the series and the row
      // it was read from.
      for (int i = 0; i < 8; ++i) s->SetValue(i, 1 + i + (name[0] - 'X') * 10);
      s->SetName(name, false);
      page->AddObject(std::move(s));
    }
  }
  void TearDown() override {
    // The books are destroyed with the fixture, after TearDown, so the current workfile is reset
    // while its page still exists.
    set_current_workfile(nullptr);
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  // Parses the text into a new group and hands it to the page, which owns it from then on. A
  // failed parse is recorded but does not stop the test, and the group is added all the same.
  // Duplicates must be asked for, as the big group does by repeating X and Y.
  series_list* AddGroup(const char* name, const std::string& text, bool duplicates = false) {
    auto g = std::make_unique<series_list>(page);
    ListParseOptions o;
    o.allowDuplicate = duplicates;
    o.linkMode = 1;
    EXPECT_TRUE(g->Parse(vstring(text), o)) << text << " " << ErrorCode();
    g->SetName(name, false);
    series_list* raw = g.get();
    page->AddObject(std::move(g));
    return raw;
  }
  // Saves and opens the book; the group of that name on the page read back.
  series_list* RoundTrip(const char* name) {
    const std::string path = dir_ + "/groups" + GetParam();
    EXPECT_TRUE(save_workbook(*book, vstring(path))) << ErrorCode();
    // Kept in the fixture because the returned group lives inside this workbook. A second call
    // replaces it, and pointers from the first call then dangle.
    back = open_workbook(vstring(path));
    EXPECT_NE(back, nullptr) << ErrorCode();
    if (!back) return nullptr;
    workfile* p = back->FindPage("P");
    EXPECT_NE(p, nullptr);
    // Null when the name is absent or belongs to an object that is not a list, so callers assert
    // the result before they use it.
    return p ? dynamic_cast<series_list*>(p->FindObject(vstring(name), 0, false)) : nullptr;
  }
  std::string dir_;
  std::unique_ptr<workbook> book;
  std::unique_ptr<workbook> back;
  workfile* page = nullptr;
};

TEST_P(GroupRecords, MembersAndTheirDisplayStateComeBack) {
  series_list* g = AddGroup("G", "X Y(-1) Z Z(2)");
  // Keys number the members from 1 and a minus sign means descending: 2, -3, 1 marks Y(-1) first,
  // Z second in descending order and X third. The last argument comes back as the fourth element
  // of GetSortKeys and through DescendingObs.
  g->SetSortKeys(2, -3, 1, true);
  g->SetTransform(1, 3);
  DisplayFormat wide;
  wide.column_width = 250;
  wide.justification = 4;
  g->SetMemberFormat(0, wide);
  series_list* r = RoundTrip("G");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetText(true, false), "X Y(-1) Z Z(2) ");
  ASSERT_EQ(r->Count(), 4);
  EXPECT_EQ(r->Lag(1), -1);
  EXPECT_EQ(r->Lag(3), 2);
  EXPECT_EQ(r->ValueAt(1, 3), 13.0);  // Y(-1) at row 3 is Y at row 2
  EXPECT_EQ(r->ValueAt(3, 0), 23.0);  // Z(2) at row 0 is Z's row 2
  EXPECT_EQ(r->GetSortKeys(), (std::vector<int>{2, -3, 1, 1}));
  EXPECT_EQ(r->Entry(1).transform, 3);
  EXPECT_EQ(r->Entry(0).format.column_width, 250);
  EXPECT_EQ(r->Entry(0).format.justification, 4);
  // Z was given no format, so it must read back with the defaults and not with the width of 250
  // stored for X.
  EXPECT_EQ(r->Entry(2).format.column_width, DisplayFormat().column_width);
  EXPECT_TRUE(r->DescendingObs());
}

TEST_P(GroupRecords, AnEmptyGroupStaysEmpty) {
  AddGroup("E", "");
  series_list* r = RoundTrip("E");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Count(), 0);
  EXPECT_FALSE(r->DescendingObs());
}

TEST_P(GroupRecords, AGroupBeyondShortCountsKeepsEveryMember) {
  std::string text;
  // Even positions get Y and odd ones X, so the first member is Y and the last, at index 39999, is
  // X. Checking both ends shows that the order survived as well as the count.
  for (int i = 0; i < kBigGroup; ++i) text += i % 2 ? "X " : "Y ";
  series_list* g = AddGroup("BIG", text, true);
  ASSERT_EQ(g->Count(), kBigGroup);
  g->SetTransform(kBigGroup - 1, 2);
  series_list* r = RoundTrip("BIG");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->Count(), kBigGroup);
  EXPECT_EQ(r->ItemName(0), "Y");
  EXPECT_EQ(r->ItemName(kBigGroup - 1), "X");
  EXPECT_EQ(r->Entry(kBigGroup - 1).transform, 2);
}

TEST_P(GroupRecords, AMemberWhoseSeriesIsGoneStaysAsItsName) {
  ListParseOptions o;
  // With this option Parse accepts GONE although the page has no such object. AddGroup does not
  // set it, so the group is built by hand here.
  o.linkArgument = true;
  auto g = std::make_unique<series_list>(page);
  ASSERT_TRUE(g->Parse("X GONE", o));
  g->SetName("H", false);
  page->AddObject(std::move(g));
  series_list* r = RoundTrip("H");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetText(true, false), "X GONE ");
}

TEST_P(GroupRecords, AMemberMadeAfterTheGroupIsFoundAgain) {
  series_list* g = AddGroup("LATE", "X");
  // W joins the page after the group that lists it. A reader that resolved members while walking
  // the objects in that order would not have met W yet.
  auto w = std::make_unique<series>(*page);
  w->SetValue(0, 7);
  w->SetName("W", false);
  series* made = w.get();
  page->AddObject(std::move(w));
  ListParseOptions o;
  ASSERT_TRUE(g->Parse("W", o));
  ASSERT_EQ(g->Member(1), made);
  series_list* r = RoundTrip("LATE");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetText(true, false), "X W ");
  EXPECT_EQ(r->ValueAt(1, 0), 7);
}

// A group specification keeps the list and the members' display state, but not their
// transformations; carrying its members (31) adds their objects to the file, never to the page.
TEST_P(GroupRecords, GroupSpecificationsComeBackWithTheirListAndDisplayState) {
  series_list* g = AddGroup("G", "X Y(-1) Z");
  g->SetSortKeys(-2, 0, 0, true);
  g->SetTransform(0, 3);
  DisplayFormat wide;
  wide.column_width = 180;
  g->SetMemberFormat(2, wide);
  for (const bool carry : {false, true}) {
    auto spec = std::make_unique<group_spec>(*g, carry);
    EXPECT_EQ(spec->RecordType(), carry ? kRecStoredGroup : kRecGroupSpec);
    spec->SetName(carry ? "STORED" : "SPEC", false);
    page->AddObject(std::move(spec));
  }
  // Counted after both specifications were added, so the reopened page must hold exactly these
  // objects; a carried member that landed on the page would raise the number.
  const size_t objects = page->Objects().size();
  series_list* r = RoundTrip("SPEC");
  ASSERT_NE(r, nullptr);
  auto* spec = dynamic_cast<group_spec*>(r);
  ASSERT_NE(spec, nullptr);
  EXPECT_FALSE(spec->CarriesMembers());
  workfile* p = back->FindPage("P");
  EXPECT_EQ(p->Objects().size(), objects);
  auto* stored = dynamic_cast<group_spec*>(p->FindObject(vstring("STORED"), 0, false));
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->CarriesMembers());
  for (group_spec* read : {spec, stored}) {
    EXPECT_EQ(read->GetText(true, false), "X Y(-1) Z ");
    // Compares pointers: the member has to be the page's own X, even for the specification that
    // carries its members in its record.
    EXPECT_EQ(read->Member(0), p->FindObject(vstring("X"), 0, false));
    EXPECT_EQ(read->ValueAt(1, 3), 13.0);
    EXPECT_EQ(read->GetSortKeys(), (std::vector<int>{-2, 0, 0, 1}));
    EXPECT_EQ(read->Entry(2).format.column_width, 180);
    EXPECT_EQ(read->Entry(0).transform, kTransformDefault);
  }
}

// DDSAVETMPL's file: <settings>/<name>.ddt, a workfile holding only the group's specification
// with its members inside the record.
TEST_P(GroupRecords, TemplatesAreWorkfilesOfOneStoredGroup) {
  if (std::string(GetParam()) != ".wf1") GTEST_SKIP() << "templates are binary workfiles";
  const char* before = std::getenv("TABRIX_CONFIG_DIR");
  // The text is copied because setenv may invalidate the pointer getenv returned. Later the
  // pointer serves just to tell an unset variable from an empty one.
  const std::string kept = before ? before : "";
  setenv("TABRIX_CONFIG_DIR", (dir_ + "/settings").c_str(), 1);
  series_list* g = AddGroup("SALES", "X Y(-1)");
  EXPECT_FALSE(save_ddt_template(*g, vstring("  "), false));
  EXPECT_EQ(ErrorCode(), kErrFilenameNotSpecified);
  ClearError();
  for (const char* outside : {"../sales", "a/b", "..", "c:\\x"}) {
    EXPECT_FALSE(save_ddt_template(*g, vstring(outside), false)) << outside;
    EXPECT_EQ(ErrorCode(), kErrTemplateNameIllegal) << outside;
    ClearError();
  }
  ASSERT_TRUE(save_ddt_template(*g, vstring("Sales"), false)) << ErrorCode() << " " << CurrentErrorState().name.str() << " " << CurrentErrorState().detail.str();
  const std::string path = dir_ + "/settings/sales.ddt";
  // The file name is the template name in lower case, so Sales, SALES and sales share one file.
  // The second save is therefore refused, with the name reported as the caller spelled it, until
  // the last argument allows replacing.
  EXPECT_EQ(ddt_template_path(vstring("Sales")).str(), path);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(save_ddt_template(*g, vstring("SALES"), false));
  EXPECT_EQ(ErrorCode(), kErrAlreadyExists);
  EXPECT_EQ(CurrentErrorState().name.str(), "Template SALES");
  ClearError();
  EXPECT_TRUE(save_ddt_template(*g, vstring("sales"), true)) << ErrorCode();
  std::unique_ptr<workbook> opened = open_workbook(vstring(path));
  ASSERT_NE(opened, nullptr) << ErrorCode();
  ASSERT_EQ(opened->PageCount(), 1);
  workfile* p = opened->PageAt(0);
  // What remains after the four objects of this test is what a page starts with; the template's
  // page must have the same plus the one specification.
  const size_t builtins = page->Objects().size() - 4;  // all but X, Y, Z and SALES
  ASSERT_EQ(p->Objects().size(), builtins + 1);
  auto* spec = dynamic_cast<group_spec*>(p->FindObject(vstring("SALES"), 0, false));
  ASSERT_NE(spec, nullptr);
  EXPECT_TRUE(spec->CarriesMembers());
  EXPECT_EQ(spec->GetText(true, false), "X Y(-1) ");
  if (before) setenv("TABRIX_CONFIG_DIR", kept.c_str(), 1);
  else unsetenv("TABRIX_CONFIG_DIR");
}

// A damaged file with a stored group opens as an error or a partial workbook, never a crash:
// truncations and byte flips spread over the whole file.
TEST_P(GroupRecords, DamagedStoredGroupsNeverCrash) {
  if (std::string(GetParam()) != ".wf1") GTEST_SKIP() << "member indexes are binary only";
  series_list* g = AddGroup("G", "X Y(-1) Z");
  auto spec = std::make_unique<group_spec>(*g, true);
  spec->SetName("STORED", false);
  page->AddObject(std::move(spec));
  const std::string path = dir_ + "/stored.wf1";
  ASSERT_TRUE(save_workbook(*book, vstring(path))) << ErrorCode();
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 100u);
  const std::string damaged = dir_ + "/damaged.wf1";
  auto open_copy = [&](const std::string& content) {
    {
      // The inner block closes the stream, and so flushes it, before the file is opened as a
      // workbook.
      std::ofstream out(damaged, std::ios::binary | std::ios::trunc);
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    std::unique_ptr<workbook> opened = open_workbook(vstring(damaged));
    ClearError();
  };
  // Starts at length 0, so the empty file is among the truncated copies.
  for (size_t n = 0; n < bytes.size(); n += 13) open_copy(bytes.substr(0, n));
  for (size_t i = 0; i < bytes.size(); i += 9) {
    std::string flipped = bytes;
    // Complementing a byte changes all eight bits, 0x00 to 0xFF for example, so each copy really
    // differs from the saved file.
    flipped[i] = static_cast<char>(~flipped[i]);
    open_copy(flipped);
  }
  SUCCEED();
}

// The suffix skips the leading dot, since test names may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BothForms, GroupRecords, ::testing::Values(".wf1", ".wf2"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace
