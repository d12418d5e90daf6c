/*
 * Pins down the behaviour of vstring through tables of inputs and expected results, from plain
 * editing and searching to word lists, numbers, options, equations and paths. Operations that give
 * a text go through TextCase and run, which start each case from a fresh string; the other tests
 * check positions, counts or several outputs directly. Positions count from 1, and 0 stands for
 * not found. The tests install no callback, so results that depend on settings or on evaluating
 * expressions are those of the built-in default.
 */
#include "platform/tabrixcommon/vstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring_array.h"

namespace {

// One in-place or result-returning operation on an input text.
struct TextCase {
  const char* what;
  const char* input;
  // Gets a string it may change and returns a std::string copy, so the compared text does not
  // depend on a scratch string that a later call may reuse.
  std::function<std::string(vstring&)> op;
  const char* expected;
};

// Walks the half-open range from begin to end. The trace puts the label and the input into a
// failure message, which would otherwise point at the same line for each case.
void run(const TextCase* begin, const TextCase* end) {
  for (const TextCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->what) + " on \"" + c->input + "\"");
    vstring s(c->input);
    EXPECT_EQ(c->op(s), c->expected);
  }
}

}  // namespace

// A default-constructed string and one made from a null pointer both count as null. cat can be
// chained, and put replaces the whole text instead of adding to it.
TEST(Vstring, BasicsKeepTheirMeaning) {
  vstring a("abc");
  vstring b = a + "def";
  b += 'g';
  EXPECT_EQ(b, "abcdefg");
  EXPECT_EQ(b.len(), 7);
  EXPECT_STREQ(static_cast<const char*>(b), "abcdefg");
  EXPECT_TRUE(vstring().isNull());
  EXPECT_TRUE(vstring(static_cast<const char*>(nullptr)).isNull());
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(vstring("a") < vstring("b"));
  EXPECT_EQ(vstring("x").cat("y").cat('z'), "xyz");
  EXPECT_EQ(vstring("x").put("new"), "new");
}

// The two families answer in opposite ways: caselessEqual gives 1 for equal texts, while the
// compare functions give 0 for equal and -1 or 1 for the order. A text that is the start of a
// longer one sorts before it, as \"ab\" does against \"AbC\".
TEST(Vstring, Comparisons) {
  EXPECT_EQ(vstring("Gdp").caselessEqual("GDP"), 1);
  EXPECT_EQ(vstring("GDP").caselessEqual("GDPX"), 0);
  EXPECT_EQ(vstring("abc").compare("abd"), -1);
  EXPECT_EQ(vstring("abc").compareX("abc"), 0);
  EXPECT_EQ(vstring("b").compare("B"), 1);  // bytes: 'b' > 'B'
  EXPECT_EQ(vstring("b").compareNoCase("B"), 0);
  EXPECT_EQ(vstring("ab").compareNoCase("AbC"), -1);
}

