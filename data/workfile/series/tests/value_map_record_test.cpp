// Value maps saved in both workfile forms and opened again: every kind of entry, the fixed
// blank and NA entries, and the look-ups rebuilt from what was read.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The parameter is the file extension, which selects the saved form, so the same checks run on
// both.
class ValueMapRecord : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    ClearError();
    // mkdtemp overwrites the six X characters in place, so the template must be a writable array
    // and not a pointer to a literal. Each run gets its own directory.
    char templ[] = "/tmp/tabrix-valmap-XXXXXX";
    dir_ = mkdtemp(templ);
  }
  void TearDown() override {
    // The current workfile is state shared across tests, so it is cleared here and the next test
    // does not start with one.
    set_current_workfile(nullptr);
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  std::string dir_;
};

TEST_P(ValueMapRecord, EntriesAndLookupsComeBack) {
  workbook book;
  auto owned = std::make_unique<workfile>();
  workfile* page = owned.get();
  page->InitializeUndated(3);
  page->SetName("P");
  book.AddPage(std::move(owned));
  auto vm = std::make_unique<ValMap>();
  // Four value and label pairs: an interval, two numbers and a text. The quoted label contains
  // spaces, a comma and doubled quotes, characters that a saved form could easily lose.
  ASSERT_TRUE(vm->DefineLabels(vstring("[1,5) low 7 seven abc \"a, \"\"quoted\"\" label\" 9 nine"), false))
      << ErrorCode();
  vm->SetNaLabel(vstring("missing"));
  vm->SetName("VM", false);
  // Read before the move below, which leaves vm null.
  const int count = vm->Count();
  page->AddObject(std::move(vm));

  const std::string path = dir_ + "/maps" + GetParam();
  ASSERT_TRUE(save_workbook(book, vstring(path))) << ErrorCode();
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  ASSERT_NE(back, nullptr) << ErrorCode();
  auto* got = dynamic_cast<ValMap*>(back->FindPage("P")->FindObject(vstring("VM"), 0, false));
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->Count(), count);
  vstring label;
  EXPECT_TRUE(got->LabelOf(3, label));
  EXPECT_EQ(label, "low");
  EXPECT_FALSE(got->LabelOf(5, label));  // the interval is open above
  EXPECT_TRUE(got->LabelOf(7, label));
  EXPECT_EQ(label, "seven");
  EXPECT_TRUE(got->LabelOf(dNA, label));
  EXPECT_EQ(label, "missing");
  // Compares two routes to the same entry, the look-up by text and the search for its position, so
  // the quoted label need not be spelled out again.
  EXPECT_TRUE(got->LabelOfText(vstring("abc"), label));
  EXPECT_EQ(label, got->Entry(got->FindByValueText(vstring("abc"))).label);
  // Entries 0 and 1 are the fixed blank and NA ones, so the first defined pair is at 2. Its bounds
  // and type must return along with its text.
  const ValLabel& interval = got->Entry(2);
  EXPECT_EQ(interval.valueText, "[1,5)");
  EXPECT_EQ(interval.lower, 1);
  EXPECT_EQ(interval.upper, 5);
  EXPECT_EQ(interval.type, kValLowerClosedUpperOpen);
  EXPECT_EQ(got->Entry(0).type, kValText);
  EXPECT_EQ(got->Entry(1).valueText, kValNaText);
}

INSTANTIATE_TEST_SUITE_P(BothForms, ValueMapRecord, ::testing::Values(".wf1", ".wf2"));

}  // namespace
