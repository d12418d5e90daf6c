// Workbooks saved to ".wf1" files and opened again: every page structure and object kind comes
// back value for value, a second save gives the same bytes, and damaged files, failed saves and
// broken-off saves never crash and never lose the old file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <bit>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/break_check.h"
#include "core/base/date_pair.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "core/objects/object_transfer.h"
#include "core/objects/workio_file.h"
#include "core/objects/disk_buffer.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/data_records.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "data/workfile/tests/workfile_test_pages.h"
#include "platform/tabrixcommon/na.h"

namespace {

// A directory of its own for one test, removed with all its contents when the fixture goes, so
// files of different tests cannot meet.
class Scratch {
public:
  Scratch() {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    char templ[] = "/tmp/tabrix-wfio-XXXXXX";
    path_ = mkdtemp(templ);
  }
  ~Scratch() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Counts the regular files directly in the directory; subdirectories are neither counted nor
  // entered. Taken before and after a save, the count shows whether a temporary file was left
  // behind.
  size_t EntryCount() const {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(path_)) n += e.is_regular_file();
    return n;
  }

private:
  std::string path_;
};

using namespace workfile_test;

// A page of twelve observations holding a numeric series with NA and awkward values, an alpha
// series with an empty element, a named sample and a sample in force.
std::unique_ptr<workfile> make_page(Kind kind, const char* name) {
  // The structured page has to have twelve observations, matching n and the table of values below.
  auto page = make_structured_page(kind, name);
  const int n = 12;
  series* x = add(*page, std::make_unique<series>(*page), "X");
  // Each value tests something. -0.0 equals 0.0 under ==, so only a comparison of bits sees a lost
  // sign. 1e-300 becomes 0 in single precision, while 1e30 still fits. 0.1 changes when it is
  // narrowed. NA stands at 1 and 7.
  const double values[] = {1.5, dNA, -0.0, 1e-300, 3.25, 1e30, 0.1, dNA, 42, -7.125, 2.5e-5, 1e10};
  for (int i = 0; i < n; ++i) x->SetValue(i, values[i]);
  x->SetFormatCode(0x31);
  x->SetDescription("Values of every kind");
  x->AddRemark("NA at 1 and 7");
  auto* alpha = add(*page, std::make_unique<seriesAlpha>(*page, 8), "NAMES");
  // Observation 3 gets an empty text, to show that it comes back as such and does not shift its
  // neighbours.
  for (int i = 0; i < n; ++i) alpha->SetText(i, i == 3 ? vstring("") : vstring("name" + std::to_string(i)));
  page->ResidSeries()->SetValue(2, 9.5);
  // Each cell holds row * 10 + column + 0.25, so swapped indexes would show: (0, 1) is 1.25 and
  // (1, 0) is 10.25. The last cell is NA.
  auto* m = add(*page, std::make_unique<Matrix>(3, 2), "M");
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) m->At(r, c) = r == 1 && c == 2 ? dNA : r * 10 + c + 0.25;
  auto smpl = std::make_unique<sample>(page.get());
  // The named sample and the sample in force get different ranges, so a reader that mixed up the
  // two would be noticed.
  smpl->Set("@first+2 @first+8", 0, false);
  add(*page, std::move(smpl), "SUB");
  page->CurrentSample()->Set("@first+1 @last-1", 0, false);
  // Catches a failed setup here, before it could look like an error of the save under test.
  EXPECT_EQ(ErrorCode(), 0);
  return page;
}

// Pages are added in the order of the kinds given, each under the name kPages has for its kind. A
// kind that is not in kPages adds no page, which tests would notice by the page count.
std::unique_ptr<workbook> make_book(std::initializer_list<Kind> kinds) {
  auto book = std::make_unique<workbook>();
  for (Kind k : kinds)
    for (const PageCase& c : kPages)
      if (c.kind == k) book->AddPage(make_page(k, c.name));
  return book;
}

