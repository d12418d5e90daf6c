// The option words of READ and WRITE, their inverse, and the file kind a name and the words give.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/readwrite/foreign_file_options.h"

namespace {

// A word that does not fill fails the calling test but does not stop it; the options come back as
// far as they were filled.
CommandOptions words_of(const std::vector<std::string>& words) {
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, kForeignFileOptions, "READ")) << ErrorMessage().str();
  return options;
}

TEST(ForeignOptions, KindFromWordsAndNames) {
  struct Case {
    std::vector<std::string> words;
    int kind;
    bool byObs;
  };
  // TYPE decides; else the first letter of the table's order that is written.
  const Case cases[] = {
      {{}, kForeignText, true},          {{"S"}, kForeignText, false},         {{"x"}, kForeignLotus, false},
      {{"T=WK3"}, kForeignLotus3, true}, {{"W", "t=xls"}, kForeignExcel, true}, {{"E", "w"}, kForeignLotus, true},
      {{"NAMES", "F"}, kForeignExcel, false}, {{"type=csv", "y"}, kForeignText, true},
      {{"s=Notes", "e"}, kForeignExcel, true},
  };
  for (const Case& c : cases) {
    // Set again for each case, so that a false left by a by-series case cannot pass into the next
    // one. {"E", "w"} gives Lotus although E is written first, and "s=Notes" is a sheet name, not
    // the by-series word S.
    bool byObs = true;
    EXPECT_EQ(foreign_kind_from_options(words_of(c.words), byObs), c.kind);
    EXPECT_EQ(byObs, c.byObs);
  }
  // The kind comes from the extension alone, in either case, and the file need not exist.
  EXPECT_EQ(foreign_kind_from_name("a/Data.WK3"), kForeignLotus3);
  EXPECT_EQ(foreign_kind_from_name("data.wks"), kForeignLotus);
  EXPECT_EQ(foreign_kind_from_name("/nonexistent/data.xls"), kForeignExcel);
  EXPECT_EQ(foreign_kind_from_name("data.csv"), kForeignText);
  // Names keep their case; an added extension is lower case.
  EXPECT_EQ(ensure_foreign_extension("Data", kForeignExcel), "Data.xls");
  // An extension already there is not added twice, and the text kind adds none.
  EXPECT_EQ(ensure_foreign_extension("Data.WKS", kForeignLotus), "Data.WKS");
  EXPECT_EQ(ensure_foreign_extension("Data", kForeignText), "Data");
}

// This is a test of shape with its own limits, not ParseCell's: "AB-7" passes here while ParseCell
// stops at the minus sign, and "B1234567" fails here while ParseCell takes seven digits.
TEST(ForeignOptions, CellReferences) {
  for (const char* good : {"B2", "IV16384", "AB-7", "a1"}) EXPECT_TRUE(is_cell_reference(good)) << good;
  for (const char* bad : {"B", "12", "ABCDE1", "B1234567", "B2C"}) EXPECT_FALSE(is_cell_reference(bad)) << bad;
}

// Every word of the table fills; a word or a value outside it is refused, named, where it used
// to be passed over (a kind word T=ODBC, a delimiter D=X, a date convention DATES=MID).
TEST(ForeignOptions, TheTableTakesItsWordsAndRefusesOthers) {
  // Opposed words such as mult and nomult, or names and nonames, may stand together here because
  // Fill judges each word by the table; conflicts between words come up later, in ApplyKeywords.
  ClearError();
  CommandOptions all;
  EXPECT_TRUE(all.Fill({"type=wk1", "o", "c", "S", "r", "w", "x", "y", "z", "e", "f", "t", "report", "noreport",
                        "debug", "breakrowwrite", "nobreakrowwrite", "mult", "nomult", "rect", "norect", "id",
                        "dates", "noid", "nodates", "bycross", "byper", "per", "negparen", "allowcomma",
                        "singlequote", "dropstrings", "names", "nonames", "label=2", "dates=first", "id=LAST",
                        "na=.", "comment=#", "currency=$", "custom=;", "skipcol=1", "skiprow=2", "cell=B2",
                        "s=Sheet1", "d=t", "IV16384"},
                       kForeignFileOptions, "READ"))
      << ErrorMessage().str();
  // Two refusals are told apart: a known key with a bad value (dates=mid) is an invalid option,
  // while a form the table does not have (names=2) is an unknown one. The message repeats the word
  // in the case it was typed.
  struct Case {
    const char* word;
    int code;
    const char* message;
  } cases[] = {
      {"bogus", kErrUnknownOption, "bogus is an unrecognized option for WRITE."},
      {"T=ODBC", kErrInvalidOption, "'T=ODBC' is an invalid option for WRITE."},
      {"d=x", kErrInvalidOption, "'d=x' is an invalid option for WRITE."},
      {"dates=mid", kErrInvalidOption, "'dates=mid' is an invalid option for WRITE."},
      {"skiprow=two", kErrInvalidOption, "'skiprow=two' is an invalid option for WRITE."},
      {"names=2", kErrUnknownOption, "names=2 is an unrecognized option for WRITE."},
      {"ABCDE1", kErrUnknownOption, "ABCDE1 is an unrecognized option for WRITE."},
  };
  for (const Case& c : cases) {
    CommandOptions options;
    EXPECT_FALSE(options.Fill({c.word}, kForeignFileOptions, "WRITE")) << c.word;
    EXPECT_EQ(ErrorCode(), c.code) << c.word;
    EXPECT_EQ(ErrorMessage().str(), c.message);
    // The next case must start without this case's error, or its own code could not be told from
    // the old one.
    ClearError();
  }
}

