// Tables and spools in keyed (".wf2") workfiles: a page holding both saves and reopens with every
// cell, attribute, member and setting, a second save gives the same bytes, and a table record
// whose cells do not match its size is a bad file.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/json_records.h"
#include "data/workfile/json_spec.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "output/spool/spool_object.h"
#include "output/spool/spool_record.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_record.h"
#include "output/tables/tests/table_test_support.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Binary mode keeps line ends as stored, so comparing two results compares the files byte for
// byte. A file that cannot be opened gives an empty string.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// test opens it again.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A table using every stored feature: long and inline texts, NA and negative zero, merged runs,
// lines, comments, prefixes, suffixes, colours, colour values, fonts, fixed panes.
std::unique_ptr<DenseSheet> rich_table() {
  // Four columns by five rows. The bad-file test searches the saved text for this row count, so a
  // new size must be changed there too.
  auto t = std::make_unique<DenseSheet>(4, 5);
  t->SetTitle("Results of the regression");
  t->SetColWidth(0, 240);
  fill_grid(*t, 0, 0, {"Variable|Coef|SE|Note", "C|1.25|0.5|a long comment text", "X|-3|NA|"});
  // Cell indexes run column first: (1, 3) is the second column of the fourth row, below the three
  // rows of text filled in above.
  t->PutFormattedNumberFlags(1, 3, dNA, 0x33, 2);
  // Negative zero equals zero under ==, so a lost sign shows up just in the bit comparison of
  // expect_same_table.
  t->PutFormattedNumberFlags(2, 3, -0.0, 0x33, 2 | cellflag::kParens);
  t->MergeCells(0, 2, 0, 4);
  t->PutString(0, 4, "merged heading", cellflag::kJustCentre | cellflag::kMergeAnchor | cellflag::kMergeLeftRun);
  t->SetLines(0, 0, 3, 0, 0x1, 0);
  t->SetRowFlags(1, rowflag::kSingleRule);
  t->SetCellComment(1, 1, "checked \"twice\"");
  t->SetRangePrefix(1, 1, 1, 2, "$");
  t->SetRangeSuffix(2, 1, 2, 1, "%");
  t->SetRangeTextColor(0, 0, 3, 0, 0x0000FF, false, true);
  t->SetRangeFillColor(1, 1, 1, 1, 0x00FFFF, false, false, true);
  LogFont bold = default_table_font(true);
  t->SetRangeFont(0, 0, 3, 0, bold, false, 63);
  // Works on a copy of the cell; the colour value reaches the table through the PutCell call.
  CellData cell = *t->GetCell(3, 2);
  cell.record.SetColorValue(0.75, false);
  t->PutCell(3, 2, cell);
  t->SetFixed(1, 1);
  t->SetPrintHeaderRow(0);
  t->SetName(vstring("TAB"), false);
  return t;
}

// Compares the stored records and also what the table derives from them, such as shown text,
// colours and fonts. The sizes are asserted first because the loops index both tables by the first
// one's size. A failed ASSERT leaves just this helper, and the calling test goes on.
void expect_same_table(DenseTable& a, DenseTable& b) {
  ASSERT_EQ(a.Columns(), b.Columns());
  ASSERT_EQ(a.Rows(), b.Rows());
  EXPECT_EQ(a.Title(), b.Title());
  EXPECT_EQ(a.FixedCols(), b.FixedCols());
  EXPECT_EQ(a.PrintHeaderRow(), b.PrintHeaderRow());
  for (int c = 0; c < a.Columns(); ++c) EXPECT_EQ(a.GetColWidth(c), b.GetColWidth(c)) << c;
  for (int r = 0; r < a.Rows(); ++r) {
    EXPECT_EQ(a.RowFlags(r), b.RowFlags(r)) << r;
    for (int c = 0; c < a.Columns(); ++c) {
      SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
      const CellRecord& x = *a.Record(c, r);
      const CellRecord& y = *b.Record(c, r);
      EXPECT_EQ(x.flags, y.flags);
      EXPECT_EQ(x.kind, y.kind);
      EXPECT_EQ(x.color, y.color);
      EXPECT_EQ(x.font, y.font);
      EXPECT_EQ(x.format, y.format);
      EXPECT_EQ(x.Text(), y.Text());
      // Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, neither of which == does.
      if (x.kind == kCellNumber) EXPECT_EQ(std::bit_cast<uint64_t>(x.Number()), std::bit_cast<uint64_t>(y.Number()));
      // Must stop here on a mismatch, since the next line dereferences both pointers.
      ASSERT_EQ(x.attributes != nullptr, y.attributes != nullptr);
      if (x.attributes) EXPECT_TRUE(*x.attributes == *y.attributes);
      EXPECT_EQ(a.CellText(c, r, false), b.CellText(c, r, false));
      EXPECT_EQ(a.TextColorAt(c, r), b.TextColorAt(c, r));
      EXPECT_EQ(a.FillColorAt(c, r), b.FillColorAt(c, r));
      EXPECT_TRUE(a.CellFont(c, r).SameFont(b.CellFont(c, r)));
    }
  }
}

