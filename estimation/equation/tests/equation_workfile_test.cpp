// An estimated equation saved in a workfile, binary (".wf1") and keyed (".wf2"), comes back
// with its specification, options, every estimate and its update time.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "data/workfile/data_records.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_record.h"
#include "estimation/equation/tests/equation_fixture.h"

namespace {

// The parameter is the file extension, which picks the storage form, so the same round trip runs
// once for each form.
class EquationWorkfileTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    ClearError();
    // A constant clock keeps a time stamp in the output table from differing between the text
    // taken before saving and the text taken after loading.
    set_table_stamp_clock([] { return static_cast<std::time_t>(1766131200); });
    register_data_record_readers();
    register_equation_kind();
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    folder = std::filesystem::temp_directory_path() / ("tabrix-eqwf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    set_current_workfile(nullptr);
    std::filesystem::remove_all(folder);
    ClearError();
  }
  std::filesystem::path folder;
};

// Gives an empty string for null or for an object that isn't a Table, because the dynamic_cast
// then yields null.
std::string table_text(nobject* table) {
  std::string out;
  if (auto* t = dynamic_cast<Table*>(table))
    for (const std::string& line : t->AsText(-1, -1, -1, -1, false)) out += line + "\n";
  return out;
}

TEST_P(EquationWorkfileTest, EstimatedAndUnestimatedEquationsRoundTrip) {
  auto page = std::make_unique<workfile>();
  ASSERT_TRUE(page->InitializeUndated(6));
  const double y[] = {1.5, 2.1, 3.9, 4.2, 5.8, 6.1}, x[] = {1, 2, 3, 4, 5, 6};
  // Each pair holds the array as a plain pointer, so its length is lost and the inner loop has to
  // state the 6 itself.
  for (const auto& [name, values] : {std::pair{"Y", y}, std::pair{"X", x}}) {
    auto s = std::make_unique<series>(*page);
    for (int i = 0; i < 6; ++i) s->SetValue(i, values[i]);
    s->SetName(name, false);
    page->AddObject(std::move(s));
  }
  auto eq = std::make_unique<Equation>();
  ASSERT_TRUE(eq->EstimateLS(*page, LsOptions({"cov=white"}), "y c x", "")) << ErrorCode();
  // Rendered before the equation moves into the page, since eq is null from then on.
  const std::string expected = table_text(eq->MakeOutputTable().get());
  eq->SetName("EQ1", false);
  page->AddObject(std::move(eq));
  auto blank = std::make_unique<Equation>();
  blank->SetName("EQ0", false);
  page->AddObject(std::move(blank));
  // Equations last changed long before the file is read keep that time.
  constexpr int64_t kStored = 981173106;  // 2001-02-03 04:05:06 UTC
  // Set after naming and adding, so that neither step can replace the old time before the workbook
  // is saved.
  for (const char* name : {"EQ0", "EQ1"}) page->FindObject(vstring(name), 0, false)->SetUpdateTime(kStored);
  workbook book;
  book.AddPage(std::move(page));
  const std::string path = (folder / (std::string("eq.") + GetParam())).string();
  ASSERT_TRUE(save_workbook(book, vstring(path))) << ErrorCode();
  std::unique_ptr<workbook> back = open_workbook(vstring(path));
  ASSERT_NE(back, nullptr) << ErrorCode();
  auto* loaded = dynamic_cast<Equation*>(back->PageAt(0)->FindObject(vstring("EQ1"), 0, false));
  ASSERT_NE(loaded, nullptr);
  ASSERT_TRUE(loaded->HasValidEstimates());
  EXPECT_EQ(loaded->Spec(), "y c x");
  EXPECT_EQ(loaded->Options(), std::vector<std::string>{"cov=white"});
  // Comparing the rendered text covers the whole output table at once, at its printed precision.
  EXPECT_EQ(table_text(loaded->MakeOutputTable().get()), expected);
  auto* empty = dynamic_cast<Equation*>(back->PageAt(0)->FindObject(vstring("EQ0"), 0, false));
  ASSERT_NE(empty, nullptr);
  // An equation that was never estimated must still load as an Equation, just without valid
  // estimates.
  EXPECT_FALSE(empty->HasValidEstimates());
  // Loading must restore the stored time and not stamp the objects with the time of reading.
  EXPECT_EQ(loaded->UpdateSeconds(), kStored);
  EXPECT_EQ(empty->UpdateSeconds(), kStored);
}

INSTANTIATE_TEST_SUITE_P(BothForms, EquationWorkfileTest, ::testing::Values("wf1", "wf2"));

}  // namespace