TEST(Vstring, CaseAndTrim) {
  // The nq forms leave quoted parts alone, and so do itrim and StripComments: the apostrophe in
  // \"it's\" starts no comment. TabToSpace fills up to the next multiple of the tab width, so
  // after \"a\" a tab of 4 gives three blanks, but after \"abcd\", already at a stop, it gives
  // four. trunc with a negative length empties the text, and a length past the end changes
  // nothing.
  const TextCase cases[] = {
      {"upr", "aBc \"q\"", [](vstring& s) { return s.upr().str(); }, "ABC \"Q\""},
      {"lwr", "AbC", [](vstring& s) { return s.lwr().str(); }, "abc"},
      {"uprnq leaves quotes", "a \"bc\" d", [](vstring& s) { return s.uprnq().str(); }, "A \"bc\" D"},
      {"lwrnq leaves quotes", "A \"BC\" D", [](vstring& s) { return s.lwrnq().str(); }, "a \"BC\" d"},
      {"titleCase", "hELLO", [](vstring& s) { return s.titleCase().str(); }, "Hello"},
      {"dlgCase without setting", "GDP", [](vstring& s) { return s.dlgCase().str(); }, "GDP"},
      {"trim", " \t a b \t", [](vstring& s) { return s.trim().str(); }, "a b"},
      {"ltrim", "  a ", [](vstring& s) { return s.ltrim().str(); }, "a "},
      {"rtrim", "  a ", [](vstring& s) { return s.rtrim().str(); }, "  a"},
      {"itrim collapses inner runs", "  a   b\t\tc  ", [](vstring& s) { return s.itrim().str(); }, "a b c"},
      {"itrim keeps quoted runs", " a  \"x   y\"  b", [](vstring& s) { return s.itrim().str(); }, "a \"x   y\" b"},
      {"trunc", "abcdef", [](vstring& s) { return s.trunc(3).str(); }, "abc"},
      {"trunc past the end", "ab", [](vstring& s) { return s.trunc(5).str(); }, "ab"},
      {"trunc to nothing", "ab", [](vstring& s) { return s.trunc(-1).str(); }, ""},
      {"removeCharacter", "a,b,,c", [](vstring& s) { return s.removeCharacter(',').str(); }, "abc"},
      {"removeWhiteSpace", " a b\tc ", [](vstring& s) { return s.removeWhiteSpace().str(); }, "abc"},
      {"removeWhiteSpacenq", "a b \"c d\"", [](vstring& s) { return s.removeWhiteSpacenq().str(); }, "ab\"c d\""},
      {"TabToSpace", "a\tb", [](vstring& s) { return s.TabToSpace(4).str(); }, "a   b"},
      {"TabToSpace at a stop", "abcd\te", [](vstring& s) { return s.TabToSpace(4).str(); }, "abcd    e"},
      {"StripComments", "x = 1 ' note", [](vstring& s) { return s.StripComments(1).str(); }, "x = 1"},
      {"StripComments keeps quoted", "\"it's\" ' c", [](vstring& s) { return s.StripComments(1).str(); }, "\"it's\""},
  };
  run(std::begin(cases), std::end(cases));
}

// mid takes a position counted from 1 and a length, and without a length runs to the end. Position
// 0 is treated as 1, so mid(0, 2) gives \"ab\", and a position past the end gives an empty text.
// left and right with too large a count return the whole text.
TEST(Vstring, Substrings) {
  const vstring s("abcdef");
  EXPECT_EQ(s.left(2), "ab");
  EXPECT_EQ(s.left(10), "abcdef");
  EXPECT_EQ(s.left(0), "");
  EXPECT_EQ(s.mid(2, 3), "bcd");
  EXPECT_EQ(s.mid(4), "def");
  EXPECT_EQ(s.mid(0, 2), "ab");
  EXPECT_EQ(s.mid(7, 2), "");
  EXPECT_EQ(s.right(2), "ef");
  EXPECT_EQ(s.right(10), "abcdef");
  EXPECT_EQ(s.right(0), "");
}