// Compares in one of three ways. An NA must come back as the exact NA value, even from single
// precision. With exact set, bits are compared, so -0.0 and 0.0 differ. Otherwise both sides are
// narrowed to float first: 0.1 stored in single precision comes back as a slightly different
// double, but as a float it is equal.
void expect_same_values(const series& a, const series& b, bool exact) {
  ASSERT_EQ(a.Length(), b.Length());
  for (int i = 0; i < a.Length(); ++i) {
    if (IsNA(a.Value(i))) {
      EXPECT_TRUE(IsNAExact(b.Value(i))) << a.GetName().str() << " " << i;
    } else if (exact) {
      EXPECT_EQ(std::bit_cast<uint64_t>(a.Value(i)), std::bit_cast<uint64_t>(b.Value(i)))
          << a.GetName().str() << " " << i;
    } else {
      EXPECT_EQ(static_cast<float>(a.Value(i)), static_cast<float>(b.Value(i))) << a.GetName().str() << " " << i;
    }
  }
}

// Walks the objects of a and looks each up in b by name, so the original page goes first and the
// one read back second. Both must come from make_page, because the end of the function expects the
// series X with its description. Observation texts are compared too, which covers the dates and
// identifiers behind the labels.
void expect_same_page(workfile& a, workfile& b, bool exact) {
  EXPECT_EQ(a.Name(), b.Name());
  ASSERT_EQ(a.ObsCount(), b.ObsCount());
  EXPECT_EQ(a.FrequencyCode(), b.FrequencyCode());
  EXPECT_EQ(a.IsPanel(), b.IsPanel());
  EXPECT_EQ(a.Structure()->Describe(), b.Structure()->Describe());
  for (int i = 0; i < a.ObsCount(); ++i) EXPECT_EQ(a.ObsText(i), b.ObsText(i)) << i;
  for (const auto& obj : a.Objects()) {
    if (obj->GetName() == kConstSeriesName) continue;
    nobject* other = b.FindObject(obj->GetName(), 0, false);
    ASSERT_NE(other, nullptr) << obj->GetName().str();
    EXPECT_EQ(other->TypeCode(), obj->TypeCode());
    // Alpha series are tried before numeric ones, so they are compared by text and not as numbers.
    if (auto* alpha = dynamic_cast<seriesAlpha*>(obj.get())) {
      auto* back = dynamic_cast<seriesAlpha*>(other);
      ASSERT_NE(back, nullptr);
      for (int i = 0; i < a.ObsCount(); ++i) EXPECT_EQ(alpha->Get(i), back->Get(i));
    } else if (auto* s = dynamic_cast<series*>(obj.get())) {
      auto* back = dynamic_cast<series*>(other);
      ASSERT_NE(back, nullptr);
      // Identifier series hold whole numbers, exact in either precision.
      expect_same_values(*s, *back, exact);
      EXPECT_EQ(s->FormatCode(), back->FormatCode());
    } else if (auto* m = dynamic_cast<Matrix*>(obj.get())) {
      auto* back = dynamic_cast<Matrix*>(other);
      ASSERT_NE(back, nullptr);
      ASSERT_EQ(back->Rows(), m->Rows());
      ASSERT_EQ(back->Cols(), m->Cols());
      for (int r = 0; r < m->Rows(); ++r)
        for (int c = 0; c < m->Cols(); ++c)
          EXPECT_EQ(std::bit_cast<uint64_t>(m->At(r, c)), std::bit_cast<uint64_t>(back->At(r, c)));
    } else if (auto* smpl = dynamic_cast<sample*>(obj.get())) {
      auto* back = dynamic_cast<sample*>(other);
      ASSERT_NE(back, nullptr);
      // Samples are compared by what they select, not by their text; the two texts are printed
      // only to explain a mismatch.
      EXPECT_TRUE(smpl->Equals(*back)) << smpl->Spec().str() << " / " << back->Spec().str();
    }
  }
  EXPECT_TRUE(a.CurrentSample()->Equals(*b.CurrentSample()));
  auto* x = dynamic_cast<series*>(b.FindObject("X", 0, false));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->AttributeText("description"), "Values of every kind");
}

// The clock that stamps objects when they change; a test moves it on to tell a stored time from
// the time of reading.
int64_t g_stamp_now = 1700000000;