TEST(ForeignOptions, KeywordsAndTheirErrors) {
  struct Case {
    std::vector<std::string> words;
    int targetType;
    int error;
  };
  // The names conflict is found in either order of the words. A later LABEL= replaces an earlier
  // one, so the -2 in the ninth case does no harm. "cell=notacell" gets through Fill and is
  // refused only by ApplyKeywords.
  const Case cases[] = {
      {{"NAMES", "NONAMES"}, kTargetGroup, kErrNamesDisagree},
      {{"NONAMES", "NAMES"}, kTargetGroup, kErrNamesDisagree},
      {{"NONAMES", "LABEL=2"}, kTargetGroup, kErrNamesDisagree},
      {{"LABEL=2", "NAMES"}, kTargetGroup, kErrNamesDisagree},
      {{"NAMES"}, kTargetMatrix, kErrMatrixNames},
      {{"LABEL=1"}, kTargetPoolList, kErrMatrixNames},
      {{"NONAMES"}, kTargetMatrix, 0},
      {{"SKIPROW=-2"}, kTargetGroup, kErrSkipNegative},
      {{"LABEL=-2", "LABEL=2"}, kTargetGroup, 0},
      {{"cell=notacell"}, kTargetGroup, kErrInvalidOption},
  };
  for (const Case& c : cases) {
    // Needed on each pass, because most cases leave an error pending on purpose.
    ClearError();
    ForeignFileOptions o;
    o.words = words_of(c.words);
    o.targetType = c.targetType;
    o.ApplyKeywords();
    EXPECT_EQ(ErrorCode(), c.error) << c.words[0];
  }
  ClearError();
  // Delimiters add up, so d=c and d=t set both comma and tab, where a single-valued word would
  // keep one.
  ForeignFileOptions o;
  o.write = true;
  o.words = words_of({"d=c", "d=t", "mult", "na=.", "dates=last", "comment=#", "skiprow=2", "label=3", "report"});
  o.ApplyKeywords();
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(o.text.comma && o.text.tab && !o.text.space);
  EXPECT_EQ(o.text.naCode, ".");
  EXPECT_EQ(o.dateConvention, 2);
  EXPECT_EQ(o.nameLines, 3);
  // Set by hand, as ApplyKeywords alone is not relied on for it here. The string has its own fixed
  // order (d=t comes before d=c although it was given second), and for a write it leaves out
  // comment= and skiprow=.
  o.namesInFile = true;
  o.targetType = kTargetGroup;
  EXPECT_EQ(o.ToOptionString(), "t=txt,mult,na=.,d=t,d=c,dates=last,names,label=3,report");
  // Of the two words of a pair the second of the table wins, in whatever order they were written.
  ForeignFileOptions pair;
  pair.words = words_of({"nomult", "mult", "norect", "rect", "noreport", "report"});
  pair.ApplyKeywords();
  EXPECT_FALSE(pair.text.manyAsOne);
  EXPECT_FALSE(pair.text.rectangular);
  EXPECT_FALSE(pair.report);
  // The last t is the by-series word and the first t= is the kind; the cell comes out in lower
  // case and the sheet name keeps its case.
  ForeignFileOptions sheet;
  sheet.kind = kForeignWorkbook;
  sheet.spreadsheet = true;
  sheet.words = words_of({"C5", "S=Notes", "t"});
  sheet.ApplyKeywords();
  EXPECT_EQ(sheet.ToOptionString(), "t=xls,c5,s=Notes,t");
  // CELL= names the first cell over a bare reference.
  ForeignFileOptions cell;
  cell.spreadsheet = true;
  cell.words = words_of({"C5", "cell=b7"});
  cell.ApplyKeywords();
  // The cell is stored in upper case, whichever case the word had.
  EXPECT_EQ(cell.upperLeft, "B7");
}

}  // namespace
