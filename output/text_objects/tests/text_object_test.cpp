/*
 * Exercises TextObject through growth of its data area, line reading and indexing, offset
 * conversion, files, statements, search and replace, and word lists. The fixture gives each test a
 * cleared error state, the interface-thread flag and a scratch folder that is removed afterwards.
 * The pending error lives outside the objects and blocks appending and line reading, so a test
 * that provokes one checks its code and clears it before going on. Results are checked in the text
 * in memory, in the lines handed out, and in the bytes of written files.
 */
#include "output/text_objects/text_object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/thread_context.h"
#include "core/objects/object_method.h"

namespace {

// Binary mode keeps line breaks as they are stored, so a test can compare exact bytes. A file that
// cannot be opened reads as an empty string.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Shared setup for the tests: SetUp and TearDown both clear the error state, so an error left by
// one test cannot block the next. File writes an input file, replacing one of the same name, and
// Lines collects what the cursor readers hand out.
struct TextFixture : ::testing::Test {
  void SetUp() override {
    ClearError();
    // SetLineStarts returns 0 without this flag, and GetLine would then find no index.
    CurrentThreadContext().isInterfaceThread = 1;
    folder = std::filesystem::temp_directory_path() / ("tabrix-text-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    ClearError();
    std::filesystem::remove_all(folder);
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::vector<std::string> Lines(TextObject& t, bool includeBlank) {
    std::vector<std::string> out;
    // Each line is copied at once, because the returned pointer refers to a ring of scratch
    // strings that later reads overwrite.
    for (const vstring* l = t.FirstLine(includeBlank); l; l = t.NextLine(includeBlank)) out.push_back(l->str());
    return out;
  }
  std::filesystem::path folder;
};

TEST_F(TextFixture, AppendGrowsByAtLeast1000BytesOr25Percent) {
  TextObject t(0, 0);
  EXPECT_EQ(t.Capacity(), 1u);
  t.Append(vstring("abc"), true, false);
  EXPECT_EQ(t.Capacity(), 1006u);  // needed 6; 6 + 1000 beats 6 * 1.25
  EXPECT_EQ(t.Text(), "abc\r\n");
  // A large append grows by a quarter: needed = 5 + 8000 + 1 = 8006 -> 10007.
  t.Append(std::string(8000, 'x'), false);
  EXPECT_EQ(t.Capacity(), 10007u);
  // Only the outer pair of quotes goes, so 8 characters add 6 bytes.
  t.Append(vstring("\"quoted\""), false, true);
  EXPECT_EQ(t.Text().substr(t.Length() - 6), "quoted");
}

TEST_F(TextFixture, NothingIsAppendedWhileAnErrorIsPending) {
  TextObject t(0, 0);
  // A non-zero error code is enough to make Append return before it touches the text.
  SetError(10);
  t.Append(vstring("x"), true, false);
  ClearError();
  EXPECT_EQ(t.Length(), 0u);
}

TEST_F(TextFixture, MixedLineBreaksReadAsFourLinesAndCountThree) {
  TextObject t(0, 0);
  // The text has a lone CR, a lone LF and a CR LF. Each ends one line, while "d" ends with the
  // text itself.
  t.Append(std::string("a\rb\nc\r\nd"), false);
  EXPECT_EQ(Lines(t, true), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(t.CountLines(true, false), 3);  // the last line has no terminator
}

TEST_F(TextFixture, CountLinesWithBlankLines) {
  TextObject t(0, 0);
  t.Append(std::string("x\r\n\r\n\r\ny\r\n\r\n"), false);
  // There are five CR LF pairs. Two of them close a line with visible characters (x and y), and
  // the last of those is the fourth line, which gives 5, 2 and 4.
  EXPECT_EQ(t.CountLines(true, false), 5);
  EXPECT_EQ(t.CountLines(false, false), 2);
  EXPECT_EQ(t.CountLines(true, true), 4);
}

TEST_F(TextFixture, LeadingBlanksAreSkippedOnlyWithoutBlankLines) {
  TextObject t(0, 0);
  t.Append(std::string("  a\r\n\r\n\tb\r\n"), false);
  // Without blank lines the reader skips every byte up to the space character before a line, so
  // indentation and empty lines disappear together.
  EXPECT_EQ(Lines(t, false), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Lines(t, true), (std::vector<std::string>{"  a", "", "        b"}));  // tab expanded
}

TEST_F(TextFixture, VerticalTabEndsTheLineAndIsReplaced) {
  TextObject t(0, 0);
  t.Append(std::string("ab\vcd\r\n"), false);
  EXPECT_EQ(Lines(t, true), (std::vector<std::string>{"ab", "cd"}));
  // Reading changes the stored byte: the vertical tab after "ab" becomes a line feed, so the text
  // keeps its length and later reads see an ordinary break.
  EXPECT_EQ(t.Text().find('\v'), std::string_view::npos);
}

TEST_F(TextFixture, GetLineAndIndexErrors) {
  TextObject t(0, 0);
  t.Append(std::string("one\r\ntwo\r\n\r\nfour\r\n"), false);
  // GetLine counts from 0 and builds the line index itself on first use, which is why no
  // SetLineStarts call is needed here.
  EXPECT_EQ(t.GetLine(1).str(), "two");
  EXPECT_EQ(t.GetLine(2).str(), "");
  EXPECT_EQ(t.GetLine(3).str(), "four");
  EXPECT_EQ(t.GetLine(-1).str(), "");
  EXPECT_EQ(ErrorCode(), kErrLineOutOfRange);
  ClearError();
  TextObject fresh(0, 0);
  // GetLineAt never builds the index, so an object that was not indexed reports that instead of a
  // range error.
  EXPECT_EQ(fresh.GetLineAt(0, false, true), nullptr);
  EXPECT_EQ(ErrorCode(), kErrLineIndexMissing);
  ClearError();
}

TEST_F(TextFixture, LineIndexIsBuiltOnlyOnTheInterfaceThread) {
  TextObject t(0, 0);
  t.Append(std::string("a\r\nb\r\n"), false);
  // Off the interface thread the call returns 0 without counting; with the flag back, the two
  // terminators give 2.
  CurrentThreadContext().isInterfaceThread = 0;
  EXPECT_EQ(t.SetLineStarts(true), 0);
  CurrentThreadContext().isInterfaceThread = 1;
  EXPECT_EQ(t.SetLineStarts(true), 2);
}

TEST_F(TextFixture, LineAndOffsetConversionsCountCrLfAsOne) {
  TextObject t(0, 0);
  t.Append(std::string("ab\r\ncd\r\nef"), false);
  EXPECT_EQ(t.LineOfOffset(0), 1);
  EXPECT_EQ(t.LineOfOffset(2), 1);
  EXPECT_EQ(t.LineOfOffset(3), 2);  // a, b, CR LF
  EXPECT_EQ(t.LineOfOffset(6), 3);
  EXPECT_EQ(t.OffsetOfLine(1), 0);
  EXPECT_EQ(t.OffsetOfLine(2), 3);
  EXPECT_EQ(t.OffsetOfLine(3), 6);
  // The text has three lines, so asking for the fourth gives -1.
  EXPECT_EQ(t.OffsetOfLine(4), -1);
}

TEST_F(TextFixture, ClearAndCopies) {
  TextObject t(0, 0);
  t.Append(vstring("abc"), true, false);
  t.SetFixedPitch(true);
  // Copy hands over a new object that the caller must delete, so the smart pointer takes it.
  std::unique_ptr<nobject> copy(t.Copy());
  auto* c = dynamic_cast<TextObject*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Text(), "abc\r\n");
  EXPECT_TRUE(c->FixedPitch());
  c->AppendText(c);  // appending itself doubles the text
  EXPECT_EQ(c->Text(), "abc\r\nabc\r\n");
  t.Clear();
  EXPECT_EQ(t.Length(), 0u);
  // An empty text still holds one byte, the closing zero.
  EXPECT_EQ(t.Capacity(), 1u);
  t.SetText("plain");
  EXPECT_EQ(t.Text(), "plain");
}

// With normalizing on, the expected texts end in one blank line, whatever the file ended with:
// "hello" with one break gains another, "xy" with none gains two, and several blank lines shrink
// to one. An empty file gives just two breaks.
TEST_F(TextFixture, ReadFileSkipsByteOrderMarksAndNormalizes) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"\xEF\xBB\xBFhello\r\n", "hello\r\n\r\n"},
      {"\xFE\xFFxy", "xy\r\n\r\n"},
      {"one\rtwo\n\n\n  \n", "one\r\ntwo\r\n\r\n"},
      {"", "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    TextObject t(0, 0);
    ASSERT_TRUE(t.ReadFile(File("in.txt", c.bytes), true, false, true)) << c.text;
    EXPECT_EQ(t.Text(), c.text);
  }
  TextObject raw(0, 0);
  // The byte order mark goes even without normalizing, but the lone CR stays. The literal is split
  // because the "a" would otherwise be read as another digit of the hex escape.
  ASSERT_TRUE(raw.ReadFile(File("raw.txt", "\xEF\xBB\xBF" "a\rb"), false, false, true));
  EXPECT_EQ(raw.Text(), "a\rb");
}

TEST_F(TextFixture, ReadFileRefusesControlBytesAndKeepsTheText) {
  TextObject t(0, 0);
  t.Append(vstring("kept"), false, false);
  // The explicit length 9 is needed because the zero byte would end an ordinary C string after
  // "ab". The refused load must leave "kept" in place.
  EXPECT_FALSE(t.ReadFile(File("bin.txt", std::string("ab\0cdefgh", 9)), true, false, true));
  EXPECT_EQ(ErrorCode(), 141);
  ClearError();
  EXPECT_EQ(t.Text(), "kept");
  EXPECT_FALSE(t.ReadFile((folder / "missing.txt").string(), true, false, true));
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
}

TEST_F(TextFixture, AppendProcLoadsFilesAndLines) {
  TextObject t(0, 0);
  // A line loses its outer blanks and then its quotes, and gains a CR LF.
  t.LoadText(vstring("  \"first line\"  "), false);
  t.LoadText(vstring(File("more.txt", "x\ny")), true);
  EXPECT_EQ(t.Text(), "first line\r\nx\ny\r\n\r\n");
  const std::string missing = (folder / "none.txt").string();
  t.LoadText(vstring(missing), true);
  EXPECT_EQ(ErrorCode(), 1035);
  // The error state carries the path of the file that could not be loaded, so a message can name
  // it.
  EXPECT_EQ(CurrentErrorState().name.str(), missing);
  ClearError();
  // The four terminators are the CR LF after the first line, the LF after "x" and the two CR LF
  // after "y". The failed load added nothing.
  EXPECT_EQ(t.CountLines(true, false), 4);
}

TEST_F(TextFixture, SaveWritesTheBytesAndRefusesAnExistingFileWithoutOverwrite) {
  TextObject t(0, 0);
  t.Append(vstring("line"), true, false);
  const std::string path = (folder / "out.txt").string();
  ASSERT_TRUE(t.SaveTextFile(path, false));
  // The CR LF held in memory is written as a single LF.
  EXPECT_EQ(read_all(path), "line\n");
  EXPECT_FALSE(t.SaveTextFile(path, false));
  EXPECT_EQ(ErrorCode(), 802);
  ClearError();
  t.Append(vstring("two"), true, false);
  ASSERT_TRUE(t.SaveTextFile(path, true));
  // Overwriting replaces the whole file with the current text, so "line" appears once.
  EXPECT_EQ(read_all(path), "line\ntwo\n");
}

TEST_F(TextFixture, ProcsAndMembersThroughTheObjectSurface) {
  TextObject t(0, 0);
  int code = t.ViewCodeByName(vstring("APPEND"));
  run_object_method(t, code, "METHOD", {}, vstring("alpha"));
  code = t.ViewCodeByName(vstring("APPEND"));
  run_object_method(t, code, "METHOD", {}, vstring("beta"));
  MemberResult r;
  int member = 0;
  t.LookupMember(vstring("@LINECOUNT"), &member);
  t.GetAttribute(r, vstring("@LINECOUNT"), vstring(), member);
  EXPECT_EQ(r.kind, MemberResult::Kind::Number);
  // Each appended word brought its own line break, so two calls give two lines.
  EXPECT_EQ(r.number, 2);
  t.LookupMember(vstring("@LINE"), &member);
  t.GetAttribute(r, vstring("@LINE"), vstring("1"), member);
  EXPECT_EQ(r.text.str(), "alpha");
  t.GetAttribute(r, vstring("@LINE"), vstring("0"), member);
  // "@LINE" counts from 1, unlike GetLine, so "0" is out of range.
  EXPECT_EQ(ErrorCode(), kErrLineOutOfRange);
  ClearError();
  const std::string path = (folder / "saved").string();
  code = t.ViewCodeByName(vstring("SAVE"));
  run_object_method(t, code, "METHOD", {}, vstring(path));
  // A name without an extension gets ".txt" when no format is given.
  EXPECT_EQ(read_all(path + ".txt"), "alpha\nbeta\n");
  code = t.ViewCodeByName(vstring("CLEAR"));
  run_object_method(t, code, "METHOD", {}, vstring());
  EXPECT_EQ(t.Length(), 0u);
}

// SAVE writes the format T= or the name's extension names; a name of another format, or one that
// contradicts T=, fails without a file.
TEST_F(TextFixture, SaveWritesTheFormatItsNameSays) {
  TextObject t(0, 0);
  t.Append(vstring("a < b & c"), true, false);
  // One SAVE call: the option word, the name passed in, the file expected on disk and a piece of
  // text that file must contain.
  struct Case {
    const char* options;
    const char* name;
    const char* file;  // written file; null: the save fails
    const char* mark;
  } const cases[] = {
      {"", "p.htm", "p.htm", "a &lt; b &amp; c<br>"},
      {"t=html", "q", "q.html", "</html>"},
      {"", "r.rtf", "r.rtf", "{\\rtf1"},
      {"T=PDF", "s", "s.pdf", "%PDF"},
      {"t=tex", "u", "u.tex", "\\documentclass"},
      {"", "v.md", "v.md", "a < b & c"},
      {"", "w.log", "w.log", "a < b & c\n"},
      {"", "x.xlsx", nullptr, nullptr},
      {"t=md", "y.txt", nullptr, nullptr},
      {"t=xlsx", "z", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Some cases end with an error pending, which would otherwise carry over into the next save.
    ClearError();
    int code = t.ViewCodeByName(vstring("SAVE"));
    std::vector<std::string> words;
    if (*c.options) words.push_back(c.options);
    run_object_method(t, code, "SAVE", words, vstring((folder / c.name).string()));
    if (!c.file) {
      EXPECT_NE(ErrorCode(), 0) << c.name;
      // Earlier cases have already filled the folder, so the test on the name itself is what shows
      // that nothing was written.
      EXPECT_TRUE(std::filesystem::is_empty(folder) || !std::filesystem::exists(folder / c.name)) << c.name;
      continue;
    }
    EXPECT_EQ(ErrorCode(), 0) << c.name << " " << ErrorMessage().str();
    EXPECT_NE(read_all((folder / c.file).string()).find(c.mark), std::string::npos) << c.file;
  }
  ClearError();
}

TEST_F(TextFixture, StatementReaderSkipsKeywordLinesCommentsAndBlanks) {
  TextObject t(0, 0);
  t.Append(std::string("param c(1) 0.5\r\n@inst z\r\n\r\n' a comment\r\ny = c(1)*x 'fit\r\n"), false);
  std::vector<std::string> statements;
  for (const vstring* s = t.FirstStatement(); s; s = t.NextStatement()) statements.push_back(s->str());
  // Only the last line is a statement, and its trailing comment and the blank before it are cut
  // off.
  EXPECT_EQ(statements, (std::vector<std::string>{"y = c(1)*x"}));
}

TEST_F(TextFixture, FindAllAndReplaceAll) {
  TextObject t(0, 0);
  t.Append(std::string("aXbXXc"), false);
  std::vector<int> at;
  ASSERT_TRUE(t.FindAll("X", at));
  EXPECT_EQ(at, (std::vector<int>{1, 3, 4}));
  t.ReplaceAll("X", "123");
  // Three occurrences take the text from 6 to 12 bytes; the next call shrinks it back to 6.
  EXPECT_EQ(t.Text(), "a123b123123c");  // two bytes more per occurrence
  t.ReplaceAll("123", "-");
  EXPECT_EQ(t.Text(), "a-b--c");
  TextObject marks(0, 0);
  marks.Append(std::string("[.BP.][.BP.]"), false);
  // The pattern is matched literally, brackets and dots included, and an empty replacement deletes
  // both marks.
  marks.ReplaceAll("[.BP.]", "");
  EXPECT_EQ(marks.Length(), 0u);
  TextObject overlap(0, 0);
  overlap.Append(std::string("aaaa"), false);
  // FindAll replaces the contents of the vector, since the positions of the earlier search are
  // gone.
  ASSERT_TRUE(overlap.FindAll("aa", at));
  EXPECT_EQ(at, (std::vector<int>{0, 2}));  // occurrences do not overlap
}

TEST_F(TextFixture, WordListFormats) {
  struct Case {
    std::string bytes, format, words;
  } cases[] = {
      {"a,b\nc", ",", "a \"b c  \""},          // commas only: line breaks stay inside the item
      {"one\ntwo\n", "", "one two"},            // detected: line breaks
      {"x\ty,z\n", "", "x \"y,z  \""},          // a tab beats the comma
      {"say \"hi\"\n", "lines", "\"say \"\"hi\"\"\""},
      {"keep,as is", "RAW", "keep,as is\r\n\r\n"},
  };
  // Items that contain blanks come back in quotes, with quotes inside them doubled. RAW returns
  // the text without splitting it, including the closing line breaks added on loading.
  for (const Case& c : cases) {
    std::string words;
    ASSERT_TRUE(read_word_list(words, File("w.txt", c.bytes), c.format)) << c.format;
    EXPECT_EQ(words, c.words) << c.format;
  }
  std::string words;
  // A missing file gives false and leaves the error pending, so it is cleared afterwards.
  EXPECT_FALSE(read_word_list(words, (folder / "no.txt").string(), ""));
  ClearError();
}

}  // namespace