class WorkfileIo : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // Two clocks are replaced. This one stays fixed, while the stamp clock below reads g_stamp_now
    // at each call, so a test can move the time of object changes without moving the time of
    // saves.
    set_workfile_clock([] { return int64_t{1700000000}; });
    g_stamp_now = 1700000000;
    set_stamp_clock([] { return g_stamp_now; });
  }
  // The clocks are process-wide as well, so the fixed ones are taken off here; otherwise later
  // tests would go on with the time of this fixture.
  void TearDown() override {
    set_stamp_clock(nullptr);
    set_workfile_clock(nullptr);
    set_current_workfile(nullptr);
    ClearError();
  }
  Scratch dir;
};

TEST_F(WorkfileIo, EveryPageStructureAndPrecisionRoundTrips) {
  struct Option {
    const char* words;
    bool exact;
  };
  // Of the four option words only "1" stores single precision, so only there is the comparison
  // loosened. The empty word stands for a save without options.
  for (const Option& option : {Option{"2", true}, Option{"c", true}, Option{"1", false}, Option{"", true}}) {
    for (const PageCase& c : kPages) {
      SCOPED_TRACE(std::string(c.name) + " option " + option.words);
      std::unique_ptr<workbook> book = make_book({c.kind});
      // Page name and option are both part of the file name, so no combination reads a file
      // written by another. The extension is in upper case here and in lower case elsewhere, and
      // both must be accepted.
      const std::string path = dir.File(std::string(c.name) + "_" + option.words + ".WF1");
      ASSERT_TRUE(save_workbook(*book, vstring(path), save_words(option.words))) << ErrorCode();
      std::unique_ptr<workbook> back = open_workbook(vstring(path));
      ASSERT_NE(back, nullptr) << ErrorCode();
      ASSERT_EQ(back->PageCount(), 1);
      expect_same_page(*book->PageAt(0), *back->PageAt(0), option.exact);
      // Filling the pages while reading must not leave the workbook marked as changed.
      EXPECT_FALSE(back->IsModified());
    }
  }
}

TEST_F(WorkfileIo, SeveralPagesKeepOrderNamesAndTheCurrentPage) {
  std::unique_ptr<workbook> book = make_book({Kind::Annual, Kind::Panel, Kind::Daily5});
  // Adding pages leaves the last one current. The middle one is chosen because a reader that
  // simply took the first or the last page would then give the wrong position.
  book->SetCurrentPage(book->PageAt(1));
  const std::string path = dir.File("Three Pages.wf1");
  ASSERT_TRUE(save_workbook(*book, vstring(path)));
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  ASSERT_NE(back, nullptr) << ErrorCode();
  ASSERT_EQ(back->PageCount(), 3);
  for (int i = 0; i < 3; ++i) expect_same_page(*book->PageAt(i), *back->PageAt(i), true);
  EXPECT_EQ(back->CurrentPagePosition(), 1);
  // The path keeps its case and its blanks.
  EXPECT_EQ(back->Path().str(), path);
}

TEST_F(WorkfileIo, SaveOpenSaveGivesIdenticalBytes) {
  for (const char* option : {"2", "1", "c"}) {
    SCOPED_TRACE(option);
    std::unique_ptr<workbook> book = make_book({Kind::Quarterly, Kind::Panel});
    // The page record holds the file's own name: both files have the same one.
    const std::string name = std::string("again") + option + ".wf1";
    const std::string first = dir.File(name);
    // Runs once per option. From the second round on the directory already exists, which
    // create_directory does not treat as an error.
    std::filesystem::create_directory(dir.File("second"));
    const std::string second = dir.File("second/" + name);
    ASSERT_TRUE(save_workbook(*book, vstring(first), save_words(option)));
    ++g_stamp_now;  // opened a second later than saved
    std::unique_ptr<workbook> back = open_workbook(vstring(first));
    ASSERT_NE(back, nullptr) << ErrorCode();
    ASSERT_TRUE(save_workbook(*back, vstring(second), save_words(option)));
    // Comparing bytes also covers fields that expect_same_page does not look at.
    EXPECT_EQ(read_all(first), read_all(second));
  }
}

