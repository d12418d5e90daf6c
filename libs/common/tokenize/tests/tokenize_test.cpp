/*
 * Tests the tokenizer, word scanner, text reader, text builder and field lists on short literal
 * texts. Refused reads are checked by error code through code_of(), and a line written by the
 * joiner is read back by the splitter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/common/errors/db_exception.h"
#include "libs/common/tokenize/field_list.h"
#include "libs/common/tokenize/sep_tokenizer.h"
#include "libs/common/tokenize/text_builder.h"
#include "libs/common/tokenize/text_reader.h"
#include "libs/common/tokenize/word_scanner.h"

namespace tabrix::common {
namespace {

// Loops on exhausted() rather than on an empty part, since an empty part can be a valid result.
std::vector<std::string> all_parts(const char* text, const char* sep) {
  sep_tokenizer t(work_string(text), work_string(sep), 0);
  std::vector<std::string> out;
  while (!t.exhausted()) out.push_back(t.next().str());
  return out;
}

// Returns 0 when nothing is thrown, so a call that wrongly succeeds fails the comparison with 904.
// Other exception types pass through.
int code_of(auto&& f) {
  try {
    f();
  } catch (const db_exception& e) {
    return e.code();
  }
  return 0;
}

TEST(SepTokenizer, SplitsOutsideQuotes) {
  struct Case {
    const char* text;
    const char* sep;
    std::vector<std::string> parts;
  } cases[] = {
      {"a;b;", ";", {"a", "b", ""}},
      {"\"x;y\";z", ";", {"\"x;y\"", "z"}},
      {"a, b, c", ", ", {"a", "b", "c"}},
      {"abc", ";", {"abc"}},
      {"", ";", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(all_parts(c.text, c.sep), c.parts) << c.text;
}

TEST(SepTokenizer, ThrowsTextIncompleteWhenExhausted) {
  sep_tokenizer empty(work_string(""), work_string(";"), 0);
  EXPECT_EQ(code_of([&] { empty.next(); }), 904);
  sep_tokenizer t(work_string("a;b;"), work_string(";"), 0);
  // skip() stops at the end without throwing, although only three parts exist.
  t.skip(10);
  EXPECT_TRUE(t.exhausted());
  EXPECT_EQ(code_of([&] { t.next(); }), 904);
}

TEST(WordScanner, ScansOperatorsQuotesAndBrackets) {
  // The text is 28 characters long, with "a" at offset 2, the quoted text at 10 to 14 and the
  // brackets at 16 to 20.
  word_scanner s(work_string("  a<=b, c \"q r\" [x y] >< (z)"));
  std::vector<std::string> words;
  while (!s.at_end()) words.push_back(s.next().str());
  EXPECT_EQ(words, (std::vector<std::string>{"a", "<=", "b", ",", "c", "\"q r\"", "[x y]", "><", "(", "z", ")"}));
  EXPECT_EQ(code_of([&] { s.next(); }), 904);
  EXPECT_EQ(s.rewind(), 2);
  // match() compares characters, not words: it takes "a<" out of "a<=b" and leaves the scanner at
  // the equals sign.
  EXPECT_TRUE(s.match("a<"));
  EXPECT_FALSE(s.match("x"));
  // A failed search returns the text length, here 28.
  EXPECT_EQ(s.find_unquoted_any("q", 1, 0), 28);  // only inside quotes: none
  // The x at 17 is found because brackets, unlike quotes, do not hide characters.
  EXPECT_EQ(s.find_unquoted_any("xq", 2, 0), 17);
}

TEST(TextReader, ReadsAndRefusesPastTheEnd) {
  text_reader r(work_string("HDRab"), 0);
  EXPECT_TRUE(r.match("HDR"));
  EXPECT_EQ(r.read(2).str(), "ab");
  EXPECT_EQ(code_of([&] { r.read(1); }), 904);
  EXPECT_EQ(code_of([&] { r.skip(1); }), 904);
}

TEST(TextBuilder, GrowsSplitsLinesAndQuotesPairs) {
  // Seven characters do not fit into four, so the capacity doubles to eight.
  text_builder b(4);
  b.append("ab\r\ncd\n", 7);
  EXPECT_GE(b.capacity(), 7);
  EXPECT_FALSE(b.line_seen());  // ends with a bare LF
  ASSERT_TRUE(b.has_line());
  EXPECT_EQ(b.next_line().str(), "ab");
  EXPECT_EQ(b.next_line().str(), "cd");
  EXPECT_FALSE(b.has_line());
  b.append_line(work_string("x"));
  // append_line() ends with CR LF, which sets the flag the bare LF left unset.
  EXPECT_TRUE(b.line_seen());
  b.reset();
  b.add_pair("n", "1,2", ",");
  // An empty value drops the equals sign too, so only the name is written.
  b.add_pair("m", "", ",");
  EXPECT_EQ(b.take().str(), "n=\"1,2\",m");
  EXPECT_EQ(b.used(), 0);
}

TEST(FieldList, SplitsBracketedNamesAndQuotedValues) {
  // The first separator stands inside quotes and does not split; the doubled quotes come back as
  // single ones.
  string_fieldexpr_splitter s(work_string("[a b]=\"x, \"\"y\"\"\", c\r\nd=1"), work_string(", "), 0);
  work_string value;
  EXPECT_EQ(s.next_pair(value).str(), "a b");
  EXPECT_EQ(value.str(), "x, \"y\"");
  EXPECT_EQ(s.next_pair(value).str(), "c");
  EXPECT_EQ(value.str(), "");
  EXPECT_FALSE(s.has_more());
  ASSERT_TRUE(s.next_line());
  EXPECT_EQ(s.next_pair(value).str(), "d");
  EXPECT_EQ(value.str(), "1");
  EXPECT_FALSE(s.next_line());
}

TEST(FieldList, LineEndInsideQuotesStaysInTheLine) {
  string_fieldexpr_splitter s(work_string("a=\"1\r\n2\",b=3\nc=4"), work_string(","), 0);
  work_string value;
  EXPECT_EQ(s.next_pair(value).str(), "a");
  EXPECT_EQ(value.str(), "1\r\n2");
  EXPECT_EQ(s.next_pair(value).str(), "b");
  // rewind() returns to the start of the current line, not of the whole text.
  s.rewind();
  EXPECT_EQ(s.next_pair(value).str(), "a");
}

TEST(FieldList, EmptyPairIsASyntaxError) {
  // The two adjacent commas enclose an empty part, which gives 900, while reading past the end
  // gives 904.
  string_fieldexpr_splitter s(work_string("a=1,,b"), work_string(","), 0);
  work_string value;
  s.next_pair(value);
  try {
    s.next_pair(value);
    FAIL();
  } catch (const db_exception& e) {
    EXPECT_EQ(e.code(), 900);  // "syntax error: %"
    EXPECT_EQ(e.argument(), "field list incomplete");
  }
}

TEST(FieldList, JoinerBracketsNamesAndQuotesValues) {
  string_fieldexpr_joiner j(work_string(","), work_string("="), true);
  j.add_pair(work_string("a b"), work_string("x,y"));
  j.add_pair(work_string("c"), work_string("1"));
  EXPECT_EQ(j.count(), 2);
  const work_string text = j.text();
  EXPECT_EQ(text.str(), "[a b]=\"x,y\", c=1");
  // What the joiner writes the splitter reads back.
  string_fieldexpr_splitter s(text, work_string(","), 0);
  work_string value;
  EXPECT_EQ(s.next_pair(value).str(), "a b");
  EXPECT_EQ(value.str(), "x,y");
  string_fieldexpr_joiner values_only(work_string(";"), work_string("="), false);
  // The value holds the separator, so it is quoted and its inner quote doubled.
  values_only.add_pair(work_string("n"), work_string("q\"v;w"));
  EXPECT_EQ(values_only.text().str(), "\"q\"\"v;w\"");
}

}  // namespace
}  // namespace tabrix::common
