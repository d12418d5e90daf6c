// Reading text files through the dataset library into a new page. The expected values of the
// sample files were read once with pandas (read_csv; numbers through to_numeric with coerce,
// which is what the library does with a field that is not a number).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_reading.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "libs/common/calendar/calendar_core.h"
#include "platform/tabrixcommon/na.h"

namespace {

class DatasetReadTest : public ::testing::Test {
protected:
  void TearDown() override {
    ClearError();
    std::filesystem::remove_all(folder);
  }
  // A file of the test's own folder holding the bytes.
  std::string File(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Reads a file as the import command does; the page, or none with the error pending.
  workfile* Read(const std::string& path, const std::string& words, std::vector<std::string> options = {}) {
    spec = DatasetSpec();
    CommandOptions filled;
    if (!filled.Fill(options, kDatasetOptions, "IMPORT") || !spec.Parse(vstring(path + " " + words), filled, false))
      return nullptr;
    DsHandle handle = nullptr;
    Dataset_r reader(&handle, spec);
    reader.ChooseTable(false, false);
    if (!reader.ReadData(false, &list, &book)) return nullptr;
    CurrentWorkfileScope scope(book->CurrentPage());
    reader.ReadMaps();
    return book->CurrentPage();
  }
  series* Series(workfile* page, const char* name) {
    return dynamic_cast<series*>(page->FindObject(vstring(name), 0, false));
  }
  // The process id keeps parallel runs out of each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tabrix_datasets_tests-" + std::to_string(::getpid()));
  DatasetSpec spec;
  std::unique_ptr<workbook> book;
  std::unique_ptr<series_list> list;
};

double day(int y, int m, int d) {
  int doy = 0;
  tabrix::cal::day_of_year_from_ymd(doy, y, m, d);
  return tabrix::cal::date_from_ydoy(y, doy);
}

TEST_F(DatasetReadTest, CsvWithHeaderQuotesAndNaTexts) {
  const std::string path = File("mixed.csv",
                                "when,amount,name,count\n"
                                "2024-01-15,10.5,\"Smith, John\",1\n"
                                "2024-02-29,NA,plain,2\n"
                                "2024-03-01,,\"He said \"\"hi\"\"\",3\n"
                                "2024-12-31,NA,x,4\n"
                                "2025-01-02,7,y,5\n"
                                "2025-01-03,8,z,6\n"
                                "2025-01-04,9,w,7\n");
  workfile* page = Read(path, "");
  ASSERT_NE(page, nullptr) << ErrorMessage().str();
  EXPECT_EQ(page->ObsCount(), 7);
  EXPECT_EQ(page->Name().str(), "MIXED");
  series* when = Series(page, "WHEN");
  series* amount = Series(page, "AMOUNT");
  auto* name = dynamic_cast<seriesAlpha*>(Series(page, "NAME"));
  ASSERT_TRUE(when && amount && name);
  EXPECT_EQ(when->Value(0), day(2024, 1, 15));
  EXPECT_EQ(when->Value(3), day(2024, 12, 31));
  EXPECT_TRUE(when->HoldsDates());
  EXPECT_EQ(amount->Value(0), 10.5);
  EXPECT_TRUE(IsNA(amount->Value(1)));
  EXPECT_TRUE(IsNA(amount->Value(2)));
  EXPECT_TRUE(IsNA(amount->Value(3)));
  EXPECT_EQ(name->GetText(0).str(), "Smith, John");
  EXPECT_EQ(name->GetText(2).str(), "He said \"hi\"");
  EXPECT_EQ(amount->Value(6), 9);
  EXPECT_EQ(Series(page, "COUNT")->Value(3), 4);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 4);
}

TEST_F(DatasetReadTest, KeepDropAndNames) {
  const std::string path = File("cols.csv", "a,b,x,xd,c\n1,2,3,4,5\n5,6,7,8,9\n");
  workfile* page = Read(path, "@keep a x* c @drop xd", {"wf=other", "page=pg"});
  ASSERT_NE(page, nullptr) << ErrorMessage().str();
  EXPECT_EQ(page->Name().str(), "PG");
  EXPECT_TRUE(Series(page, "A"));
  EXPECT_FALSE(Series(page, "B"));
  EXPECT_TRUE(Series(page, "X"));
  EXPECT_FALSE(Series(page, "XD"));
  EXPECT_EQ(Series(page, "X")->Value(1), 7);
  // C is the page's coefficient vector: the column gets a free name and keeps its own as the
  // display name.
  series* c = Series(page, "C01");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Value(1), 9);
  EXPECT_EQ(c->GetDisplayName().str(), "c");
}