// The update times of each page's own record and of its header in a ".wf1" file.
std::vector<std::pair<int64_t, int64_t>> page_record_times(const std::string& path) {
  std::vector<std::pair<int64_t, int64_t>> times;
  // Opening the file for reading loads the header of the first page, and the loop goes on from
  // there.
  workIOFile file(vstring(path), workIOFile::kRead, 0, nullptr, 0, nullptr, false, nullptr, true, 0);
  while (ErrorCode() == 0) {
    // The header knows which table entry is the page's own record. That entry and the header each
    // hold a time, and both are converted from file seconds so that they can be compared with
    // clock values.
    const NobEntry record = file.GetEntry(file.Header().pageRecordIndex);
    times.emplace_back(from_file_seconds(record.updateTime), from_file_seconds(file.Header().lastUpdate));
    // The last page is tested first, so no header is asked for behind the end of the file. A
    // header that fails to load ends the loop as well, and the error check below reports it.
    if (file.IsLastPage() || !file.LoadHeader()) break;
  }
  EXPECT_EQ(ErrorCode(), 0);
  return times;
}

// Every object kind of a page, the built-in ones included, comes back with the update time it
// was saved with, however long after the save the file is opened; saving it again writes the
// same bytes. A page's own record holds the time of the save.
TEST_F(WorkfileIo, ObjectsKeepTheirStoredUpdateTimes) {
  // Lies years before both test clocks, so the time of saving or of opening cannot pass for it.
  constexpr int64_t kStored = 981173106;  // 2001-02-03 04:05:06 UTC
  std::unique_ptr<workbook> book = make_book({Kind::Quarterly, Kind::Panel});
  for (int i = 0; i < book->PageCount(); ++i) {
    workfile& page = *book->PageAt(i);
    auto group = std::make_unique<series_list>(&page);
    // The group names X, a lag of X and NAMES, so it can only be parsed after make_page has put
    // these on the page.
    ASSERT_TRUE(group->Parse(vstring("X X(-1) NAMES"), ListParseOptions{})) << ErrorCode();
    add(page, std::move(group), "G");
    // Set last, because changes to an object stamp it with the current clock and would overwrite
    // the stored time.
    for (const auto& obj : page.Objects()) obj->SetUpdateTime(kStored);
  }
  const std::string first = dir.File("times.wf1");
  std::filesystem::create_directory(dir.File("second"));
  const std::string second = dir.File("second/times.wf1");
  ASSERT_TRUE(save_workbook(*book, vstring(first)));
  // A day passes between save and open. An object stamped while being read would show this later
  // time.
  g_stamp_now += 86400;
  std::unique_ptr<workbook> back = open_workbook(vstring(first));
  ASSERT_NE(back, nullptr) << ErrorCode();
  for (int i = 0; i < back->PageCount(); ++i) {
    workfile& page = *back->PageAt(i);
    for (const auto& obj : page.Objects()) {
      if (obj->GetName() == kConstSeriesName) continue;
      SCOPED_TRACE(page.Name().str() + " " + obj->GetName().str());
      EXPECT_EQ(obj->UpdateSeconds(), kStored);
      EXPECT_EQ(obj->FileTime(), kStored);
    }
  }
  ASSERT_TRUE(save_workbook(*back, vstring(second)));
  EXPECT_EQ(read_all(first), read_all(second));
  // One pair for each of the two pages. The workfile clock has not moved with the stamp clock, so
  // both saves carry the same time and the files can be equal byte for byte.
  const std::vector<std::pair<int64_t, int64_t>> saved(2, {1700000000, 1700000000});
  EXPECT_EQ(page_record_times(first), saved);
  EXPECT_EQ(page_record_times(second), saved);
}

TEST_F(WorkfileIo, APathWithoutExtensionGetsWf1AndOtherFormsAreRefused) {
  std::unique_ptr<workbook> book = make_book({Kind::Annual});
  ASSERT_TRUE(save_workbook(*book, vstring(dir.File("Data")))) << ErrorCode();
  EXPECT_TRUE(std::filesystem::exists(dir.File("Data.wf1")));
  EXPECT_NE(open_workbook(vstring(dir.File("Data"))), nullptr);
  // Only a missing extension is completed; a different one is refused, not replaced.
  EXPECT_FALSE(save_workbook(*book, vstring(dir.File("data.xyz"))));
  EXPECT_EQ(ErrorCode(), kErrUnableToOpen);
  ClearError();
  // A workbook without pages cannot be saved and has an error code of its own.
  workbook empty;
  EXPECT_FALSE(save_workbook(empty, vstring(dir.File("none.wf1"))));
  EXPECT_EQ(ErrorCode(), 868);
}

