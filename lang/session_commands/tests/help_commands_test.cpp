/*
 * Checks how the help map turns command, function and object-kind names into page addresses, and
 * how keyword lists and full addresses are built. The fixture writes a small member file into a
 * temporary folder, and each map test fills a fresh map from that folder, or from a missing one,
 * and looks names up. The last two tests need no folder and call the text helpers directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/object_commands/object_command_registration.h"
#include "lang/session_commands/help_commands.h"

namespace {

class HelpMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_object_commands();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    folder = std::filesystem::temp_directory_path() / ("tabrix-help-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / "datamembers.txt");
    // The section headings have stray spaces and mixed case on purpose, while the look-ups use
    // upper case. @name stands in both sections with different anchors, so a mix-up of the
    // sections would show.
    file << "  [matrix]  \n@name Name_Anchor\n\n@rows Rows\n[Scalar]\n@name Other\n";
    ClearError();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    ClearError();
  }
  std::filesystem::path folder;
};

TEST_F(HelpMapTest, PagesOfCommandsFunctionsAndKinds) {
  CmdMap map;
  map.FillCommands("", folder.string(), false);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(map.Lookup("COMMANDS.COPY"), "commandcmd-copy.html");
  EXPECT_EQ(map.Lookup("COMMANDS.ALPHA"), "alphacmd-alpha_2.html");  // a declaration (flags 20)
  EXPECT_EQ(map.Lookup("COMMANDS.AREA"), "graphmaster-area.html");   // a graph command (flags 12)
  EXPECT_EQ(map.Lookup("COMMANDS.D"), "");                            // flags 1: not listed
  EXPECT_EQ(map.Lookup("FUNCTIONS.@ABS"), "functionref_a-@abs.html");
  EXPECT_EQ(map.Lookup("MATRIX"), "matrixcmd-Matrix.html");
  // The anchor follows an encoded # (%23) and the online prefix ww: Name_Anchor becomes
  // %23wwName_Anchor.
  EXPECT_EQ(map.Lookup("MATRIX.@NAME"), "matrixcmd-Matrix.html%23wwName_Anchor");
  EXPECT_EQ(map.Lookup("MATRIX.LABEL"), "matrixcmd-label.html");
  EXPECT_EQ(map.Lookup("SCALAR.@NAME"), "scalarcmd-Scalar.html%23wwOther");
  EXPECT_EQ(map.Lookup("SCALAR.@TYPE"), "scalarcmd-Scalar.html");  // no anchor for it
}

TEST_F(HelpMapTest, LocalHelpAnchorsHaveNoOnlinePrefix) {
  CmdMap map;
  map.FillCommands("", folder.string(), true);
  EXPECT_EQ(map.Lookup("MATRIX.@NAME"), "matrixcmd-Matrix.html%23Name_Anchor");
}

// A missing member file sets an error but does not stop the fill: command pages are there, member
// entries give an empty string.
TEST_F(HelpMapTest, MissingMemberFileStillListsCommands) {
  CmdMap map;
  map.FillCommands("", (folder / "none").string(), false);
  EXPECT_EQ(ErrorCode(), kErrNotOnDisk);
  ClearError();
  EXPECT_EQ(map.Lookup("COMMANDS.COPY"), "commandcmd-copy.html");
  EXPECT_EQ(map.Lookup("MATRIX.@NAME"), "");
}

TEST_F(HelpMapTest, FilledOnlyOnce) {
  CmdMap map;
  map.FillCommands("", folder.string(), false);
  const size_t size = map.GetMap().size();
  // The second call asks for local anchors, yet the ww prefix stays: the first fill decides the
  // form for the life of the map.
  map.FillCommands("", folder.string(), true);
  EXPECT_EQ(map.GetMap().size(), size);
  EXPECT_EQ(map.Lookup("MATRIX.@NAME"), "matrixcmd-Matrix.html%23wwName_Anchor");
}

// CO matches nothing because a filter must cover the whole name, while CO* finds copy and coint.
// HIDDEN, with flags 2, is left out even under the empty filter.
TEST(HelpKeywordNames, FilterMatchesWholeNamesWithWildcards) {
  const KeywordEntry entries[] = {{"COPY", 0, 0, 0}, {"COINT", 0, 0, 0}, {"HIDDEN", 0, 0, 2}, {"BAR", 0, 0, 4},
                                  {nullptr, 0, 0, 0}};
  const KeywordTable table{entries, 5};
  std::string words;
  append_keyword_names(words, table, "", true);
  EXPECT_EQ(words, " copy coint bar#12");
  // Names are appended to what the string holds, so the earlier list has to go first.
  words.clear();
  append_keyword_names(words, table, "CO", false);
  EXPECT_EQ(words, "");
  append_keyword_names(words, table, "CO*", false);
  EXPECT_EQ(words, " copy coint");
}

TEST(HelpAddress, OnlineAndLocal) {
  EXPECT_EQ(help_page_address("commandcmd-copy.html", false),
            "https://www.tabrix.org/help/helpintro.html#page/content/commandcmd-copy.html");
  const std::string local = help_page_address("commandcmd-copy.html", true);
  EXPECT_NE(local.find("Tabrix14Help.chm::/commandcmd-copy.html"), std::string::npos);
}

}  // namespace
