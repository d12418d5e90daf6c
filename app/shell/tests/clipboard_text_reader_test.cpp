#include "app/shell/clipboard_text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/errors/error_state.h"
#include "lang/session_commands/cloud_path_file.h"
#include "platform/tabrixcommon/na.h"

namespace {

std::vector<std::vector<std::string>> read_table(ClipboardTextReader& reader) {
  std::vector<std::vector<std::string>> rows;
  reader.Rewind();
  do {
    std::vector<std::string> row;
    std::string field;
    while (reader.NextField(field)) row.push_back(field);
    if (!row.empty()) rows.push_back(row);
  } while (reader.NextLine());
  return rows;
}

TEST(ClipboardDelimiters, DetectedFromTheText) {
  struct Case {
    const char* text;
    int type;
  } cases[] = {
      {"a,b,c\r\n1,2,3\r\n4,5,6\r\n", kDelimComma},
      {"a\tb\tc\n1\t2\t3\n", kDelimTab},
      {"a;b;c\n1;2;3\n", kDelimSemicolon},
      {"x y z\n1 2 3\n4 5 6\n", kDelimBlanks},
      {"\"a,b\" c d\n\"x,y\" 1 2\n", kDelimBlanks},  // commas inside quotes do not count
      {"New York  10\nLos Angeles  20\nSan Jose  30\n", kDelimBlanks},  // regular single blanks win
      {"New York  10\nParis  20\nSan Jose Costa  30\n", kDelimMultiBlank},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipboardTextReader::DetectDelimiter(c.text), c.type) << c.text;
}

TEST(ClipboardFields, SplitsWithQuotesAndTrims) {
  ClipboardTextReader csv("name, value\r\n\"Smith, J\" , 3\r\n\"say \"\"hi\"\"\",4\r\n", true);
  EXPECT_EQ(read_table(csv), (std::vector<std::vector<std::string>>{
                                 {"name", "value"}, {"Smith, J", "3"}, {"say \"hi\"", "4"}}));
  ClipboardTextReader blanks("a  b   c  \n1 2 3\n", false);
  blanks.SetDelimiterType(kDelimBlanks);
  EXPECT_EQ(read_table(blanks), (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"1", "2", "3"}}));
  ClipboardTextReader wide("New York  10\nParis  20\nSan Jose Costa  30\n", false);
  wide.SetDelimiterType(kDelimDetect);
  EXPECT_EQ(read_table(wide), (std::vector<std::vector<std::string>>{
                                  {"New York", "10"}, {"Paris", "20"}, {"San Jose Costa", "30"}}));
  ClipboardTextReader tabs("a\t\tc\n", false);
  EXPECT_EQ(read_table(tabs), (std::vector<std::vector<std::string>>{{"a", "", "c"}}));
}

TEST(ClipboardAnalysis, CountsSeriesRecordsAndTellsTheHeaderKind) {
  struct Case {
    const char* text;
    int delimiter;
    bool byRows;
    int headerMode;
    int series, records, header;
  } cases[] = {
      // Names over numbers: a header line in every mode that looks for one.
      {"x,y\n1,2\n3,4\n", kDelimComma, false, 1, 2, 3, 2},
      {"x,y\n1,2\n3,4\n", kDelimComma, false, 2, 2, 3, 2},
      {"x,y\n1,2\n3,4\n", kDelimComma, false, 0, 2, 3, 1},
      // Numbers only: no header.
      {"1,2\n3,4\n5,6\n", kDelimComma, false, 1, 2, 3, 0},
      {"1,2\n3,4\n5,6\n", kDelimComma, false, 0, 2, 3, 0},
      {"1,2\n3,4\n5,6\n", kDelimComma, false, 2, 2, 3, 4},
      // An empty corner over a label column: names over the data columns.
      {"\tx\ty\nA\t1\t2\nB\t3\t4\n", kDelimTab, false, 1, 3, 3, 3},
      // A heading that is no name (a blank inside) beside a value: some field is no value.
      {"sales 2024,5\n1,2\n3,4\n", kDelimComma, false, 1, 2, 3, 1},
      // More names than values, but not all names: kind 4.
      {"sales 2024,y\n1,2\n3,4\n", kDelimComma, false, 1, 2, 3, 4},
      // Dates over a date column are data.
      {"2024-01-05,1\n2024-01-06,2\n2024-01-07,3\n", kDelimComma, false, 1, 2, 3, 0},
      // One line: too short for a header.
      {"x,y,z\n", kDelimComma, false, 1, 3, 1, 0},
      // Series along lines, their names first.
      {"x,1,2,3\ny,4,5,6\n", kDelimComma, true, 1, 2, 4, 2},
      // A trailing empty column is dropped.
      {"1,2,\n3,4,\n", kDelimComma, false, 1, 2, 2, 0},
  };
  for (const Case& c : cases) {
    ClipboardTextReader reader(c.text, c.delimiter == kDelimComma);
    reader.SetDelimiterType(c.delimiter);
    reader.SetByRows(c.byRows);
    reader.Analyse(c.headerMode, 0, 0.95);
    EXPECT_EQ(reader.SeriesCount(), c.series) << c.text << " mode " << c.headerMode;
    EXPECT_EQ(reader.RecordCount(), c.records) << c.text << " mode " << c.headerMode;
    EXPECT_EQ(reader.HeaderKind(), c.header) << c.text << " mode " << c.headerMode;
  }
}