TEST(Vstring, Search) {
  const vstring s("abcabcabc");
  struct Case {
    const char* sub;
    int start, occurrence, position;
  };
  // The columns are the text sought, the start, the occurrence and the expected position. \"bc\"
  // stands at 2, 5 and 8: from 3 the first match is 5, from 1 the second is 5 and the fourth does
  // not exist, so 0. A start below 1 searches from the beginning.
  const Case cases[] = {
      {"bc", 1, 1, 2}, {"bc", 3, 1, 5}, {"bc", 1, 2, 5}, {"bc", 1, 3, 8},
      {"bc", 1, 4, 0}, {"x", 1, 1, 0},  {"abc", 7, 1, 7}, {"bc", -5, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sub) + " from " + std::to_string(c.start));
    EXPECT_EQ(s.instr(c.sub, c.start, c.occurrence), c.position);
  }
  // Searching backwards, occurrences count from the right, and a start of 0 means the end of the
  // text, so the second \"bc\" is at 5. A start of 7 leaves out the match at 8, and a start of 1
  // leaves none.
  EXPECT_EQ(s.rinstr("bc"), 8);
  EXPECT_EQ(s.rinstr("bc", 0, 2), 5);
  EXPECT_EQ(s.rinstr("bc", 3), 2);
  EXPECT_EQ(s.rinstr("bc", 7, 1), 5);
  EXPECT_EQ(s.rinstr("bc", 1), 0);
  // An empty search text and an occurrence of 0 both count as not found.
  EXPECT_EQ(s.instr("", 1, 1), 0);
  EXPECT_EQ(s.instr("a", 1, 0), 0);
  // The nq search passes over quoted text: it finds the sign outside the quotes and gives 0 when
  // the sole one is inside.
  EXPECT_EQ(vstring("a=\"=\"").incharnq('='), 2);
  EXPECT_EQ(vstring("\"=\"").incharnq('='), 0);
  EXPECT_EQ(vstring("abc").inchar('c'), 3);
  EXPECT_EQ(vstring("abc").inchar('z'), 0);
  EXPECT_TRUE(vstring("a b").hasWhiteSpace());
  EXPECT_TRUE(vstring("gdp*").hasWildCard());
  EXPECT_FALSE(vstring("gdp").hasWildCard());
  // A quoted part counts as one word in spite of its blank; an empty text is no word.
  EXPECT_TRUE(vstring("\"a b\"").isWord());
  EXPECT_FALSE(vstring("a b").isWord());
  EXPECT_FALSE(vstring("").isWord());
}

// The functions return how many replacements they made and change the text itself.
TEST(Vstring, Replacing) {
  vstring s("a-b-c-d");
  EXPECT_EQ(s.replace("-", "+"), 3);
  EXPECT_EQ(s, "a+b+c+d");
  s = "aaaa";
  // The third argument limits the replacements: two of the four letters become \"bb\" each and the
  // last two stay. In the next case the fourth argument makes the search ignore case.
  EXPECT_EQ(s.replace_mult("a", "bb", 2), 2);
  EXPECT_EQ(s, "bbbbaa");
  s = "AbAb";
  EXPECT_EQ(s.replace_mult("ab", "x", 999999, 1), 2);
  EXPECT_EQ(s, "xx");
  s = "aaa";
  // The first two letters become one \"a\" and the search goes on behind it. Looking again at the
  // new text would find \"aa\" once more and shrink the result to \"a\".
  EXPECT_EQ(s.replace("aa", "a"), 1) << "no rescan of replaced text";
  EXPECT_EQ(s, "aa");
  s = "abc";
  EXPECT_EQ(s.replace("", "x"), 0);
  // The new text goes before the given position, and a position past the end appends. The second
  // call works on the result of the first.
  EXPECT_EQ(s.insert("X", 2), "aXbc");
  EXPECT_EQ(s.insert("E", 99), "aXbcE");
}

