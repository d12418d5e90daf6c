// Parsing of dataset descriptions: option words, source, table and @-keywords.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_options.h"

namespace {

// Parse runs the two stages a command runs: Fill checks the words against the option table, then
// DatasetSpec reads the description. TearDown clears the error state, which is shared and would
// otherwise reach the next test.
class DatasetSpecTest : public ::testing::Test {
protected:
  void TearDown() override { ClearError(); }
  DatasetSpec Parse(const char* text, std::vector<std::string> words, DatasetUse use = DatasetUse::kRead) {
    CommandOptions options;
    EXPECT_TRUE(options.Fill(words, kDatasetOptions, "IMPORT")) << ErrorMessage().str();
    DatasetSpec spec;
    // The result is not looked at here; tests that expect a failure read it from the error state.
    spec.Parse(vstring(text), options, false, use);
    return spec;
  }
};

TEST_F(DatasetSpecTest, KeywordListsAndTables) {
  // Names come out in upper case with a blank after each, quoted in the keep list but bare in the
  // drop list. Without @keep the list is "*". A word before the keywords names the table for a
  // workbook and is dropped for a .dta file, and a workbook without one gets "<data table>". The
  // unknown @foo is taken as one more name to keep, not as an error.
  struct Case {
    const char* text;
    std::vector<std::string> options;
    const char* table;
    const char* keep;
    const char* drop;
    const char* sample;
  } cases[] = {
      {"/d/x.dta @keep a b", {"type=stata"}, "", "\"A\" \"B\" ", "", "@all"},
      {"/d/x.dta", {"type=stata"}, "", "*", "", "@all"},
      {"/d/x.xlsx Sheet2 @drop c", {"type=excelxml"}, "Sheet2", "*", "C ", "@all"},
      {"/d/x.xlsx @keep a", {"type=excelxml"}, "<data table>", "\"A\" ", "", "@all"},
      {"/d/x.dta junk @drop c", {"type=stata"}, "", "*", "C ", "@all"},
      {"/d/x.dta @keep a @foo b", {"type=stata"}, "", "\"A\" \"@FOO\" \"B\" ", "", "@all"},
      {"/d/x.csv \"colhead=2, delim=comma\" @smpl 1 10", {}, "colhead=2, delim=comma", "*", "", "1 10 "},
  };
  for (const Case& c : cases) {
    const DatasetSpec s = Parse(c.text, c.options);
    EXPECT_EQ(ErrorCode(), 0) << c.text;
    EXPECT_EQ(s.table.str(), c.table) << c.text;
    EXPECT_EQ(s.keepList.str(), c.keep) << c.text;
    EXPECT_EQ(s.dropList.str(), c.drop) << c.text;
    EXPECT_EQ(s.sample.str(), c.sample) << c.text;
    // Cleared per case, so one failure does not spoil the cases after it.
    ClearError();
  }
}

TEST_F(DatasetSpecTest, KeywordErrors) {
  // A @selectif with no expression does not count, so the second case has a single condition and
  // passes, while two real expressions are refused. In the third case the quoted source is empty,
  // so "a" stands where a keyword is expected.
  struct Case {
    const char* text;
    int code;
    const char* detail;
  } cases[] = {
      {"/d/x.dta @selectif x>1 @selectif y>2", 14, ": expression contains multiple @SELECTIF statements"},
      {"/d/x.dta @selectif @selectif y>2", 0, ""},
      {"\"\" a @keep b", 14, ": 'a' is not a valid @-keyword"},  // no source, so no table words
  };
  for (const Case& c : cases) {
    // The case without a source passes an empty option word, which Fill accepts.
    Parse(c.text, {c.text[0] == '"' ? "" : "type=stata"});
    EXPECT_EQ(ErrorCode(), c.code) << c.text;
    EXPECT_EQ(CurrentErrorState().detail.str(), c.detail) << c.text;
    ClearError();
  }
}

TEST_F(DatasetSpecTest, OptionWords) {
  DatasetSpec s = Parse("/d/x.dta", {"mode=update_hold", "mode=create", "maptype=c", "tr", "timeout=60",
                                     "cellfmt=preserve", "strlen=80", "nomapval", "noid", "wf=\"my wf\""});
  EXPECT_EQ(ErrorCode(), 0);
  // The later mode=create does not undo mode=update_hold: update and hold stay set and overwrite
  // stays 0.
  EXPECT_EQ(s.update, 1);
  EXPECT_EQ(s.hold, 1);
  EXPECT_EQ(s.overwrite, 0);
  EXPECT_EQ(s.mapType, 1);
  // A bare tr means 24 characters, while tr=0 further down does not mean none but ends at 300.
  EXPECT_EQ(s.nameLength, 24);
  // The single timeout word fills both timeouts.
  EXPECT_EQ(s.firstTimeout, 60);
  EXPECT_EQ(s.secondTimeout, 60);
  EXPECT_EQ(s.cellFormats, 1);
  EXPECT_EQ(s.stringLength, 80);
  EXPECT_EQ(s.mapValues, 0);
  EXPECT_EQ(s.id, 0);
  // The workfile name keeps the quotes it was typed with.
  EXPECT_EQ(s.workfile.str(), "\"my wf\"");
  // Out-of-range numbers leave the defaults.
  s = Parse("/d/x.dta", {"tr=300"});
  EXPECT_EQ(s.nameLength, 300);
  s = Parse("/d/x.dta", {"tr=0"});
  EXPECT_EQ(s.nameLength, 300);
}

TEST_F(DatasetSpecTest, EveryWordOfTheTableFills) {
  CommandOptions options;
  // Fill checks each word on its own, so contradicting pairs such as mapval and nomapval pass
  // together here. Capitals in TR, maptype=B and cellfmt=TB are accepted as well.
  EXPECT_TRUE(options.Fill({"type=stata", "TR", "tr=24", "mode=update_release", "server=h", "u=ann", "password=pw",
                            "timeout=5", "wf=a", "page=b", "maptype=B", "indexes=x", "cellfmt=TB", "strlen=10",
                            "float32=raw", "mapval", "nomapval", "noid", "update", "attr", "attrc", "legacy",
                            "nonames"},
                           kDatasetOptions, "IMPORT"))
      << ErrorMessage().str();
}

// A misspelt word or value must not silently fall back to the default (a misspelt mode=update
// would overwrite the target).
TEST_F(DatasetSpecTest, WordsAndValuesOutsideTheTableAreRefused) {
  // Two codes are told apart: a word the table does not know, and a known word with a bad value,
  // which the message then quotes. noid=1 is in the first group because a flag takes no value, and
  // servers=h shows that a near miss of server is not matched.
  struct Case {
    const char* word;
    int code;
    const char* message;
  } cases[] = {
      {"bogus", kErrUnknownOption, "bogus is an unrecognized option for IMPORT."},
      {"servers=h", kErrUnknownOption, "servers=h is an unrecognized option for IMPORT."},
      {"noid=1", kErrUnknownOption, "noid=1 is an unrecognized option for IMPORT."},
      {"mode=updat", kErrInvalidOption, "'mode=updat' is an invalid option for IMPORT."},
      {"maptype=x", kErrInvalidOption, "'maptype=x' is an invalid option for IMPORT."},
      {"cellfmt=keep", kErrInvalidOption, "'cellfmt=keep' is an invalid option for IMPORT."},
      {"strlen=long", kErrInvalidOption, "'strlen=long' is an invalid option for IMPORT."},
      {"float32=half", kErrInvalidOption, "'float32=half' is an invalid option for IMPORT."},
  };
  for (const Case& c : cases) {
    CommandOptions options;
    EXPECT_FALSE(options.Fill({c.word}, kDatasetOptions, "IMPORT")) << c.word;
    EXPECT_EQ(ErrorCode(), c.code) << c.word;
    EXPECT_EQ(ErrorMessage().str(), c.message);
    ClearError();
  }
}

// The type keywords are the dataset library's, so the description checks them; a write also
// takes "csv" for comma-separated text.
TEST_F(DatasetSpecTest, TypeKeywords) {
  // Fill lets any type value through, so even the refused cases pass the check inside the
  // fixture's Parse, and the error comes from the description. The same type=csv is good for a
  // write and refused for a read. The message repeats the option as typed, blanks and quotes
  // included.
  struct Case {
    const char* word;
    DatasetUse use;
    int type;
    const char* message;
  } cases[] = {
      {"type=TEXT", DatasetUse::kRead, kDsFormatText, ""},
      {"t=excelxml", DatasetUse::kWrite, kDsFormatXlsx, ""},
      {"type=csv", DatasetUse::kWrite, kDsFormatText, ""},
      {"type=csv", DatasetUse::kRead, kDsTypeUnknown, "'type=csv' is an invalid option for IMPORT."},
      {"T = \"nosuchtype\"", DatasetUse::kRead, kDsTypeUnknown,
       "'T = \"nosuchtype\"' is an invalid option for IMPORT."},
  };
  for (const Case& c : cases) {
    const DatasetSpec s = Parse("/d/x.dta", {c.word}, c.use);
    EXPECT_EQ(ErrorMessage().str(), c.message) << c.word;
    // A refused type is judged by its message alone.
    if (!*c.message) {
      EXPECT_EQ(s.type, c.type) << c.word;
    }
    ClearError();
  }
  // A type the caller settles wins, once the option is checked.
  CommandOptions options;
  ASSERT_TRUE(options.Fill({"type=stata"}, kDatasetOptions, "IMPORT"));
  DatasetSpec s;
  // The last argument is the type settled by the caller: ODBC replaces the stata of the option.
  // The empty description still gets the default table name.
  ASSERT_TRUE(s.Parse(vstring(""), options, false, DatasetUse::kRead, kDsFormatOdbc));
  EXPECT_EQ(s.type, kDsFormatOdbc);
  EXPECT_EQ(s.table.str(), "<data table>");
}

TEST_F(DatasetSpecTest, TypesFromKeywordsAndNames) {
  EXPECT_EQ(file_type_from_keyword(vstring("DOS")), kDsTypeQuilbran);
  EXPECT_EQ(file_type_from_keyword(vstring("quilbran")), kDsTypeQuilbran);
  EXPECT_EQ(file_type_from_keyword(vstring("txt")), kDsFormatText);
  EXPECT_EQ(file_type_from_keyword(vstring("excelxml")), kDsFormatXlsx);
  EXPECT_EQ(file_type_from_keyword(vstring("nosuch")), kDsTypeUnknown);
  // The flag matters because an unknown extension also answers text: a.csv and a.zzq give the same
  // type, and recognised alone tells them apart. The last call has to set it back to false after
  // a.csv made it true.
  bool recognised = false;
  EXPECT_EQ(file_type_from_name(vstring("A.WF"), vstring(), &recognised), kDsTypeQuilbran);
  EXPECT_EQ(file_type_from_name(vstring("a.wf2"), vstring(), &recognised), kDsTypeKeyedWorkfile);
  EXPECT_EQ(file_type_from_name(vstring("a.csv"), vstring(), &recognised), kDsFormatText);
  EXPECT_TRUE(recognised);
  EXPECT_EQ(file_type_from_name(vstring("a.zzq"), vstring(), &recognised), kDsFormatText);
  EXPECT_FALSE(recognised);
  EXPECT_EQ(file_type_description(kDsTypeWorkfile).str(), "Tabrix Workfile");
  EXPECT_EQ(file_type_description(kDsFormatText).str(), "Text file");
  // A number that belongs to no type gets a description too, not an error.
  EXPECT_EQ(file_type_description(7).str(), "Unknown file");
  EXPECT_TRUE(file_type_is_importable(kDsFormatText));
  EXPECT_TRUE(file_type_is_importable(kDsTypeKeyedWorkfile));
  EXPECT_FALSE(file_type_is_importable(kDsTypeProgram));
  EXPECT_TRUE(file_type_takes_range(kDsFormatXlsx));
  EXPECT_FALSE(file_type_holds_tables(kDsFormatText));
  // With no type option the type comes from the file name, so .csv gives the keyword text.
  DatasetSpec s = Parse("/d/x.csv", {});
  EXPECT_EQ(s.TypeKeyword().str(), "text");
}

TEST_F(DatasetSpecTest, Lookups) {
  // The list is read as pairs of old and new name. Case and quotes are ignored in the match, and a
  // name without a pair comes back in upper case.
  EXPECT_EQ(map_name_lookup(vstring("inc"), vstring("INC INCOME SEX GENDER")).str(), "INCOME");
  EXPECT_EQ(map_name_lookup(vstring("age"), vstring("INC INCOME SEX GENDER")).str(), "AGE");
  EXPECT_EQ(map_name_lookup(vstring("sex"), vstring("\"SEX\" GENDER")).str(), "GENDER");
  // others counts the identifiers besides @date. The bracketed part belongs to @date in spite of
  // its blank, so just country is counted.
  int others = 0;
  EXPECT_TRUE(id_list_has_date(vstring("country @date(year, month)"), &others));
  EXPECT_EQ(others, 1);
  EXPECT_FALSE(id_list_has_date(vstring("a b"), &others));
  EXPECT_EQ(others, 2);
  // The <" and "> wrapping is removed, and so is a leading "syntax error,", which leaves the blank
  // that followed it.
  EXPECT_EQ(select_message_clean(vstring("<\"syntax error, unexpected x\">")).str(), " unexpected x");
  EXPECT_EQ(select_message_clean(vstring("<\"bad symbol\">")).str(), "bad symbol");
  EXPECT_EQ(at_keyword_code(vstring("@selectif")), kAtSelectIf);
  // @date belongs inside an identifier list and is no keyword of its own here.
  EXPECT_EQ(at_keyword_code(vstring("@date")), kAtNone);
  DatasetSpec s = Parse("/d/x.dta @keep a->b \"c d\" @id k", {"type=stata"});
  // The @id name comes before the kept ones, and a->b contributes its source name A.
  EXPECT_EQ(s.SourceNames(true).str(), "K A \"C D\"");
  EXPECT_EQ(s.RenameTarget(vstring("a")).str(), "B");
  // A column without a rename gives an empty target, not its own name, so a caller has to test for
  // that.
  EXPECT_EQ(s.RenameTarget(vstring("c d")).str(), "");
}

TEST_F(DatasetSpecTest, CheckName) {
  // The source is empty here. export_table_range makes the same two calls in this order, before it
  // opens anything.
  DatasetSpec s = Parse("", {"type=text"});
  s.CheckName();
  EXPECT_EQ(ErrorCode(), 46);
  EXPECT_EQ(CurrentErrorState().detail.str(), "with illegal name ''");
}

}  // namespace