TEST(ClipboardAnalysis, RecordLimitBoundsWhatTheAnalysersLearn) {
  // Only the first two records teach the analysers: the text in line 4 does not make the
  // column text, so it is no value of that numeric column.
  ClipboardTextReader reader("x\n1\n2\nabc\n", false);
  reader.SetDelimiterType(kDelimTab);
  reader.Analyse(1, 3, 0.95);
  ASSERT_NE(reader.Analyser(0), nullptr);
  EXPECT_EQ(reader.Analyser(0)->Inferred(), ClipboardValueAnalyser::kNumber);
  EXPECT_EQ(reader.RecordCount(), 4);
}

TEST(ClipboardAnalysis, NumberFieldReadsThroughTheSeriesKind) {
  ClipboardTextReader reader("x,when,name\n1.5,2024-01-05,ab\nNA,2024-01-06,cd\n", true);
  reader.SetDelimiterType(kDelimComma);
  reader.Analyse(1, 0, 0.95);
  ASSERT_EQ(reader.HeaderKind(), 2);
  EXPECT_EQ(reader.Analyser(0)->Inferred(), ClipboardValueAnalyser::kNumber);
  EXPECT_EQ(reader.Analyser(1)->Inferred(), ClipboardValueAnalyser::kDate);
  EXPECT_EQ(reader.Analyser(2)->Inferred(), ClipboardValueAnalyser::kText);
  reader.Rewind();
  ASSERT_TRUE(reader.NextLine());
  double value = 0;
  EXPECT_TRUE(reader.NumberField(value));
  EXPECT_DOUBLE_EQ(value, 1.5);
  double day = 0, next = 0;
  EXPECT_TRUE(reader.NumberField(day));
  EXPECT_FALSE(reader.NumberField(value));  // text is no number
  EXPECT_TRUE(IsNA(value));
  ASSERT_TRUE(reader.NextLine());
  EXPECT_FALSE(reader.NumberField(value));  // NA
  EXPECT_TRUE(reader.NumberField(next));
  EXPECT_DOUBLE_EQ(next - day, 1.0);  // consecutive days
}

TEST(CloudPaths, LocalPathsAreTheirOwnFileAndCloudPathsAreRefused) {
  ClearError();
  CloudPathFile local("\"/tmp/data file.csv\"", false, true);
  EXPECT_TRUE(local.WasQuoted());
  EXPECT_FALSE(local.IsCloud());
  EXPECT_EQ(local.LocalPath(), "/tmp/data file.csv");
  EXPECT_TRUE(local.PrepareWrite());
  EXPECT_EQ(local.Commit(), -1);
  CloudPathFile cloud("<dropbox>/work/x.wf1", true, false);
  EXPECT_TRUE(cloud.IsCloud());
  EXPECT_EQ(cloud.LocalPath(), "");
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  EXPECT_FALSE(cloud.PrepareWrite());
  ClearError();
}

}  // namespace
