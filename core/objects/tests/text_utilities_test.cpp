// Text utilities of the string object.
#include "core/base/string_routines.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/test_support.h"
#include "core/objects/vstring_tb.h"

namespace {

using TextUtilities = ErrorClean;

// Collects what next_term finds until it returns false. The cursor carries the position from one
// call to the next, and start and length locate the term in the text; with strip set they leave
// out the surrounding quotes.
std::vector<std::string> all_terms(const std::string& text, bool strip) {
  std::vector<std::string> out;
  size_t cursor = 0, start = 0, length = 0;
  bool quoted = false;
  while (next_term(text, cursor, start, length, strip, quoted)) out.push_back(text.substr(start, length));
  return out;
}

TEST_F(TextUtilities, Terms) {
  // Blanks split terms only outside parentheses. Here *c touches the closing parenthesis and stays
  // in the first term; in the next case the * stands between blanks and becomes a term of its own.
  EXPECT_EQ(all_terms("(a + b)*c d", true), (std::vector<std::string>{"(a + b)*c", "d"}));
  EXPECT_EQ(all_terms("(a + b) * c", true), (std::vector<std::string>{"(a + b)", "*", "c"}));
  EXPECT_EQ(all_terms("  f(x, y) (z)", true), (std::vector<std::string>{"f(x, y)", "(z)"}));
  EXPECT_EQ(all_terms("\"two words\" next", true), (std::vector<std::string>{"two words", "next"}));
  EXPECT_EQ(all_terms("\"two words\" next", false), (std::vector<std::string>{"\"two words\"", "next"}));
  EXPECT_TRUE(all_terms("   ", true).empty());
}

TEST_F(TextUtilities, SortedWordLists) {
  EXPECT_EQ(vstring_tb("a c").InsertSorted("b"), "a b c");
  EXPECT_EQ(vstring_tb("a c").InsertSorted("d"), "a c d");
  EXPECT_EQ(vstring_tb("").InsertSorted("x"), "x");
  EXPECT_EQ(vstring_tb("pear apple fig").SortTerms(""), "apple fig pear");
  EXPECT_EQ(vstring_tb("pear apple fig").SortTerms("desc"), "pear fig apple");
  EXPECT_EQ(vstring_tb("Tom & Jerry").DoubleAmpersands(), "Tom && Jerry");
}

TEST_F(TextUtilities, ValidNames) {
  TestPage page;
  TestEnvironment env;
  env.page = &page;
  struct Case {
    const char* text;
    const char* name;
  };
  // An all-digit text gets NUM in front, while one that merely starts with a digit gets an
  // underscore. Outer blanks go and the two inner blanks of " gdp  growth " become one underscore.
  // The words not and resid cannot be used as they are, so they get the number 01.
  const Case cases[] = {{"2024", "NUM2024"}, {"3x", "_3X"},      {" gdp  growth ", "GDP_GROWTH"},
                        {"a-b$c", "A_B$C"},  {"not", "NOT01"},   {"resid", "RESID01"}};
  for (const Case& c : cases) EXPECT_EQ(vstring_tb(c.text).MakeValidName(false, false, 300), c.name) << c.text;
  // The second argument lets resid through unnumbered.
  EXPECT_EQ(vstring_tb("resid").MakeValidName(false, true, 300), "RESID");
  // The page takes the placed object, so the test does not delete it.
  auto* taken = new TestObject();
  ASSERT_TRUE(taken->PlaceInPage(&page, "X", true, true));
  // X is now on the page, so the name moves on to X01. With the first argument true the same text
  // stays X although the page still holds that name.
  EXPECT_EQ(vstring_tb("x").MakeValidName(false, false, 300), "X01");
  EXPECT_EQ(vstring_tb("x").MakeValidName(true, false, 300), "X");
  EXPECT_EQ(vstring_tb("abcdef").MakeValidName(true, false, 3), "ABC");
  // The code page is a setting that outlives this test, so the old value is put back at the end.
  // In code page 1252 the bytes C9 and E9 are the upper and lower case e with an acute accent, and
  // both come out as a plain E.
  const int codePage = ansi_code_page();
  set_ansi_code_page(kCodePage1252);
  EXPECT_EQ(vstring_tb("\xC9t\xE9").MakeValidName(true, false, 300), "ETE");
  set_ansi_code_page(codePage);
}

TEST_F(TextUtilities, AttributeLists) {
  // A value runs to the next @ outside quotes or to the end of the text. The @ inside "IMF @ 2020"
  // therefore starts no third attribute, and the quotes stay in the value.
  AttributeReader reader("@units kg @source \"IMF @ 2020\" plain");
  vstring name, value;
  ASSERT_TRUE(reader.Next(name, value));
  EXPECT_EQ(name, "@units");
  EXPECT_EQ(value, "kg");
  ASSERT_TRUE(reader.Next(name, value));
  EXPECT_EQ(name, "@source");
  EXPECT_EQ(value, "\"IMF @ 2020\" plain");
  EXPECT_FALSE(reader.Next(name, value));
}

TEST_F(TextUtilities, PatternsAndListWords) {
  // The argument is a list of patterns separated by blanks, and one match is enough: gdp?q fits
  // GDP_Q with ? standing for the underscore, and case is ignored.
  EXPECT_TRUE(vstring_tb("GDP_Q").Matches("cpi* gdp?q"));
  EXPECT_FALSE(vstring_tb("GDP").Matches("cpi*"));
  EXPECT_TRUE(vstring_tb("GDP").MatchesCombined(false, "g*", "x*", 0));
  EXPECT_FALSE(vstring_tb("GDP").MatchesCombined(true, "x*", "g*", 2));
  EXPECT_EQ(type_word_for_list(TestObject(44), false), "SERIES");
  // The link reports the type code of its target, 44, so the word comes from the target; the flag
  // only decides whether LINK is added to it.
  struct Link : TestObject {
    Link() : TestObject(kTypeLink) {}
    int TargetTypeCode() const override { return 44; }
  };
  EXPECT_EQ(type_word_for_list(Link(), true), "SERIES LINK");
  EXPECT_EQ(type_word_for_list(Link(), false), "SERIES");
  EXPECT_EQ(type_word_for_list(TestObject(199), false), "UNDEF");
}

}  // namespace

