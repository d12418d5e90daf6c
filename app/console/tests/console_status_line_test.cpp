// The console's status line on a terminal and in a piped session.
#include "app/console/console_status_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(ConsoleStatusLineTest, ShowsInPlaceOnATerminalAndWipesBeforeOutput) {
  std::ostringstream out, err;
  {
    ConsoleStatusLine line(out, err, true);
    line.SetText("working\n1");
    out << "result\n";
    line.SetText("");
  }
  EXPECT_EQ(err.str(), "\rworking 1\x1b[K\r\x1b[K");
  EXPECT_EQ(out.str(), "result\n");
  std::ostringstream pipedOut, pipedErr;
  {
    ConsoleStatusLine line(pipedOut, pipedErr, false);
    line.SetText("working");
    line.SetText("more", true);
    line.Flush();
  }
  EXPECT_EQ(pipedErr.str(), "");  // piped sessions keep their output unchanged
}

// A status line over a clock the test moves.
struct TimedLine {
  explicit TimedLine(int columns = 0) : line(out, err, true, [columns] { return columns; }, [this] { return now; }) {}
  std::ostringstream out, err;
  double now = 100;
  ConsoleStatusLine line;
};

std::string drawn(const std::string& text) { return "\r" + text + "\x1b[K"; }

// Texts that come faster than the line may change wait; the latest waiting one is drawn by the
// next text or break check once the shown one has stood long enough, or at once when asked.
TEST(ConsoleStatusLineTest, TextsThatComeTooFastWaitForTheirTurn) {
  TimedLine t;
  t.line.SetText("a");
  t.now += 0.1;
  t.line.SetText("b");
  t.now += 0.1;
  t.line.SetText("c");
  t.line.Flush();  // 0.2 s after "a": too soon
  EXPECT_EQ(t.err.str(), drawn("a"));
  t.now += 0.06;
  t.line.Flush();
  EXPECT_EQ(t.err.str(), drawn("a") + drawn("c"));
  t.now += 0.01;
  t.line.SetText("d");
  t.line.SetText("e", true);
  t.now += 1;
  t.line.Flush();  // "d" was replaced by "e"
  t.line.SetText("e");  // the text shown stays as it is
  EXPECT_EQ(t.err.str(), drawn("a") + drawn("c") + drawn("e"));
}

// A program that sets a text on each of thousands of statements draws a few a second.
TEST(ConsoleStatusLineTest, ALoopDrawsAFewTextsASecond) {
  TimedLine t;
  for (int i = 0; i < 10000; ++i) {
    t.line.SetText("!I successfully computed " + std::to_string(i));
    t.now += 0.0001;
  }
  size_t draws = 0;
  for (size_t at = t.err.str().find('\r'); at != std::string::npos; at = t.err.str().find('\r', at + 1)) ++draws;
  EXPECT_EQ(draws, 4u);  // 1 second: at 0, 0.25, 0.5 and 0.75
  EXPECT_EQ(t.out.str(), "");
}

// Output wipes the line and drops the text that waited: it would describe what came before.
TEST(ConsoleStatusLineTest, OutputDropsTheWaitingText) {
  TimedLine t;
  t.line.SetText("a");
  t.now += 0.1;
  t.line.SetText("b");
  t.out << "result\n";
  t.now += 1;
  t.line.Flush();
  EXPECT_EQ(t.err.str(), drawn("a") + "\r\x1b[K");
  EXPECT_EQ(t.out.str(), "result\n");
}

// A text is cut to the terminal's width less one column, by display columns and at whole
// characters, so that the carriage return always reaches its start.
TEST(ConsoleStatusLineTest, TextsAreCutToTheTerminalWidth) {
  struct Case {
    int columns;
    const char* text;
    const char* shown;
  } cases[] = {{10, "0123456789abc", "012345678"},
               {8, "Z\xC3\xBCrich ist sch\xC3\xB6n", "Z\xC3\xBCrich "},
               {6, "\xE6\x9D\xB1\xE4\xBA\xAC\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC"},
               {0, "unknown width", "unknown width"},
               {80, "tab\there", "tab here"}};
  for (const Case& c : cases) {
    TimedLine t(c.columns);
    t.line.SetText(c.text);
    EXPECT_EQ(t.err.str(), drawn(c.shown)) << c.columns;
  }
}

}  // namespace
