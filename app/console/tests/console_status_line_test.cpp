// The console's status line on a terminal and in a piped session.
#include "app/console/console_status_line.h"

#include <gtest/gtest.h>

#include <sstream>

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
  }
  EXPECT_EQ(pipedErr.str(), "");  // piped sessions keep their output unchanged
}

}  // namespace