// Makes a file with one numeric and one alpha series over three years. It is kept small because
// the damage tests open it again for every byte or every length, so each extra byte costs at least
// one more open.
std::vector<uint8_t> small_file(const Scratch& dir) {
  auto book = std::make_unique<workbook>();
  auto page = std::make_unique<workfile>();
  page->InitializeDated(10, "2000", 3);
  page->SetName("P");
  series* x = add(*page, std::make_unique<series>(*page), "X");
  x->SetValue(0, 1.0);
  auto* alpha = add(*page, std::make_unique<seriesAlpha>(*page, 4), "A");
  alpha->SetText(1, "ab");
  book->AddPage(std::move(page));
  const std::string path = dir.File("small.wf1");
  EXPECT_TRUE(save_workbook(*book, vstring(path)));
  return read_all(path);
}

// The errors that count as a proper refusal of a damaged file. Any other code fails the damage
// tests, so a new error given by the reader has to be added here.
const std::set<int32_t> kBadFile = {kErrBadWorkfile, kErrIncompatibleFile, kErrReadPastEnd, kErrRecordReadPastEnd,
                                    kErrTableIndex,  kErrPartialLoad,      kErrRecordTooLarge, kErrWorkfileTooLarge,
                                    kErrPageNotFound, kErrUnableToOpen, kErrInputRead, kErrEndOfInput,
                                    kErrDatabaseError};

// Opens bytes as a file: 0 when it opened, else the error it gave.
int32_t open_bytes(const Scratch& dir, const std::vector<uint8_t>& bytes) {
  const std::string path = dir.File("damaged.wf1");
  write_all(path, bytes);
  // The error state is emptied before the open, so the code read afterwards belongs to this file,
  // and again after it, so that the next call starts without an error.
  ClearError();
  std::unique_ptr<workbook> book = open_workbook(vstring(path));
  const int32_t code = ErrorCode();
  ClearError();
  // The workbook is freed when this function returns, so none of its pages may still be the
  // current workfile by then.
  set_current_workfile(nullptr);
  // -1 is neither 0 nor a member of kBadFile, so a silent failure fails each of the damage tests.
  if (!book && code == 0) return -1;  // failed without saying why
  return code;
}

TEST_F(WorkfileIo, EveryTruncationIsABadFile) {
  const std::vector<uint8_t> bytes = small_file(dir);
  // The undamaged bytes must open. Otherwise the loop below would pass for a file that is refused
  // for some other reason.
  ASSERT_EQ(open_bytes(dir, bytes), 0);
  // Runs from the empty file to the file that lacks only its last byte. The full length is left
  // out, because that file is good.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const int32_t code = open_bytes(dir, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    ASSERT_TRUE(kBadFile.count(code)) << "prefix " << n << " gave " << code;
  }
}

TEST_F(WorkfileIo, ByteFlipsInHeaderAndTableNeverCrash) {
  const std::vector<uint8_t> bytes = small_file(dir);
  // The header (196 bytes) and the used entries of the object table that follows it (a 30-byte
  // head and 430 bytes per entry: the page's three objects and the page record).
  const size_t end = std::min(bytes.size(), size_t{196 + 30 + 4 * 430});
  for (size_t i = 0; i < end; ++i)
    for (uint8_t mask : {uint8_t{0xFF}, uint8_t{0x01}}) {
      // The copy is made anew for each flip, so damage does not add up. 0xFF turns over the whole
      // byte and makes large changes in counts and offsets, while 0x01 changes a value by one,
      // which a coarse range check could let through.
      std::vector<uint8_t> damaged = bytes;
      damaged[i] ^= mask;
      const int32_t code = open_bytes(dir, damaged);
      // Opening without an error is allowed here, unlike for truncated files: a flipped byte may
      // lie in a name or a value and still leave a readable file.
      ASSERT_TRUE(code == 0 || kBadFile.count(code)) << "byte " << i << " gave " << code;
    }
  // The records behind the table, one flip each.
  for (size_t i = end; i < bytes.size(); ++i) {
    std::vector<uint8_t> damaged = bytes;
    // One mask is enough behind the table; with a single pass the number of opens stays at one per
    // byte.
    damaged[i] ^= 0xFF;
    const int32_t code = open_bytes(dir, damaged);
    ASSERT_TRUE(code == 0 || kBadFile.count(code)) << "byte " << i << " gave " << code;
  }
}

