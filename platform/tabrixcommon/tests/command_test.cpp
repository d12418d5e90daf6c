/*
 * Checks how a command is cut into words and how its read position moves, then the helpers built
 * on that: dropping words, parentheses, list forms, wildcards and date words. The fixture installs
 * a callback that records error codes and supplies a default folder, while the built-in default
 * does the remaining work. Each test gets a fresh fixture, so the recorded code starts at 0. The
 * date reader lies outside the fixture, and the test that registers one has to remove it itself.
 */
#include "platform/tabrixcommon/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tabrixcommon/common_callback.h"

namespace {

// Takes the command by value, so reading it to the end leaves the caller's position alone. The
// loop stops on AtEnd and not on an empty word, because with a separator an item in the middle may
// be empty.
std::vector<std::string> words_of(command c) {
  std::vector<std::string> out;
  while (!c.AtEnd()) out.push_back(c.word().str());
  return out;
}

// Records the errors the library raises.
class RecordingCallback : public ITabrixCommonCallback {
public:
  // The recorded code is also reported as pending, so an error stays in force until the test sets
  // code back to 0. A later error replaces an earlier one.
  int PendingErrorCode() override { return code; }
  void SetErrorTextC(int c, const char*, const char*) override { code = c; }
  void SetErrorText(int c, const vstring&, const vstring&) override { code = c; }
  void SetError(int c) override { code = c; }
  int ScratchCapacity() override { return base().ScratchCapacity(); }
  char* ScratchText() override { return base().ScratchText(); }
  int ScratchReserve(int n, int g) override { return base().ScratchReserve(n, g); }
  vstring& TempVstring() override { return base().TempVstring(); }
  void* Allocate(size_t b) override { return base().Allocate(b); }
  void Free(void* p) override { base().Free(p); }
  void* Reallocate(void* p, size_t b) override { return base().Reallocate(p, b); }
  // The folder has no slash at its end; the path test relies on one being put in. Other keys give
  // an empty text.
  void GetSetting(const char* key, vstring& out) override { out = std::string(key) == "pTabrixIni->DefPath()" ? "/home/u" : ""; }
  double Evaluate(const char* t, bool* s) override { return base().Evaluate(t, s); }
  int GetACP() override { return 65001; }
  void CharLower(char* t) override { base().CharLower(t); }
  void CharUpper(char* t) override { base().CharUpper(t); }
  bool IsCharAlpha(char c) override { return base().IsCharAlpha(c); }
  bool IsCharLower(char c) override { return base().IsCharLower(c); }
  bool IsCharUpper(char c) override { return base().IsCharUpper(c); }
  int CompareString(const char* a, const char* b) override { return base().CompareString(a, b); }
  bool PathCanonicalize(const char* p, vstring& o) override { return base().PathCanonicalize(p, o); }
  int code = 0;

private:
  static ITabrixCommonCallback& base() { return default_common_callback(); }
};

class CommandTest : public ::testing::Test {
protected:
  void SetUp() override { tabrixcommon_initialize(&callback); }
  // The callback is a member of the fixture, so it has to be uninstalled before the fixture is
  // destroyed, or the library would keep a dangling pointer.
  void TearDown() override { tabrixcommon_initialize(nullptr); }
  RecordingCallback callback;
};

}  // namespace