TEST(Vstring, QuotesAndParentheses) {
  // Quotes and parentheses are removed as an enclosing pair when the first and last really belong
  // together, so \"(a)+(b)\" stays whole and AddQuotesEx still wraps two separate quoted parts.
  // surroundForMult adds parentheses when an operator stands outside existing ones, so the text
  // can be used as a factor: \"a+b\" times 2 would otherwise multiply b alone. The minus in
  // \"1.5e-3\" belongs to the number and needs none. catwithcomma writes its comma when both sides
  // have text.
  const TextCase cases[] = {
      {"StripQuotes", "\"\"a\"\"", [](vstring& s) { return s.StripQuotes().str(); }, "a"},
      {"StripQuotesEx one pair", "\"\"a\"\"", [](vstring& s) { return s.StripQuotesEx().str(); }, "\"a\""},
      {"StripQuotesEx unquoted", "a", [](vstring& s) { return s.StripQuotesEx().str(); }, "a"},
      {"SurroundWithQuotes", "a b", [](vstring& s) { return s.SurroundWithQuotes().str(); }, "\"a b\""},
      {"AddQuotesIfNecessary blank", "a b", [](vstring& s) { return s.AddQuotesIfNecessary().str(); }, "\"a b\""},
      {"AddQuotesIfNecessary word", "ab", [](vstring& s) { return s.AddQuotesIfNecessary().str(); }, "ab"},
      {"AddQuotesIfNecessary empty", "", [](vstring& s) { return s.AddQuotesIfNecessary().str(); }, "\"\""},
      {"AddQuotesIfNecessary quoted", "\"a b\"", [](vstring& s) { return s.AddQuotesIfNecessary().str(); }, "\"a b\""},
      {"AddQuotesEx", "ab", [](vstring& s) { return s.AddQuotesEx().str(); }, "\"ab\""},
      {"AddQuotesEx quoted", "\"ab\"", [](vstring& s) { return s.AddQuotesEx().str(); }, "\"ab\""},
      {"AddQuotesEx two quoted parts", "\"a\" \"b\"", [](vstring& s) { return s.AddQuotesEx().str(); },
       "\"\"a\" \"b\"\""},
      {"remove_parens one pair", "((a))", [](vstring& s) { return s.remove_parens().str(); }, "(a)"},
      {"remove_parens not enclosing", "(a)+(b)", [](vstring& s) { return s.remove_parens().str(); }, "(a)+(b)"},
      {"StripParens all pairs", " ( (a+b) ) ", [](vstring& s) { return s.StripParens().str(); }, "a+b"},
      {"surroundForMult sum", "a+b", [](vstring& s) { return s.surroundForMult().str(); }, "(a+b)"},
      {"surroundForMult name", "gdp", [](vstring& s) { return s.surroundForMult().str(); }, "gdp"},
      {"surroundForMult call", "log(x+1)", [](vstring& s) { return s.surroundForMult().str(); }, "log(x+1)"},
      {"surroundForMult number", "1.5e-3", [](vstring& s) { return s.surroundForMult().str(); }, "1.5e-3"},
      {"surroundForMult negation", "-x", [](vstring& s) { return s.surroundForMult().str(); }, "(-x)"},
      {"surroundForMult wrapped", "(a-b)", [](vstring& s) { return s.surroundForMult().str(); }, "(a-b)"},
      {"surroundForMult power", "x^2", [](vstring& s) { return s.surroundForMult().str(); }, "(x^2)"},
      {"paren_int", "x", [](vstring& s) { return s.paren_int(3).str(); }, "x(3)"},
      {"catwithcomma empty", "", [](vstring& s) { return s.catwithcomma("a").str(); }, "a"},
      {"catwithcomma", "a", [](vstring& s) { return s.catwithcomma("b").str(); }, "a, b"},
      {"catwithcomma nothing", "a", [](vstring& s) { return s.catwithcomma("").str(); }, "a"},
  };
  run(std::begin(cases), std::end(cases));
}