TEST_F(WorkfileIo, RandomFilesAreBadFiles) {
  // The fixed seed gives the same 200 files in every run, so a failing round can be repeated.
  // Sizes run from 0 to 4095 bytes.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(rng() % 4096);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    const int32_t code = open_bytes(dir, bytes);
    // Code 0 is not accepted here: random bytes must not open as a workfile.
    ASSERT_TRUE(kBadFile.count(code)) << "round " << round << " gave " << code;
  }
}

// An object whose record fails to write: the save fails in its middle.
class FailingObject final : public nobject {
public:
  int TypeCode() const override { return 6; }
  // Returns normally after setting the error, so the save has to look at the error state after
  // writing an object instead of relying on a result.
  void Write(workIOFile&, ObjEntry&) override { SetError(kErrWriting); }
};

TEST_F(WorkfileIo, AFailedSaveLeavesTheOldFileByteForByte) {
  std::unique_ptr<workbook> book = make_book({Kind::Annual});
  const std::string path = dir.File("keep.wf1");
  ASSERT_TRUE(save_workbook(*book, vstring(path)));
  const std::vector<uint8_t> before = read_all(path);
  // Taken while only the good file is there. The same number afterwards means that the failed save
  // has removed whatever it wrote beside it.
  const size_t files = dir.EntryCount();
  auto bad = std::make_unique<FailingObject>();
  bad->SetName("BROKEN", false);
  // The page takes over the failing object, which leaves the workbook unsavable for the rest of
  // the test.
  book->PageAt(0)->AddObject(std::move(bad));
  EXPECT_FALSE(save_workbook(*book, vstring(path)));
  EXPECT_EQ(ErrorCode(), kErrWriting);
  ClearError();
  EXPECT_EQ(read_all(path), before);
  EXPECT_EQ(dir.EntryCount(), files);  // no temporary file stays behind
}

// A save writes a new file beside the old one and renames it into place: the file keeps the mode
// of the one it replaces and reads back, and a device that refuses the bytes leaves the old one.
TEST_F(WorkfileIo, ASaveOverAFileKeepsItsModeAndReadsBack) {
  std::unique_ptr<workbook> book = make_book({Kind::Quarterly});
  const std::string path = dir.File("shared.wf1");
  ASSERT_TRUE(save_workbook(*book, vstring(path)));
  const size_t files = dir.EntryCount();
  ::chmod(path.c_str(), 0664);
  // Changes a value, so that the page read back shows whether the second save really replaced the
  // first file.
  dynamic_cast<series*>(book->PageAt(0)->FindObject("X", 0, false))->SetValue(0, 99.5);
  ASSERT_TRUE(save_workbook(*book, vstring(path))) << ErrorCode();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask 07777 removes the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(dir.EntryCount(), files);
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  ASSERT_NE(back, nullptr) << ErrorCode();
  expect_same_page(*book->PageAt(0), *back->PageAt(0), true);

  const std::vector<uint8_t> before = read_all(path);
  // From here the save runs into a limit on file size, which makes a write fail as on a full
  // device. The old limit is kept so that it can be put back.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process when a write goes over the limit. With the signal ignored,
  // the write returns an error that the save can handle.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without special rights. At 256 bytes
  // the 196-byte header still fits, and the write breaks off in what follows.
  small.rlim_cur = 256;
  setrlimit(RLIMIT_FSIZE, &small);
  // The result is only stored here and checked after limit and handler are back, so that test
  // output written to a file is not cut off by the same limit.
  const bool saved_again = save_workbook(*book, vstring(path));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved_again);
  EXPECT_EQ(ErrorCode(), kErrWriting);
  ClearError();
  EXPECT_EQ(read_all(path), before);
  EXPECT_EQ(dir.EntryCount(), files);
}