// The same text is split differently by separator: with blanks a run of them counts as one gap,
// while with a comma \"a,,b\" has an empty second item. An empty or blank text has no words at
// all, not one empty word.
TEST_F(CommandTest, SplitsIntoWords) {
  struct Case {
    const char* text;
    char separator;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"ls y c x", 0, {"ls", "y", "c", "x"}},
      {"  ls \t y  ", 0, {"ls", "y"}},
      {"", 0, {}},
      {"   ", 0, {}},
      {"equation eq1.ls(n) y c", 0, {"equation", "eq1.ls(n)", "y", "c"}},
      {"cov(a, b) x", 0, {"cov(a, b)", "x"}},
      {"f(g(a b)) c", 0, {"f(g(a b))", "c"}},
      {"\"a b\" c", 0, {"\"a b\"", "c"}},
      {"x\"a b\"y z", 0, {"x\"a b\"y", "z"}},
      {"a, b ,c", ',', {"a", "b", "c"}},
      {"a,,b", ',', {"a", "", "b"}},
      {"f(a,b), c", ',', {"f(a,b)", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    command cmd(vstring(c.text), c.separator);
    EXPECT_EQ(words_of(cmd), c.words);
    EXPECT_EQ(cmd.num_words(), static_cast<int>(c.words.size()));
    EXPECT_EQ(callback.code, 0);
  }
}

TEST_F(CommandTest, UnmatchedParenthesisSetsError23) {
  for (const char* text : {"f(a b", "a) b"}) {
    SCOPED_TRACE(text);
    // Cleared for each text; otherwise the 23 left by \"f(a b\" would satisfy the check for \"a)
    // b\", where the opening parenthesis is the one that lacks.
    callback.code = 0;
    command c(text);
    c.word();
    EXPECT_EQ(callback.code, 23);
  }
}

// A failed eqword leaves the position alone, so the count is still 1 after \"x\" is refused. From
// there word(2) passes over y and returns \"=\". Skipping past the end with word(9) gives an empty
// word and leaves the command at its end.
TEST_F(CommandTest, ReadingPosition) {
  command c("genr y = x + 1");
  EXPECT_EQ(c.word(0), "genr") << "step 0 peeks";
  EXPECT_EQ(c.wordcount(), 0);
  EXPECT_TRUE(c.eqword("GENR"));
  EXPECT_FALSE(c.eqword("x"));
  EXPECT_EQ(c.wordcount(), 1);
  EXPECT_EQ(c.Remainder(), "y = x + 1");
  EXPECT_EQ(c.word(2), "=") << "step 2 skips one word";
  EXPECT_EQ(c.word(), "x");
  c.reset();
  EXPECT_EQ(c.word(), "genr");
  EXPECT_EQ(c.word(9), "");
  EXPECT_TRUE(c.AtEnd());
  EXPECT_EQ(c.word(), "") << "empty at the end";
  EXPECT_EQ(c.Remainder(), "");
}

TEST_F(CommandTest, AssigningRewinds) {
  command c("a b");
  c.word();
  c = "x y";
  EXPECT_EQ(c.word(), "x");
  command d("q");
  // Assigning a command copies its read position too; d has not been read, so c starts at its
  // first word.
  c = d;
  EXPECT_EQ(c.word(), "q");
  vstring asText(c);
  EXPECT_EQ(asText, "q");
}

// Positions count from 1 in the text as it is after the previous drop: the first call removes b
// and c, the second removes e as the third word of \"a d e\". A position past the last word
// changes nothing.
TEST_F(CommandTest, DropWords) {
  command c("a b c d e");
  c.dropWord(2, 2);
  EXPECT_EQ(c, "a d e");
  c.dropWord(3);
  EXPECT_EQ(c, "a d");
  c.dropWord(7);
  EXPECT_EQ(c, "a d");
}

// The match is found by nesting, so the inner \"(2)\" does not end the part. With no parenthesis
// next, the word is still there to be read.
TEST_F(CommandTest, BetweenParentheses) {
  command c("(1, (2)) rest");
  EXPECT_EQ(c.get_between_parens(), "1, (2)");
  EXPECT_EQ(c.word(), "rest");
  command none("abc");
  EXPECT_EQ(none.get_between_parens(), "");
  EXPECT_EQ(none.word(), "abc");
  command open("(abc");
  EXPECT_EQ(open.get_between_parens(), "");
  EXPECT_EQ(callback.code, 23);
}

TEST_F(CommandTest, ForWordVisitsAllAndKeepsThePosition) {
  command c("a b c");
  c.word();
  std::string seen;
  c.forWord([&](const vstring& w) { seen += w.str(); });
  EXPECT_EQ(seen, "abc");
  EXPECT_EQ(c.word(), "b");
}

// Commas inside parentheses do not separate list items, so \"f(x, y)\" comes back as one word.
TEST_F(CommandTest, ListForms) {
  EXPECT_EQ(command("a b c").TranslateIntoListForm(), "{a, b, c}");
  EXPECT_EQ(command("").TranslateIntoListForm(), "{}");
  EXPECT_EQ(command("{a, b,c}").TranslateFromListForm(), "a b c");
  EXPECT_EQ(command("{f(x, y), b}").TranslateFromListForm(), "f(x, y) b");
}

TEST_F(CommandTest, ExpandListWithWildcards) {
  EXPECT_EQ(command::ExpandListWithWildcards("x y", "*F"), "xF yF");
  EXPECT_EQ(command::ExpandListWithWildcards("x y", "d(?)"), "d(x) d(y)");
  // Without a wildcard the names x and y play no part; the pattern comes back with its blanks
  // tidied.
  EXPECT_EQ(command::ExpandListWithWildcards("x y", " a  b "), "a b");
}

TEST_F(CommandTest, EqRemoveWhiteSpace) {
  command c("smpl  =  1990 2000 \"a = b\" x= y");
  c.eqRemoveWhiteSpace();
  EXPECT_EQ(c, "smpl=1990 2000 \"a = b\" x=y");
}

namespace {
// Knows one date, whatever the frequency, and leaves out untouched when it refuses a word.
bool read_year(const char* word, int, bool full, vstring& out) {
  if (std::string(word) != "1990") return false;
  out = full ? "1990-01-01" : "1990";
  return true;
}
}  // namespace

// The first check needs no reader to be registered. With one, x is refused by the reader, so it is
// not counted as a date and word_date returns it unchanged.
TEST_F(CommandTest, DateWordsUseTheRegisteredReader) {
  command c("1990 x");
  EXPECT_EQ(c.word_date_full(0, 1), "1990") << "without a reader the plain word";
  SetCommandDateReader(read_year);
  c.reset();
  EXPECT_EQ(c.num_dates(1), 1);
  EXPECT_EQ(c.word_date_full(0, 1), "1990-01-01");
  c.reset();
  EXPECT_EQ(c.word_date_full(1, 1), "1990") << "number mode";
  c.reset();
  EXPECT_EQ(c.word_date(1), "1990");
  EXPECT_EQ(c.word_date(1), "x");
  // The registration is process-wide and would otherwise reach the tests that run later.
  SetCommandDateReader(nullptr);
}

TEST_F(CommandTest, DefaultFolderFromTheSettings) {
  EXPECT_EQ(vstring("file.prg").addPathIfNone(), "/home/u/file.prg");
  EXPECT_EQ(vstring("/abs/file.prg").addPathIfNone(), "/abs/file.prg");
  EXPECT_EQ(vstring("file").addPathAndExt("prg"), "/home/u/file.prg");
}