namespace {

TEST_F(TextUtilities, FileLists) {
  ScratchFolder dir;
  write_all(dir.File("a.wf1"), {1});
  write_all(dir.File("B.WF1"), {1});
  write_all(dir.File("with blank.wf1"), {1});
  write_all(dir.File(".hidden.wf1"), {1});
  write_all(dir.File("c.txt"), {1});
  std::filesystem::create_directory(dir.File("sub"));
  // The extension matches without regard to case, but the names sort by byte value, so B comes
  // before a. The hidden file is left out, and the name with a blank is quoted after sorting, or
  // its quote would put it first.
  EXPECT_EQ(vstring_tb(vstring(dir.File("*.wf1"))).ListFiles(0), "B.WF1 a.wf1 \"with blank.wf1\"");
  // Argument 0 lists files, 1 folders and 2 both; a folder is marked by a slash at its end.
  EXPECT_EQ(vstring_tb(vstring(dir.File("*"))).ListFiles(1), "sub/");
  EXPECT_EQ(vstring_tb(vstring(dir.File(""))).ListFiles(2), "B.WF1 a.wf1 c.txt sub/ \"with blank.wf1\"");
  // Finding nothing gives an empty list and also leaves an error code behind.
  EXPECT_EQ(vstring_tb(vstring(dir.File("*.xyz"))).ListFiles(0), "");
  EXPECT_EQ(ErrorCode(), 40);
}

}  // namespace

namespace {

// MemberList serves ExpandGroups, while ItemCount and ItemText serve ItemListText. The two sets of
// names differ, so a mix-up of the two sources would show.
struct Group : TestObject {
  Group() : TestObject(38) {}
  vstring MemberList() const override { return "x y"; }
  int ItemCount() const override { return 2; }
  vstring ItemText(int i) const override { return i == 0 ? "gdp" : "log(cpi) * 2"; }
};

TEST_F(TextUtilities, GroupsAndItems) {
  TestPage page;
  TestEnvironment env;
  env.page = &page;
  auto* g = new Group();
  ASSERT_TRUE(g->PlaceInPage(&page, "G", true, true));
  auto* t = new TestObject(5);
  ASSERT_TRUE(t->PlaceInPage(&page, "T", true, true));
  // The group g is replaced by its members x and y, and t stays because it is not a group. Terms
  // with wildcards pass through unexpanded, and a blank follows the last term too.
  EXPECT_EQ(vstring_tb("g t z? g?").ExpandGroups(), "x y t z? g? ");
  // A null separator means one blank. The second item contains blanks itself, so it is quoted to
  // remain one item of the list.
  EXPECT_EQ(g->ItemListText(nullptr), "gdp \"log(cpi) * 2\"");
  EXPECT_EQ(g->ItemListText(", "), "gdp, \"log(cpi) * 2\"");
  // The heading is derived from the column name: the underscore becomes a blank and both words get
  // a capital.
  const ListWinColumn column("last_update");
  EXPECT_EQ(column.heading, "Last Update");
  EXPECT_EQ(column.kind, 10);
  EXPECT_EQ(column.width, 4);
}

}  // namespace