TEST_F(WorkfileIo, AUserBreakFailsTheSaveAndKeepsTheOldFile) {
  std::unique_ptr<workbook> book = make_book({Kind::Monthly});
  const std::string path = dir.File("break.wf1");
  ASSERT_TRUE(save_workbook(*book, vstring(path)));
  const std::vector<uint8_t> before = read_all(path);
  // Makes the workbook differ from the file, so that a save that wrote over the old file would be
  // seen in the comparison at the end.
  book->PageAt(0)->FindObject("X", 0, false)->SetDescription("changed");
  // The user breaks while an object is written: the break shows as error 1.
  struct BreakingObject final : public nobject {
    int TypeCode() const override { return 6; }
    // Raises the break from inside the save, at a point where the writing has already begun.
    void Write(workIOFile&, ObjEntry&) override { raise_user_break(); }
  };
  auto breaking = std::make_unique<BreakingObject>();
  breaking->SetName("ZZ", false);
  book->PageAt(0)->AddObject(std::move(breaking));
  EXPECT_FALSE(save_workbook(*book, vstring(path)));
  EXPECT_EQ(ErrorCode(), 1);
  ClearError();
  EXPECT_EQ(read_all(path), before);
}

// The environment of a program or of a user at the keyboard.
class AskingEnvironment : public ObjectEnvironment {
public:
  // Registers itself for as long as it lives and takes itself off in the destructor. A local
  // variable is therefore enough, and the library is not left with a pointer to an object that is
  // gone.
  AskingEnvironment() { set_object_environment(this); }
  ~AskingEnvironment() override { set_object_environment(nullptr); }
  bool ProgramRunning() const override { return program; }
  // Gives the prepared answer and counts the calls, so a test can tell a question that was
  // answered from one that was not asked.
  int AskYesNo(const vstring& q) override {
    ++questions;
    return answer;
  }
  bool program = false;
  // 7 refuses and 6 agrees, as the test below uses them.
  int answer = 7;
  int questions = 0;
};

TEST_F(WorkfileIo, APartlyLoadedWorkfileIsNotSavedOverItsFileUnasked) {
  std::unique_ptr<workbook> book = make_book({Kind::Annual});
  const std::string path = dir.File("partial.wf1");
  ASSERT_TRUE(save_workbook(*book, vstring(path)));
  const std::vector<uint8_t> before = read_all(path);
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  ASSERT_NE(back, nullptr);
  // The mark is set by hand: the file itself is complete, so the comparison with its old bytes
  // stays simple.
  back->SetPartialLoad(true);
  AskingEnvironment env;
  // While a program runs nobody can answer, so the save is refused at once with the partial-load
  // error.
  env.program = true;
  EXPECT_FALSE(save_workbook(*back, vstring(path)));
  EXPECT_EQ(ErrorCode(), kErrPartialLoad);
  ClearError();
  env.program = false;
  env.answer = 7;
  EXPECT_FALSE(save_workbook(*back, vstring(path)));
  // A refusal by the user is not a fault to report, so it has a code of its own that differs from
  // the one a program gets.
  EXPECT_EQ(ErrorCode(), kErrSilent);
  ClearError();
  // One question for two attempts: the attempt made under a running program did not ask.
  EXPECT_EQ(env.questions, 1);
  EXPECT_EQ(read_all(path), before);
  // Another file needs no question; agreeing saves over the original.
  EXPECT_TRUE(save_workbook(*back, vstring(dir.File("copy.wf1"))));
  // Puts back the mark and the original path, whatever the save to the copy has changed in them,
  // so that the last save meets the same condition as the first.
  back->SetPartialLoad(true);
  back->SetPath(vstring(path));
  env.answer = 6;
  EXPECT_TRUE(save_workbook(*back, vstring(path)));
  // Only one more than before, so the save to copy.wf1 went through without a question.
  EXPECT_EQ(env.questions, 2);
}

