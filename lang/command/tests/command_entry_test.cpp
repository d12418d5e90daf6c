/*
 * Checks what happens to a command line around its execution: names in braces are replaced by
 * values, passwords are masked, and a typed line that fails is reported in a message. Except for
 * the masking table, the tests run on the program fixture, whose context supplies the page for
 * named objects, whose session collects output and whose box collects messages.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_entry.h"
#include "lang/command/command_processor.h"
#include "lang/command/tests/program_run_fixture.h"

namespace {

TEST(MaskCommandSecrets, PasswordsNeverAppearInTheClear) {
  const struct {
    const char* line;
    const char* masked;
  } cases[] = {
      {"dbpassword secret", "DBPASSWORD *****"},
      {"dbopen(type=odbc, s=server, u=me, p=secret) mydb", "dbopen(type=odbc, s=server, u=me, p=*****) mydb"},
      {"dbopen(p=\"a b\") x", "dbopen(p=*****) x"},
      {"wfopen(type=odbc) \"DSN=x;UID=me;PWD=topsecret;\"", "wfopen(type=odbc) \"DSN=x;UID=me;PWD=*****;\""},
      {"fetch(password = hush) db::x", "fetch(password = *****) db::x"},
      {"genr p=1", "genr p=1"},
      {"scalar x = 1", "scalar x = 1"},
  };
  // Masking depends on where the text stands: p= is hidden as an option of DBOPEN, but "genr p=1"
  // is an assignment and stays as typed.
  for (const auto& c : cases) EXPECT_EQ(mask_command_secrets(c.line), c.masked) << c.line;
}

using BraceSubstitution = ProgramRunTest;

TEST_F(BraceSubstitution, NamesInBraces) {
  ExecutionHandler handler(context, false);
  context.Page().AddToList(*new Scalar(2.5), ObjectHolder::List::Main);
  // Stored as HALF and asked for as {half}, so the lookup must ignore case.
  auto* s = new Scalar(2.5);
  s->RenameIn(&context.Page(), vstring("HALF"), true, true);
  auto* t = new StringObj(vstring("{HALF}"));
  t->RenameIn(&context.Page(), vstring("LITERAL"), true, true);
  const struct {
    const char* text;
    const char* result;
    int code;
  } cases[] = {
      {"x{half}y", "x2.5y", 0},
      {"{ half }", "2.5", 0},
      {"\"{half}\" {half}", "\"{half}\" 2.5", 0},
      {"{literal}", "{HALF}", 0},  // a string's text is not substituted again
      {"{nothing}", "", kErrNotStringOrScalar},
      {"a}b", "", kErrUnmatchedBraces},
      {"{half", "", kErrUnmatchedBraces},
      {"no braces", "no braces", 0},
  };
  for (const auto& c : cases) {
    ClearError();
    vstring text(c.text);
    substitute_braces(text, 0);
    EXPECT_EQ(ErrorCode(), c.code) << c.text;
    // The text is compared only after success; what a failed substitution leaves in it is not laid
    // down here.
    if (!c.code) EXPECT_EQ(text.str(), c.result) << c.text;
  }
  ClearError();
  // A name of 501 characters must end in the same error as an unknown name.
  vstring longName("{" + std::string(501, 'A') + "}");
  substitute_braces(longName, 0);
  EXPECT_EQ(ErrorCode(), kErrNotStringOrScalar);
  ClearError();
}

TEST_F(BraceSubstitution, ProgramVariablesInsideAProgram) {
  EXPECT_TRUE(RunText("%s = \"ab\"\n!n = 3\nlogmsg {%s} {!n} %s !n !undefined \"%s\"\n"));
  // Braces insert the bare text ab, while %s alone inserts it with its quotes. A variable that was
  // never set stays as written, and so does %s inside quotes.
  EXPECT_EQ(session.text, "ab 3 \"ab\" 3 !undefined \"%s\"\n");
}

TEST_F(BraceSubstitution, TypedLinesThatCannotRun) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"if 1 then", "Flow of control statement executed from the command line"},
      {"frobnicate the data", "FROBNICATE is not defined or is an illegal command"},
      {"= 1 +", "Syntax error"},
      {"pon", "PON can only be used in programs"},
  };
  for (const auto& c : cases) {
    box.messages.clear();
    execute_command_line(context, vstring(c.line), true);
    ASSERT_EQ(box.messages.size(), 1u) << c.line;
    EXPECT_NE(box.messages[0].find(c.message), std::string::npos) << box.messages[0];
  }
}

TEST_F(BraceSubstitution, TypedCommandsAreCapturedMasked) {
  // The capture is shared by the process, so lines left by earlier tests would spoil the count
  // below.
  clear_command_capture();
  execute_command_line(context, vstring("dbpassword hush"), true);
  execute_command_line(context, vstring("show x"), true);
  execute_command_line(context, vstring("scalar x = 1"), true);
  // Three lines are typed and two are kept: "show x", typed before x exists, leaves no entry.
  ASSERT_EQ(command_capture().size(), 2u);
  EXPECT_EQ(command_capture()[0], "DBPASSWORD *****");
  EXPECT_EQ(command_capture()[1], "scalar x = 1");
}

}  // namespace
