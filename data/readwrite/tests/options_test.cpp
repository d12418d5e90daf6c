// The option words of READ and WRITE, their inverse, and the file kind a name and the words give.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/readwrite/foreign_file_options.h"

namespace {

TEST(ForeignOptions, KindFromWordsAndNames) {
  struct Case {
    std::vector<std::string> words;
    int kind;
    bool byObs;
  };
  const Case cases[] = {
      {{}, kForeignText, true},        {{"S"}, kForeignText, false},     {{"x"}, kForeignLotus, false},
      {{"T=WK3"}, kForeignLotus3, true}, {{"t=xls", "W"}, kForeignExcel, true}, {{"T=ODBC", "E"}, kForeignExcel, true},
      {{"NAMES", "F"}, kForeignExcel, false},
  };
  for (const Case& c : cases) {
    bool byObs = true;
    EXPECT_EQ(foreign_kind_from_options(c.words, byObs), c.kind);
    EXPECT_EQ(byObs, c.byObs);
  }
  EXPECT_EQ(foreign_kind_from_name("a/Data.WK3"), kForeignLotus3);
  EXPECT_EQ(foreign_kind_from_name("data.wks"), kForeignLotus);
  EXPECT_EQ(foreign_kind_from_name("/nonexistent/data.xls"), kForeignExcel);
  EXPECT_EQ(foreign_kind_from_name("data.csv"), kForeignText);
  // Names keep their case; an added extension is lower case.
  EXPECT_EQ(ensure_foreign_extension("Data", kForeignExcel), "Data.xls");
  EXPECT_EQ(ensure_foreign_extension("Data.WKS", kForeignLotus), "Data.WKS");
  EXPECT_EQ(ensure_foreign_extension("Data", kForeignText), "Data");
}

TEST(ForeignOptions, CellReferences) {
  for (const char* good : {"B2", "IV16384", "AB-7", "a1"}) EXPECT_TRUE(is_cell_reference(good)) << good;
  for (const char* bad : {"B", "12", "ABCDE1", "B1234567", "B2C"}) EXPECT_FALSE(is_cell_reference(bad)) << bad;
}

TEST(ForeignOptions, KeywordsAndTheirErrors) {
  struct Case {
    std::vector<std::string> words;
    int targetType;
    int error;
  };
  const Case cases[] = {
      {{"NAMES", "NONAMES"}, kTargetGroup, kErrNamesDisagree},
      {{"NONAMES", "LABEL=2"}, kTargetGroup, kErrNamesDisagree},
      {{"NAMES"}, kTargetMatrix, kErrMatrixNames},
      {{"LABEL=1"}, kTargetPoolList, kErrMatrixNames},
      {{"SKIPROW=-2"}, kTargetGroup, kErrSkipNegative},
      {{"LABEL=-2", "LABEL=2"}, kTargetGroup, 0},
  };
  for (const Case& c : cases) {
    ClearError();
    ForeignFileOptions o;
    o.optionWords = c.words;
    o.targetType = c.targetType;
    o.ApplyKeywords();
    EXPECT_EQ(ErrorCode(), c.error) << c.words[0];
  }
  ClearError();
  ForeignFileOptions o;
  o.write = true;
  o.optionWords = {"d=c", "d=t", "mult", "na=.", "dates=last", "comment=#", "skiprow=2", "label=3", "report"};
  o.ApplyKeywords();
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(o.text.comma && o.text.tab && !o.text.space);
  EXPECT_EQ(o.text.naCode, ".");
  EXPECT_EQ(o.dateConvention, 2);
  EXPECT_EQ(o.nameLines, 3);
  o.namesInFile = true;
  o.targetType = kTargetGroup;
  EXPECT_EQ(o.ToOptionString(), "t=txt,mult,na=.,d=t,d=c,dates=last,names,label=3,report");
  ForeignFileOptions sheet;
  sheet.kind = kForeignWorkbook;
  sheet.spreadsheet = true;
  sheet.optionWords = {"C5", "S=Notes", "t"};
  sheet.ApplyKeywords();
  EXPECT_EQ(sheet.ToOptionString(), "t=xls,c5,s=Notes,t");
}

}  // namespace