// Lists the spool's own members in order. Folder members appear in it right after their folder,
// while those of a child spool do not.
std::vector<std::string> names(const SpoolViewObject& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.GetMember(i)->GetName().str());
  return out;
}

std::unique_ptr<nobject> small_sheet(const std::string& name, const std::string& text) {
  auto t = std::make_unique<DenseSheet>(2, 2);
  t->PutString(0, 0, text, 0);
  t->SetName(vstring(name), false);
  return t;
}

// A spool of two tables, a folder of two and a child spool holding one more.
std::unique_ptr<SpoolViewObject> sample_spool() {
  // The finished order is T1, T2, the folder, A, B, INNER, at indexes 0 to 5. Tables go to the
  // record's first list and the folder to its second, so saving this spool uses both.
  auto spool = std::make_unique<SpoolViewObject>("OUT");
  // The value lies within the low 16 bits, the part of the flags a record keeps.
  spool->AddFlags(0x1228);
  spool->SetTreeWidth(200);
  spool->SetTitleLines({"First title", "Second"});
  for (const char* n : {"T1", "T2"}) {
    auto o = small_sheet(n, std::string("text of ") + n);
    spool->AddMember(o);
  }
  SpoolFolder* folder = spool->AddFolder(-1);
  for (const char* n : {"A", "B"}) {
    auto o = small_sheet(n, n);
    folder->AddMember(o);
  }
  auto child = std::make_unique<SpoolViewObject>("INNER");
  // The plain pointer is taken before ownership moves into the spool, so that DEEP can be added to
  // the child afterwards.
  SpoolViewObject* inner = child.get();
  // AddMember takes a nobject pointer by reference, so the child has to be moved into a variable
  // of exactly that type first.
  std::unique_ptr<nobject> c = std::move(child);
  spool->AddMember(c);
  auto deep = small_sheet("DEEP", "deep");
  inner->AddMember(deep);
  spool->SetMemberDisplayName(0, "Table one");
  // The doubled backslash passes a backslash and an n as two characters, not a line feed.
  spool->SetMemberComment(1, "line 1\\nline 2");
  spool->SetMemberOpen(1, false);
  spool->SetName(vstring("OUT"), false);
  return spool;
}