TEST_F(DatasetReadTest, NoVariablesSelected) {
  const std::string path = File("none.csv", "a,b\n1,2\n");
  EXPECT_EQ(Read(path, "@keep zz"), nullptr);
  EXPECT_EQ(ErrorCode(), kErrLibraryMessage);
  EXPECT_EQ(ErrorMessage().str(), "No variables selected from dataset.");
}

// Column names that agree without case must not share one series.
TEST_F(DatasetReadTest, DuplicateAndInvalidNames) {
  const std::string path = File("dups.csv", "x,X,my var\n1,2,3\n4,5,6\n");
  workfile* page = Read(path, "");
  ASSERT_NE(page, nullptr) << ErrorMessage().str();
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->GetMember(0)->Value(1), 4);
  EXPECT_EQ(list->GetMember(1)->Value(1), 5);
  EXPECT_FALSE(list->GetMember(0) == list->GetMember(1));
  series* third = list->GetMember(2);
  EXPECT_EQ(third->Value(0), 3);
  EXPECT_EQ(third->GetDisplayName().str(), "my var");
}

TEST_F(DatasetReadTest, RemarkNamesTheSource) {
  const std::string path = File("remark.csv", "a\n1\n2\n");
  workfile* page = Read(path, "");
  ASSERT_NE(page, nullptr) << ErrorMessage().str();
  EXPECT_NE(Series(page, "A")->LabelText(false).str().find("Imported from '" + path + "'"), std::string::npos)
      << Series(page, "A")->LabelText(false).str();
}

// A Stata file written by pandas (to_stata, release 114) whose column "size" has the value
// labels 1 small, 2 medium, 3 large: the labels become the rows of the series' value map.
TEST_F(DatasetReadTest, StataValueLabelsFillTheMap) {
  workfile* page = Read(std::string(DATASETS_TEST_DATA) + "/labelled.dta", "");
  ASSERT_NE(page, nullptr) << ErrorMessage().str();
  series* size = Series(page, "SIZE");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->Value(2), 3);
  EXPECT_EQ(Series(page, "Y")->Value(3), 4.5);
  ValMap* map = size->ValueMap();
  if (!map && !size->ValueMapName().isNull())
    map = dynamic_cast<ValMap*>(page->FindObject(size->ValueMapName(), 0, false));
  ASSERT_NE(map, nullptr);
  std::vector<std::pair<double, std::string>> labels;
  // Past the entries every map has (the blank text and NA).
  for (int i = 0; i < map->Count(); ++i)
    if (map->Entry(i).IsNumeric() && !IsNA(map->Entry(i).lower))
      labels.emplace_back(map->Entry(i).lower, map->Entry(i).label.str());
  const std::vector<std::pair<double, std::string>> expected = {{1, "small"}, {2, "medium"}, {3, "large"}};
  EXPECT_EQ(labels, expected);
}

TEST_F(DatasetReadTest, LongValueLabelsAreCutAndReported) {
  // Written by pandas: a categorical whose first category is 140 characters long.
  workfile* page = Read(std::string(DATASETS_TEST_DATA) + "/long_label.dta", "");
  ASSERT_NE(page, nullptr) << ErrorMessage().str();
  series* k = Series(page, "K");
  ASSERT_NE(k, nullptr);
  ValMap* map = k->ValueMap();
  if (!map && !k->ValueMapName().isNull()) map = dynamic_cast<ValMap*>(page->FindObject(k->ValueMapName(), 0, false));
  ASSERT_NE(map, nullptr);
  std::vector<std::string> labels;
  for (int i = 0; i < map->Count(); ++i)
    if (map->Entry(i).IsNumeric() && !IsNA(map->Entry(i).lower)) labels.push_back(map->Entry(i).label.str());
  EXPECT_EQ(labels, (std::vector<std::string>{std::string(127, 'L'), "short"}));
  EXPECT_NE(map->AttributeText(vstring("Remarks")).str().find("1 value label cut to 127 characters on import"),
            std::string::npos)
      << map->AttributeText(vstring("Remarks")).str();
}

TEST_F(DatasetReadTest, MissingFileIsLibraryError) {
  EXPECT_EQ(Read("/nonexistent/folder/none.csv", ""), nullptr);
  EXPECT_EQ(ErrorCode(), kErrLibraryMessage);
  const std::string message = ErrorMessage().str();
  EXPECT_FALSE(message.empty());
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(message[0]))) << message;
}

}  // namespace