TEST(Vstring, WordLists) {
  // Words are counted from 1, and a quoted or parenthesised part is one word. In WReplace the star
  // in the replacement takes what the star in the pattern matched: \"x1\" against \"x*\" gives 1,
  // hence \"z1_new\". The set operations ignore case, drop repeats and keep the order and spelling
  // of first appearance. WInterleave takes its counts from each list in turn and appends what is
  // left over. In WCross, ?1 is the word of the string and ?2 that of the argument.
  const TextCase cases[] = {
      {"Word", "a b c", [](vstring& s) { return s.Word(2).str(); }, "b"},
      {"Word past the end", "a b", [](vstring& s) { return s.Word(3).str(); }, ""},
      {"Word strips quotes", "a \"b c\"", [](vstring& s) { return s.Word(2).str(); }, "b c"},
      {"WordQ keeps quotes", "a \"b c\"", [](vstring& s) { return s.WordQ(2).str(); }, "\"b c\""},
      {"Word keeps parentheses", "cov(a, b) x", [](vstring& s) { return s.Word(1).str(); }, "cov(a, b)"},
      {"WLeft", "a  b c", [](vstring& s) { return s.WLeft(2).str(); }, "a b"},
      {"WMid", "a b c d", [](vstring& s) { return s.WMid(2, 2).str(); }, "b c"},
      {"WMid to the end", "a b c d", [](vstring& s) { return s.WMid(3).str(); }, "c d"},
      {"WRight", "a b c", [](vstring& s) { return s.WRight(2).str(); }, "b c"},
      {"WKeep patterns", "gdp gdp2 cons x", [](vstring& s) { return s.WKeep("GDP* x").str(); }, "gdp gdp2 x"},
      {"WDrop patterns", "gdp gdp2 cons x", [](vstring& s) { return s.WDrop("gdp?").str(); }, "gdp cons x"},
      {"WReplace wildcards", "x1 y1 x2", [](vstring& s) { return s.WReplace("x*", "z*_new").str(); },
       "z1_new y1 z2_new"},
      {"WReplace first only", "x1 y1 x2", [](vstring& s) { return s.WReplace("x*", "z*", false).str(); },
       "z1 y1 x2"},
      {"WReplace exact", "a b a", [](vstring& s) { return s.WReplace("a", "c").str(); }, "c b c"},
      {"WIntersect", "a b c a", [](vstring& s) { return s.WIntersect("C A d").str(); }, "a c"},
      {"WUnion", "a b a", [](vstring& s) { return s.WUnion("b c").str(); }, "a b c"},
      {"WNotIn", "a b c", [](vstring& s) { return s.WNotIn("b").str(); }, "a c"},
      {"WUnique", "a B b c a", [](vstring& s) { return s.WUnique().str(); }, "a B c"},
      {"WDelim", "a, b,c", [](vstring& s) { return s.WDelim(",", ";").str(); }, "a;b;c"},
      {"WDelim blanks", " a  b ", [](vstring& s) { return s.WDelim("", ",").str(); }, "a,b"},
      {"WInterleave", "a b c", [](vstring& s) { return s.WInterleave("1 2 3 4").str(); }, "a 1 b 2 c 3 4"},
      {"WInterleave counts", "a b c d", [](vstring& s) { return s.WInterleave("1 2", 2, 1).str(); },
       "a b 1 c d 2"},
      {"WCross", "a b", [](vstring& s) { return s.WCross("1 2").str(); }, "a1 a2 b1 b2"},
      {"WCross pattern", "a", [](vstring& s) { return s.WCross("x", "?2_?1").str(); }, "x_a"},
      {"removeC", "y c x C", [](vstring& s) { return s.removeC().str(); }, "y x"},
      {"adjustCPosition", "y x z c", [](vstring& s) { return s.adjustCPosition(2).str(); }, "y C x z"},
      {"adjustCPosition past the end", "y", [](vstring& s) { return s.adjustCPosition(5).str(); }, "y C"},
  };
  run(std::begin(cases), std::end(cases));
  const vstring s("a B c b");
  EXPECT_EQ(s.WCount(), 4);
  EXPECT_EQ(vstring("").WCount(), 0);
  EXPECT_EQ(vstring("f(a b) \"x y\"").WCount(), 2);
  // The second argument of WFind ignores case, the third is the value returned when nothing is
  // found and the fourth asks for the last match. In \"a B c b\" an exact search for b gives 4,
  // ignoring case gives 2, and the last such match is 4 again.
  EXPECT_EQ(s.WFind("b"), 4);
  EXPECT_EQ(s.WFind("b", true), 2);
  EXPECT_EQ(s.WFind("b", true, 0, true), 4);
  EXPECT_EQ(s.WFind("z"), 0);
  EXPECT_EQ(s.WFind("z", false, -1), -1);
}

TEST(Vstring, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool ignoreCase, match;
  };
  // A star may match nothing, while a question mark needs exactly one character, so \"a?c\"
  // refuses \"ac\" and \"?\" refuses the empty text. For \"*b*b\" each star takes an \"a\" of
  // \"abab\"; \"abac\" does not end in b and fails.
  const Case cases[] = {
      {"*", "", true, true},        {"a*", "abc", true, true},   {"*c", "abc", true, true},
      {"a?c", "abc", true, true},   {"a?c", "ac", true, false},  {"A*", "abc", false, false},
      {"*b*b", "abab", true, true}, {"*b*b", "abac", true, false}, {"?", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    EXPECT_EQ(wildcard_match(c.pattern, c.text, c.ignoreCase), c.match);
  }
}

