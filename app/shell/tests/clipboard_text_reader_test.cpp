#include "app/shell/clipboard_text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/cloud_path_file.h"
#include "core/base/error_state.h"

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