class KeyedRecords : public ::testing::Test {
protected:
  // The file format and both record readers must be registered before the first save or open. The
  // error state is shared, so a leftover from another test is cleared first. The process id in the
  // folder name keeps parallel runs apart.
  void SetUp() override {
    ClearError();
    register_json_file_specification();
    register_table_record_reader();
    register_spool_record_readers();
    dir_ = std::filesystem::temp_directory_path() / ("tabrix_keyed_records_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  // Clears the error that the bad-file test leaves on purpose, so it cannot reach the next test.
  void TearDown() override {
    ClearError();
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // Builds a fresh book on every call. It uses EXPECT because ASSERT needs a function returning
  // void.
  std::unique_ptr<workbook> Book() {
    auto book = std::make_unique<workbook>();
    auto page = std::make_unique<workfile>();
    page->InitializeUndated(5);
    page->SetName(vstring("results"));
    EXPECT_TRUE(page->AddObject(rich_table()));
    std::unique_ptr<nobject> spool = sample_spool();
    EXPECT_TRUE(page->AddObject(std::move(spool)));
    book->AddPage(std::move(page));
    return book;
  }

  std::filesystem::path dir_;
};

TEST_F(KeyedRecords, APageWithATableAndASpoolSavesAndReopens) {
  std::unique_ptr<workbook> book = Book();
  const std::string path = Path("out.wf2");
  ASSERT_TRUE(save_keyed_workbook(*book, vstring(path), 0)) << ErrorMessage().str();
  std::unique_ptr<workbook> back = open_keyed_workbook(vstring(path));
  ASSERT_NE(back, nullptr) << ErrorMessage().str();
  workfile* page = back->PageAt(0);
  ASSERT_NE(page, nullptr);

  auto* table = dynamic_cast<DenseSheet*>(page->FindObject(vstring("TAB"), 0, false));
  ASSERT_NE(table, nullptr);
  // The saved table belongs to the book, so a second one from the same builder serves as the
  // reference.
  std::unique_ptr<DenseSheet> original = rich_table();
  expect_same_table(*original, *table);
  EXPECT_EQ(table->GetCellComment(1, 1), "checked \"twice\"");
  EXPECT_EQ(table->CellText(1, 1, false).front(), '$');
  EXPECT_EQ(table->GetCell(3, 2)->record.ColorValue(false), 0.75);
  EXPECT_TRUE(table->Frozen());

  auto* spool = dynamic_cast<SpoolViewObject*>(page->FindObject(vstring("OUT"), 0, false));
  ASSERT_NE(spool, nullptr);
  std::unique_ptr<SpoolViewObject> expected = sample_spool();
  // The tables come back from the first list as T1, T2, A, B; the folder, stored with position 2,
  // is then inserted ahead of A. A wrong position would show up as a different order here.
  EXPECT_EQ(names(*spool), (std::vector<std::string>{"T1", "T2", "FOLDER", "A", "B", "INNER"}));
  EXPECT_EQ(spool->Flags(), expected->Flags());
  EXPECT_EQ(spool->TreeWidth(), 200);
  EXPECT_EQ(spool->Titles(), expected->Titles());
  EXPECT_EQ(spool->GetMember(0)->GetDisplayName().str(), "Table one");
  EXPECT_EQ(spool->GetMember(1)->LabelText(true).str(), expected->GetMember(1)->LabelText(true).str());
  // Closed is the state that has to be written out, because an open member's key is left out of a
  // keyed file.
  EXPECT_EQ(spool->MemberRecord(1)->open, 0);
  auto* t2 = dynamic_cast<Table*>(spool->GetMember(1));
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->CellText(0, 0, false), "text of T2");
  auto* folder = dynamic_cast<SpoolFolder*>(spool->GetMember(2));
  ASSERT_NE(folder, nullptr);
  // The folder's record holds just a count, so 2 shows that A and B still belong to it.
  EXPECT_EQ(folder->Count(), 2);
  auto* inner = dynamic_cast<SpoolViewObject*>(spool->GetMember(5));
  ASSERT_NE(inner, nullptr);
  // The parent link is not stored; reading sets it when the child is placed.
  EXPECT_EQ(inner->Parent(), spool);
  EXPECT_EQ(names(*inner), (std::vector<std::string>{"DEEP"}));
}

TEST_F(KeyedRecords, SaveOpenSaveGivesIdenticalBytes) {
  std::unique_ptr<workbook> book = Book();
  // One file name in two folders: the page record holds the file's name.
  std::filesystem::create_directories(dir_ / "a");
  std::filesystem::create_directories(dir_ / "b");
  const std::string first = Path("a/out.wf2"), second = Path("b/out.wf2");
  ASSERT_TRUE(save_keyed_workbook(*book, vstring(first), 0)) << ErrorMessage().str();
  std::unique_ptr<workbook> back = open_keyed_workbook(vstring(first));
  ASSERT_NE(back, nullptr) << ErrorMessage().str();
  ASSERT_TRUE(save_keyed_workbook(*back, vstring(second), 0)) << ErrorMessage().str();
  // Anything lost, reordered or changed by opening the file would make the second save differ.
  EXPECT_EQ(read_text(first), read_text(second));
  // The keys of the record are the documented ones.
  const std::string text = read_text(first);
  // The two list keys appear because the sample has members for both lists; an empty list would
  // write none.
  for (const char* key : {"\"densetable\"", "\"cells\"", "\"column widths\"", "\"string table\"", "\"spool\"",
                          "\"obj list\"", "\"tb13 obj list\"", "\"titles\"", "\"post 13 obj count\""})
    EXPECT_NE(text.find(key), std::string::npos) << key;
}

// Reading keeps each object's last-update time, whenever the file is read again.
TEST_F(KeyedRecords, AnObjectKeepsItsUpdateTimeWhenReadLater) {
  std::unique_ptr<workbook> book = Book();
  const std::string path = Path("times.wf2");
  ASSERT_TRUE(save_keyed_workbook(*book, vstring(path), 0)) << ErrorMessage().str();
  std::string text = read_text(path);
  // An update time well before now, as a file saved long ago holds.
  const std::string key = "\"_updatetime\": \"";
  // The new time has the same 19 characters as the old, so the rest of the text does not move and
  // the search can go on from the last hit.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    text.replace(at + key.size(), 19, "2001-02-03 04:05:06");
  write_text(path, text);
  std::unique_ptr<workbook> back = open_keyed_workbook(vstring(path));
  ASSERT_NE(back, nullptr) << ErrorMessage().str();
  ASSERT_TRUE(save_keyed_workbook(*back, vstring(Path("again.wf2")), 0)) << ErrorMessage().str();
  const std::string again = read_text(Path("again.wf2"));
  size_t stamps = 0;
  for (size_t at = again.find(key); at != std::string::npos; at = again.find(key, at + 1), ++stamps)
    EXPECT_EQ(again.substr(at + key.size(), 19), "2001-02-03 04:05:06");
  // Without this count the test would also pass if the second file held no update times at all.
  EXPECT_GT(stamps, 0u);
}

TEST_F(KeyedRecords, CellsThatDoNotFillTheGridAreABadFile) {
  std::unique_ptr<workbook> book = Book();
  const std::string path = Path("bad.wf2");
  ASSERT_TRUE(save_keyed_workbook(*book, vstring(path), 0)) << ErrorMessage().str();
  std::string text = read_text(path);
  // The rich table is 4 x 5; claim a far larger grid without the cells to fill it.
  const std::string rows = "\"rows\": 5";
  const size_t at = text.find(rows);
  // Stops before the replace, which would throw if the text was not found.
  ASSERT_NE(at, std::string::npos);
  // Four columns by 50000000 rows claims 200 million cells where the file holds 20. The open must
  // end in an error and a null book.
  text.replace(at, rows.size(), "\"rows\": 50000000");
  write_text(path, text);
  EXPECT_EQ(open_keyed_workbook(vstring(path)), nullptr);
  EXPECT_EQ(ErrorCode(), kErrBadWorkfile);
}

}  // namespace