TEST(Vstring, Numbers) {
  struct Case {
    const char* text;
    bool number, integer;
    int ival;
    double dval;  // NaN: NA
  };
  const double na = std::nan("");
  // ival and dval read differently. ival takes the leading whole number and stops, so \"1e3\"
  // gives 1 and \"12abc\" gives 12, and a value too large ends at 2147483647. dval needs the whole
  // text to be a number and otherwise gives NA. \"NA\" itself counts as a number although its
  // value is missing, while \"inf\" and \"0x10\", which strtod would read, do not.
  const Case cases[] = {
      {"12", true, true, 12, 12},         {" -3 ", true, true, -3, -3},   {"+4", true, true, 4, 4},
      {"1.5", true, false, 1, 1.5},       {".5", true, false, 0, 0.5},    {"1e3", true, false, 1, 1000},
      {"2.5E-1", true, false, 2, 0.25},   {"1e", false, false, 1, na},    {"abc", false, false, 0, na},
      {"12abc", false, false, 12, na},    {"", false, false, 0, na},      {"inf", false, false, 0, na},
      {"0x10", false, false, 0, na},      {"NA", true, false, 0, na},     {"99999999999", true, false, 2147483647, 99999999999.0},
      {".", false, false, 0, na},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const vstring s(c.text);
    EXPECT_EQ(s.isNumber(), c.number);
    EXPECT_EQ(s.isInteger(), c.integer);
    EXPECT_EQ(s.ival(), c.ival);
    // A NaN is unequal even to itself, so the missing value needs its own check; it also demands
    // the exact dNA pattern and not just some NaN.
    if (std::isnan(c.dval)) EXPECT_TRUE(IsNAExact(s.dval()));
    else EXPECT_EQ(s.dval(), c.dval);
  }
}

TEST(Vstring, StrictNumberAndSplits) {
  // number() is stricter than isNumber(): a leading blank or the text NA is refused.
  EXPECT_TRUE(vstring("1.5").number());
  EXPECT_FALSE(vstring(" 1.5").number());
  EXPECT_FALSE(vstring("NA").number());

  vstring head;
  // Without digits at the end the result is NA and head receives the whole text.
  EXPECT_EQ(vstring("GDP12").splitTrailingNumber(head), 12);
  EXPECT_EQ(head, "GDP");
  EXPECT_TRUE(IsNA(vstring("GDP").splitTrailingNumber(head)));
  EXPECT_EQ(head, "GDP");

  vstring parts[3];
  // At most three parts are made, so the last one keeps the rest with its separator, \"d : e\".
  // The colon inside parentheses does not split, and the parts are trimmed.
  EXPECT_EQ(vstring("a : f(b:c) : d : e").splitAt(':', parts, 3), 3);
  EXPECT_EQ(parts[0], "a");
  EXPECT_EQ(parts[1], "f(b:c)");
  EXPECT_EQ(parts[2], "d : e");
  EXPECT_EQ(vstring("a").splitAt(':', parts, 3), 1);
  EXPECT_EQ(parts[0], "a");
  // The slot held \"f(b:c)\" from the call before; unused slots are cleared.
  EXPECT_TRUE(parts[1].isNull());
  EXPECT_EQ(vstring("").splitAt(':', parts, 3), 0);
}

// Needs the built-in default in force, which reads plain numbers, so \"x+1\" is missing instead of
// computed. evaluateToInt rounds 7.6 to 8 and turns a missing value into iNA.
TEST(Vstring, EvaluateWithoutAnEvaluatorReadsNumbers) {
  EXPECT_EQ(vstring(" 2.5 ").evaluate(), 2.5);
  EXPECT_EQ(vstring("7.6").evaluateToInt(), 8);
  EXPECT_TRUE(IsNA(vstring("x+1").evaluate()));
  EXPECT_EQ(vstring("x+1").evaluateToInt(), iNA);
}

