// The file-option language: splitting, validation messages, synonyms and the normalized text.
#include <gtest/gtest.h>

#include "libs/common/errors/db_exception.h"
#include "libs/common/messages/error_message.h"
#include "libs/tabrixio/text/file_options.h"

namespace tabrix::io {
namespace {

// Parses as for writing unless told otherwise, which matters for the default delimiter. L receives
// the settings, and the result is the normalized option text.
std::string parse(const std::string& text, text_layout& L, const std::string& file = "data.txt", bool reading = false) {
  option_context ctx;
  ctx.file_name = file;
  ctx.reading = reading;
  return parse_file_options(L, text, ctx);
}

// The error message a parse raises, or "" when it succeeds.
std::string failure(const std::string& text, const std::string& file = "data.txt") {
  try {
    text_layout L;
    parse(text, L, file);
  } catch (const common::db_exception& e) {
    return std::to_string(e.code()) + " " + tabrix::common::error_message(e).str();
  }
  return "";
}

TEST(FileOptions, SplitKeepsValuesAsWritten) {
  option_map m;
  // Option names are stored in lower case, so Names is found as names. Values keep their
  // parentheses, inner quotes and doubled quotes; only the outer quotes around it''s go. Unpacking
  // a list is left to split_name_list.
  split_file_options(m, "Names=(a, b, \"c d\") na=\"\" NA=x, quotes='it''s', delim=;");
  EXPECT_EQ(m["names"], "(a, b, \"c d\")");
  EXPECT_EQ(m["na"], "x");  // a quoted empty value does not replace an earlier one
  EXPECT_EQ(m["quotes"], "it''s");
  EXPECT_EQ(m["delim"], ";");
  EXPECT_EQ(split_name_list("(a, b, \"c d\")", false), (std::vector<std::string>{"a", "b", "c d"}));
}

TEST(FileOptions, RejectedTexts) {
  // The code tells the kind of failure: 1921 for broken syntax, 1923 for an unknown option, 1924
  // for a value that is unreadable or out of range, 1925 for settings that do not go together.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"delim=comma,, skip=1", "1921 syntax error: unexpected character ',' in file option settings"},
      {"na=\"abc", "1921 syntax error: matching end quote not found while processing file option 'na='"},
      {"names=(a, b", "1921 syntax error: matching end paren not found while processing file option 'names='"},
      {"skip=", "1921 syntax error: no option value found for file option 'skip='"},
      {"colour=red", "1923 unrecognized file option 'colour=red'"},
      {"tabwidth=0", "1924 unrecognized or illegal file option value 'tabwidth=0'"},
      {"tabwidth=100", "1924 unrecognized or illegal file option value 'tabwidth=100'"},
      {"badfield=maybe", "1924 unrecognized or illegal file option value 'badfield=maybe'"},
      {"reclines=0", "1924 unrecognized or illegal file option value 'reclines=0'"},
      {"skip=x", "1924 unrecognized or illegal file option value 'skip=x'"},
      {"rectype=fixed", "1925 illegal file option settings: record length must be specified for files with fixed length records"},
      {"datefmt=\"YYYY-MM-DD,Gx\"", "1921 syntax error: 'Gx' is not a valid date format"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.message) << c.text;
  // One trailing comma is accepted, two in a row are not; 1 and 99 are the outermost tab widths
  // allowed.
  EXPECT_EQ(failure("delim=comma,"), "");
  EXPECT_EQ(failure("tabwidth=1"), "");
  EXPECT_EQ(failure("tabwidth=99"), "");
}

TEST(FileOptions, DelimiterWordsAndLetters) {
  // A delimiting tab leaves the white set with d=tab and ct but stays there with s. mult adds the
  // delimiter to white, so a comma gives blank, tab and comma; dblspace is a single blank plus the
  // double_delimiters flag.
  struct Case {
    const char* text;
    const char* delimiters;
    const char* white;
    bool doubled;
  } cases[] = {
      {"delim=comma", ",", " \t", false},  {"Delim=Comma", ",", " \t", false}, {"d=tab", "\t", " ", false},
      {"delim=;", ";", " \t", false},      {"delim=ct", ",\t", " ", false},    {"delim=s", " \t", "\t", false},
      {"delim=dblspace", " ", " ", true},  {"delim=comma, mult", ",", " \t,", false},
  };
  for (const Case& c : cases) {
    text_layout L;
    parse(c.text, L);
    EXPECT_EQ(L.delimiters, c.delimiters) << c.text;
    EXPECT_EQ(L.white, c.white) << c.text;
    EXPECT_EQ(L.double_delimiters, c.doubled) << c.text;
  }
}

TEST(FileOptions, DefaultsAndNormalizedText) {
  text_layout L;
  // The .csv name supplies delim=comma, bare options get their value spelled out, and mult=on is
  // shortened to mult. The text repeats scan=2 as given although the layout holds 5, and
  // emptylines=keep is stored as false.
  EXPECT_EQ(parse("emptylines, eolpad, mult=on, scan=2", L, "x.csv"),
            "ftype=ascii, rectype=crlf, emptylines=keep, eolpad=on, fieldtype=delimited, delim=comma, mult, scan=2");
  EXPECT_FALSE(L.emptylines);
  EXPECT_EQ(L.scan, 5);
  EXPECT_EQ(L.na_text, "NA");
  EXPECT_EQ(L.badfield, 1);
  text_layout all;
  parse("scan=all, firstobs=3, lastobs=9", all);
  EXPECT_EQ(all.scan, 4000000);
  // Observations count from 1 in the text and from 0 in the layout, so 3 becomes 2 and 9 becomes
  // 8.
  EXPECT_EQ(all.firstobs, 2);
  EXPECT_EQ(all.lastobs, 8);
  // Writing without delim uses tabs.
  text_layout w;
  EXPECT_NE(parse("", w).find("delim=tab"), std::string::npos);
}

TEST(FileOptions, LineCountsAboveSixteenBitsAreKept) {
  text_layout L;
  // 65537 is 65536 + 1, so a sixteen-bit field would keep just 1.
  parse("reclines=65537", L);
  EXPECT_EQ(L.reclines, 65537u);
}

// fpoint=comma says the numbers carry a decimal comma; a comma then cannot delimit, so a .csv
// name no longer implies comma-separated fields. The float families keep their old meaning of
// nothing for a text file.
TEST(FileOptions, DecimalCommaPoint) {
  // Option names and values match in any case. Only the last row sets a decimal comma without
  // delim, and there the .csv name must not bring in the comma.
  struct Case {
    const char* text;
    const char* file;
    bool decimal_comma;
    const char* delimiters;
  } cases[] = {
      {"fpoint=comma, delim=;", "x.csv", true, ";"},
      {"FPOINT=Comma, delim=;", "x.txt", true, ";"},
      {"delim=;", "x.csv", false, ";"},
      {"", "x.csv", false, ","},
      {"fpoint=ieee", "x.csv", false, ","},
      {"fpoint=comma", "x.csv", true, "\t"},  // a write without delim: tabs
  };
  for (const Case& c : cases) {
    text_layout L;
    parse(c.text, L, c.file);
    EXPECT_EQ(L.decimal_comma, c.decimal_comma) << c.text;
    EXPECT_EQ(L.delimiters, c.delimiters) << c.text;
  }
}

}  // namespace
}  // namespace tabrix::io
