/*
 * Checks the text form of elapsed times and the way redirect_output appends commands to a text or
 * TeX file. The redirection tests share the global output settings, so the fixture saves them,
 * starts from defaults with redirection and both echo switches on, and puts them back afterwards.
 * Files go to a folder made anew for each test.
 */
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/command_echo.h"
#include "lang/command/output_redirect.h"

namespace {

TEST(FormatElapsed, MinutesSecondsAndHours) {
  const struct {
    long long ms;
    const char* text;
  } cases[] = {{59999, "00:59.999"}, {60000, "01:00.000"}, {1000, "00:01.000"},
               {3600000, "01:00:00.000"}, {3723004, "01:02:03.004"}};
  for (const auto& c : cases) {
    std::string buffer = ">";
    // The ">" must survive, since the time is appended to the buffer. 3723004 ms is 3600000 +
    // 120000 + 3000 + 4, hence 01:02:03.004; the hours appear from 3600000 on.
    format_elapsed(buffer, c.ms);
    EXPECT_EQ(buffer, std::string(">") + c.text);
  }
}

class RedirectOutputTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    dir = std::filesystem::temp_directory_path() /
          ("tabrix_redirect_test_" + std::to_string(::getpid()));  // parallel test processes
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    saved = output_settings();
    output_settings() = OutputSettings{};
    output_settings().redirectionOn = true;
    output_settings().echoTypedCommands = true;
    output_settings().echoProgramCommands = true;
  }
  void TearDown() override {
    output_settings() = saved;
    std::filesystem::remove_all(dir);
    ClearError();
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir;
  OutputSettings saved;
};

TEST_F(RedirectOutputTest, TextAppendsLines) {
  output_settings().textFile = (dir / "log.txt").string();
  redirect_output("ls y c", false);
  redirect_output("show x", false);
  // A blank line separates two entries, but none precedes the first or follows the last.
  EXPECT_EQ(Read("log.txt"), "ls y c\n\nshow x\n");
}

TEST_F(RedirectOutputTest, TexAppendsWithoutBreaks) {
  output_settings().format = static_cast<int32_t>(RedirectFormat::Tex);
  output_settings().texFile = (dir / "log.tex").string();
  redirect_output("a_b", false);
  redirect_output("c", false);
  // The underscore is escaped for TeX, and "c" follows directly on the same line.
  EXPECT_EQ(Read("log.tex"), "a\\_bc");
}

TEST_F(RedirectOutputTest, ProgramCommandsNeedPrintOn) {
  output_settings().textFile = (dir / "log.txt").string();
  redirect_output("from program", true);
  // The echo switch for program commands is already on in SetUp; without printOn nothing is
  // written and the file is not even created.
  EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
  output_settings().printOn = true;
  redirect_output("from program", true);
  EXPECT_EQ(Read("log.txt"), "from program\n");
}

TEST_F(RedirectOutputTest, MissingFileNameAndUnopenableFile) {
  redirect_output("x", false);
  EXPECT_EQ(ErrorCode(), kErrNamedMessage);
  ClearError();
  output_settings().textFile = (dir / "no such folder" / "log.txt").string();
  redirect_output("x", false);
  // A file that cannot be opened leaves no error, unlike the missing name above.
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
