// Escaping and quoting rules of the text formats and the shared value writer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/errors/error_codes.h"
#include "output/filters/csv_filter.h"
#include "output/filters/html_filter.h"
#include "output/filters/latex_filter.h"
#include "output/filters/markdown_filter.h"
#include "output/filters/rtf_filter.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

TEST(CsvQuote, QuotesCommasQuotesAndLineBreaks) {
  // A lone carriage return forces quotes just as a newline does, while tabs and outer blanks do
  // not.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},          {"3,5", "\"3,5\""},          {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"cr\rhere", "\"cr\rhere\""}, {" tab\there ", " tab\there "},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(csv_quote(in), out) << in;
}

TEST(RtfEscape, EscapesControlCharacters) {
  EXPECT_EQ(rtf_escape("a\\b{c}"), "a\\\\b\\{c\\}");
  // The two UTF-8 bytes are one character, number 233; the "?" is what a reader without Unicode
  // support shows instead.
  EXPECT_EQ(rtf_escape("caf\xc3\xa9"), "caf\\u233?");
  EXPECT_EQ(rtf_escape("\xe2\x82\xac"), "\\u8364?");
}

TEST(HtmlEscape, EntitiesBlanksAndNonAscii) {
  EXPECT_EQ(html_escape("a<b>&c", false, false), "a&lt;b&gt;&amp;c");
  // The second argument turns leading blanks into entities and the third trailing ones; the next
  // two checks show each alone.
  EXPECT_EQ(html_escape("  12.5  ", false, true), "  12.5&nbsp;&nbsp;");
  EXPECT_EQ(html_escape("  12.5  ", true, false), "&nbsp;&nbsp;12.5  ");
  EXPECT_EQ(html_escape("a\tb", false, false), "a&nbsp;&nbsp;&nbsp;&nbsp;b");
  EXPECT_EQ(html_escape("\xc3\xa9", false, false), "&#233;");
  // A lead byte without its continuation byte is invalid UTF-8, and the whole text becomes empty,
  // "bad" included.
  EXPECT_EQ(html_escape("bad\xc3", false, false), "");
}

TEST(LatexEscape, SpecialCharacters) {
  EXPECT_EQ(latex_escape("a_b & c%", false), "a\\_b \\& c\\%");
  EXPECT_EQ(latex_escape("12%", true), "12\\text{\\%}");
  // The blank after the command ends its name, so that following letters could not join it.
  EXPECT_EQ(latex_escape("\\{}", false), "\\textbackslash \\{\\}");
  EXPECT_EQ(TeXInputLine("out"), "\\input{out}\n");
}

TEST(MarkdownCell, PipesAndLineBreaks) {
  EXPECT_EQ(markdown_cell("a|b\\c\r\nd"), "a\\|b\\\\c<br>d");
}

TEST(ValueWriter, DelimitedValues) {
  CSVFilter csv;
  RamSpool spool;
  const double inf = std::numeric_limits<double>::infinity();
  // Covers each value kind plus the awkward numbers: NA, infinity and NaN all come out as NA.
  const OutputValue values[] = {
      {kValueText, "a,b"}, {kValueBool, "", 0}, {kValueBool, "", 7}, {kValueInt, "", -12},
      {kValueNumber, "", 0, 0.1}, {kValueNumber, "", 0, dNA}, {kValueNumber, "", 0, -inf},
      {kValueNumber, "", 0, std::nan("")}, {kValueNumber, "", 0, 1.0 / 3}, {kValueMissing, ""}, {kValueEmpty, ""},
  };
  // The flag suppresses the separator before the first value of a row.
  bool first = true;
  for (const OutputValue& v : values) {
    csv.WriteValue(spool, v, first);
    first = false;
  }
  csv.EndRow(spool);
  // A missing value writes NA but an empty one writes nothing, which is why the line ends in a
  // comma.
  EXPECT_EQ(spool.Contents(), "\"a,b\",FALSE,TRUE,-12,0.1,NA,NA,NA,0.3333333333333333,NA,\r\n");
}

TEST(ValueWriter, LatexSeparatorAndRowEnd) {
  TeXFilter tex;
  RamSpool spool;
  tex.WriteValue(spool, {kValueText, "x_1"}, true);
  tex.WriteValue(spool, {kValueInt, "", 3}, false);
  tex.EndRow(spool);
  EXPECT_EQ(spool.Contents(), "x\\_1&3\\\\\n");
}

TEST(WordProcessorLink, FailsWithError) {
  // Clears any earlier error so that the check below sees the one raised here; the last call keeps
  // it from leaking into later tests.
  ClearError();
  EXPECT_EQ(WordProcessorTransfer("{\\rtf1}"), 0);
  EXPECT_EQ(ErrorCode(), kErrNamedMessage);
  ClearError();
}

}  // namespace