TEST(Vstring, Format) {
  struct Case {
    double value, code;
    int flags;
    const char* expected;
  };
  // The code is written as width.decimals: 8.3 puts 3.142 into eight places. A zero width with
  // decimals gives exponent form, and a negative code gives a number of digits without padding.
  // Flag 0x8000 groups thousands and 32 makes the comma the decimal sign, which turns the grouping
  // sign into a point. A value wider than its field is written in full, as -2 in width 1, and NA
  // is not padded.
  const Case cases[] = {
      {3.14159, 8.3, 0, "   3.142"},    {3.14159, 0.3, 0, "3.142e+00"}, {1234567.891, 12.2, 0x8000, "1,234,567.89"},
      {2.5, 5.2, 32, " 2,50"},           {1234.5, 0, 0x8000 | 32, "1.234,5"}, {0.1, 0, 0, "0.1"},
      {1.0 / 3, -4, 0, "0.3333"},        {dNA, 8.3, 0, "NA"},           {-2, 1.0, 0, "-2"},
      {123456789, -9, 0, "123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    vstring s;
    EXPECT_EQ(s.format(c.value, c.code, c.flags).str(), c.expected);
  }
}

TEST(Vstring, Options) {
  vstring s("cov(a, f(b, c), \"d,e\")");
  vstringArray options;
  // Splitting moves the options out and leaves the name in the string. Commas within nested
  // parentheses or quotes do not separate, which is why there are three options and not five.
  EXPECT_EQ(s.split_options(options), 3);
  EXPECT_EQ(s, "cov");
  // Stops the test here on a wrong size, because the lines below index into the array.
  ASSERT_EQ(options.Size(), 3);
  EXPECT_EQ(options[0], "a");
  EXPECT_EQ(options[1], "f(b, c)");
  EXPECT_EQ(options[2], "\"d,e\"");

  vstring none("gdp");
  EXPECT_EQ(none.split_options(options), 0);
  EXPECT_EQ(none, "gdp");

  vstring empty("ls()");
  // Empty parentheses are removed but count as no option.
  EXPECT_EQ(empty.split_options(options), 0);
  EXPECT_EQ(empty, "ls");

  vstring many("x(1,2,3,4)");
  vstring slots[2];
  // With room for two the count stops at 2, and the further options are not reported.
  EXPECT_EQ(many.split_options(slots, 2), 2);
  EXPECT_EQ(slots[1], "2");

  // strip_options keeps the text behind the parentheses. add_options opens a new pair, extends an
  // existing list with a comma or fills an empty pair without one.
  EXPECT_EQ(vstring("ls(n) y c").strip_options(), "ls y c");
  EXPECT_EQ(vstring("ls").add_options("n"), "ls(n)");
  EXPECT_EQ(vstring("ls(n)").add_options("h"), "ls(n, h)");
  EXPECT_EQ(vstring("ls()").add_options("h"), "ls(h)");
}

TEST(Vstring, Equations) {
  struct Case {
    const char* text;
    int assign;
    const char* left;
    const char* right;
  };
  // The assignment is the first single equal sign outside parentheses and quotes that is no part
  // of \"==\" or \"<=\". In \"a <= b = c\" the sign at 4 belongs to the comparison, so the answer
  // is 8. Without an assignment the left side is empty and the right side is the whole text.
  const Case cases[] = {
      {"y = a + b", 3, "y", "a + b"},
      {"y(x=1) = 2", 8, "y(x=1)", "2"},
      {"a == b", 0, "", "a == b"},
      {"a <= b = c", 8, "a <= b", "c"},
      {"\"=\" = 1", 5, "\"=\"", "1"},
      {"no equal sign", 0, "", "no equal sign"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const vstring s(c.text);
    EXPECT_EQ(s.instrAssign(), c.assign);
    EXPECT_EQ(s.left_of_equal(), c.left);
    EXPECT_EQ(s.right_of_equal(), c.right);
  }
  vstring l, r, b, rest;
  // The plus sign that joins the bracket to the right side is dropped, as are the brackets
  // themselves, and what follows them goes to rest.
  vstring("y = c(1) + c(2)*x + [ar(1)=0.5] extra").SplitEquation(l, r, b, rest);
  EXPECT_EQ(l, "y");
  EXPECT_EQ(r, "c(1) + c(2)*x");
  EXPECT_EQ(b, "ar(1)=0.5");
  EXPECT_EQ(rest, "extra");
  // The strings still hold the previous results, so this also shows that l is emptied when there
  // is no equal sign.
  vstring("a + b").SplitEquation(l, r, b, rest);
  EXPECT_EQ(l, "");
  EXPECT_EQ(r, "a + b");

  vstring chain("c(1) = c(2) = c(3), c(4) = 0");
  // A chain of three sides becomes two equations that share the middle one; the comma ends the
  // chain, so c(3) is not tied to c(4).
  EXPECT_EQ(chain.ConvertFromCompoundEquality(), "c(1) = c(2), c(2) = c(3), c(4) = 0");
  vstring simple("c(1)=0");
  EXPECT_EQ(simple.ConvertFromCompoundEquality(), "c(1)=0");

  vstring object, database;
  vstring("mydb::gdp").splitObDB(object, database);
  EXPECT_EQ(object, "gdp");
  EXPECT_EQ(database, "mydb");
  // Without \"::\" the database is emptied, although it held \"mydb\" from the call before.
  vstring("gdp").splitObDB(object, database);
  EXPECT_EQ(object, "gdp");
  EXPECT_EQ(database, "");
}

// The path keeps its closing slash and the extension its dot. The strip functions are called on
// copies because p is const. insureExt accepts the extension with or without a dot and leaves an
// existing one alone, so \"file.csv\" is not changed to wf1.
TEST(Vstring, Paths) {
  const vstring p("/data/run/model.prg");
  EXPECT_EQ(p.GetPath(), "/data/run/");
  EXPECT_EQ(p.GetExt(), ".prg");
  EXPECT_EQ(vstring(p).stripPath(), "model.prg");
  EXPECT_EQ(vstring(p).stripExt(), "/data/run/model");
  EXPECT_EQ(vstring(p).stripPathAndExt(), "model");
  EXPECT_EQ(vstring("a.b/file").GetExt(), "") << "a dot in a folder name is no extension";
  EXPECT_EQ(vstring(".hidden").GetExt(), "");
  EXPECT_EQ(vstring("file").insureExt("wf1"), "file.wf1");
  EXPECT_EQ(vstring("file").insureExt(".wf1"), "file.wf1");
  EXPECT_EQ(vstring("file.csv").insureExt("wf1"), "file.csv");
  EXPECT_EQ(vstring("file").addPathIfNone(), "file") << "no default folder set";
}

TEST(NAValues, Patterns) {
  EXPECT_EQ(std::bit_cast<uint64_t>(dNA), 0xFFF8000000000000ULL);
  EXPECT_TRUE(IsNA(dNA));
  EXPECT_TRUE(IsNAExact(dNA));
  EXPECT_TRUE(IsNA(std::nan("")));
  EXPECT_TRUE(IsNA(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(IsNA(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsNAExact(std::numeric_limits<double>::infinity()));
  // This pattern is a NaN that differs from dNA in its lowest bit: the exact test refuses it and
  // the general one accepts it. The largest finite exponents stay below the mask, so 1e308 is an
  // ordinary number.
  EXPECT_FALSE(IsNAExact(std::bit_cast<double>(0xFFF8000000000001ULL)));
  EXPECT_TRUE(IsNA(std::bit_cast<double>(0xFFF8000000000001ULL)));
  EXPECT_FALSE(IsNA(1e308));
  EXPECT_FALSE(IsNA(0.0));
  EXPECT_EQ(static_cast<uint32_t>(iNA), 0x80000000u);
  EXPECT_TRUE(IsIntNA(iNA));
}