TEST_F(WorkfileIo, AnUnknownRecordGivesAPartialLoad) {
  std::unique_ptr<workbook> book = make_book({Kind::Annual});
  struct Unknown final : public nobject {
    int TypeCode() const override { return 6; }
    void Write(workIOFile& f, ObjEntry& e) override {
      diskBuffer b(f, 38, 8);  // a record type without a reader here
      b.PutInt(1);
      // The entry is written like that of a regular object, so the save succeeds and the
      // difficulty appears only when the file is read.
      f.WriteEntry(&e, 38, &b, b.RecordSize(), nullptr, 0, 0, false);
    }
  };
  auto u = std::make_unique<Unknown>();
  u->SetName("MYSTERY", false);
  book->PageAt(0)->AddObject(std::move(u));
  const std::string path = dir.File("unknown.wf1");
  ASSERT_TRUE(save_workbook(*book, vstring(path)));
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  // The open gives a workbook and an error at the same time. A caller therefore has to look at
  // both: a workbook that is not null does not mean that all of it was loaded.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ErrorCode(), kErrPartialLoad);
  ClearError();
  EXPECT_TRUE(back->IsPartialLoad());
  // The unknown object is left out and the others are kept, and the partial mark records the loss
  // for later saves.
  EXPECT_EQ(back->PageAt(0)->FindObject("MYSTERY", 0, false), nullptr);
  EXPECT_NE(back->PageAt(0)->FindObject("X", 0, false), nullptr);
}

TEST_F(WorkfileIo, SinglePrecisionOutOfRangeIsReportedAndStoredAsNA) {
  std::unique_ptr<workbook> book = make_book({Kind::Undated});
  const std::string path = dir.File("single.wf1");
  auto* x = dynamic_cast<series*>(book->PageAt(0)->FindObject("X", 0, false));
  // Far above the largest single-precision value, about 3.4e38, but an ordinary double.
  x->SetValue(5, 1e300);
  EXPECT_FALSE(save_workbook(*book, vstring(path), save_words("1")));
  EXPECT_EQ(ErrorCode(), kErrSinglePrecisionRange);
  ClearError();
  // A date format keeps double precision.
  x->SetFormatCode(0x70);
  // The option still asks for single precision. The format code of the series overrides it, so the
  // same 1e300 now goes through and the comparison can be exact.
  ASSERT_TRUE(save_workbook(*book, vstring(path), save_words("1")));
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  ASSERT_NE(back, nullptr);
  expect_same_values(*x, *dynamic_cast<series*>(back->PageAt(0)->FindObject("X", 0, false)), true);
}

TEST_F(WorkfileIo, WorkbookPagesAreNamedFoundRenamedMovedAndDeleted) {
  workbook book;
  // The second name differs from the first only in case, and the third is empty. Names are put in
  // upper case before they are compared, so "data" is taken and becomes DATA1, while the empty
  // name becomes UNTITLED.
  for (const char* name : {"Data", "data", "", "Other"}) {
    auto page = std::make_unique<workfile>();
    page->InitializeUndated(2);
    page->SetName(name);
    book.AddPage(std::move(page));
  }
  EXPECT_EQ(book.PageAt(0)->Name().str(), "DATA");
  EXPECT_EQ(book.PageAt(1)->Name().str(), "DATA1");
  EXPECT_EQ(book.PageAt(2)->Name().str(), "UNTITLED");
  // The page added last is the current one.
  EXPECT_EQ(book.CurrentPage(), book.PageAt(3));
  int position = -1;
  EXPECT_EQ(book.FindPage("data1", &position), book.PageAt(1));
  EXPECT_EQ(position, 1);
  // A new name that is taken does not make the call fail: DATA and DATA1 exist, so the page
  // becomes DATA2.
  EXPECT_TRUE(book.RenamePage("other", "data"));
  EXPECT_EQ(book.PageAt(3)->Name().str(), "DATA2");
  EXPECT_TRUE(book.MovePage("DATA2", 0));
  EXPECT_EQ(book.PageAt(0)->Name().str(), "DATA2");
  // The page is found whatever the case of the name. After the deletion some other page must be
  // current, so the pointer may not be null as long as pages remain.
  EXPECT_TRUE(book.DeletePage("Data2"));
  EXPECT_EQ(book.PageCount(), 3);
  EXPECT_NE(book.CurrentPage(), nullptr);
  EXPECT_FALSE(book.DeletePage("nope"));
  EXPECT_EQ(ErrorCode(), kErrPageNotFound);
}

}  // namespace
