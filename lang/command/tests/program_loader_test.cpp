/*
 * Loads short program texts, plus a few files written to a temporary directory, and checks the
 * line table the loader builds: statement kinds, the jump fields target, end and related, the
 * routine list, and the error code left by a failed load. Jump fields hold line positions counted
 * from 1 over the kept lines, not source line numbers. The fixture clears the shared error state
 * around each test because the loader reports its codes there, beside its bool result. The last
 * test covers a separate word-splitting helper that needs no program.
 */
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/program_loader.h"

namespace {

class ProgramLoaderTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  bool Load(const std::string& text) { return load_program_text(text, "", program); }
  // Dereferences without a check, so n must be a loaded line, counted from 1, that has a
  // statement.
  const StatementRecord& At(int n) { return *program.Line(n)->statement; }
  LoadedProgram program;
};

TEST_F(ProgramLoaderTest, IfElseEndifTargets) {
  ASSERT_TRUE(Load("if 1 then\n a = 1\nelse\n a = 2\nendif\nb = 3\n"));
  EXPECT_EQ(At(1).kind, kStmtIf);
  EXPECT_EQ(At(1).second, 2);  // body
  EXPECT_EQ(At(1).target, 4);  // false: after the ELSE
  EXPECT_EQ(At(1).end, 5);
  EXPECT_EQ(At(3).kind, kStmtElse);
  EXPECT_EQ(At(3).target, 5);  // end of the true branch: the ENDIF
  EXPECT_EQ(At(5).target, 6);
}

TEST_F(ProgramLoaderTest, IfWithoutElseExitsAtEndif) {
  ASSERT_TRUE(Load("if 1 then\n a = 1\nendif\n"));
  // With no ELSE, the false jump lands on the ENDIF itself.
  EXPECT_EQ(At(1).target, 3);
}

TEST_F(ProgramLoaderTest, LoopsAndRelatedLines) {
  ASSERT_TRUE(Load("for !i = 1 to 2\n while 1\n  exitloop\n wend\nnext\n"));
  EXPECT_EQ(At(1).kind, kStmtFor);
  EXPECT_EQ(At(1).target, 6);
  EXPECT_EQ(At(1).end, 5);
  EXPECT_EQ(At(2).kind, kStmtWhile);
  EXPECT_EQ(At(2).target, 5);
  EXPECT_EQ(At(3).kind, kStmtExitloop);
  // Closing lines point back to their openers: WEND on 4 to WHILE on 2, NEXT on 5 to FOR on 1.
  EXPECT_EQ(At(4).related, 2);
  EXPECT_EQ(At(5).related, 1);
}

TEST_F(ProgramLoaderTest, CommentsContinuationsAndSourceLines) {
  ASSERT_TRUE(Load("' only a comment\n\na = \"it's\" + _\n  \"x\" ' trailing\nb = 1\n"));
  // The comment and blank lines are dropped and the line ending in an underscore is joined to the
  // next, so five source lines leave two.
  ASSERT_EQ(program.LineCount(), 2);
  // The apostrophe inside quotes starts no comment. The three spaces are the one before the
  // underscore and the two that indent the next line.
  EXPECT_EQ(program.Line(1)->text.str(), "a = \"it's\" +   \"x\"");
  // A joined line keeps the number of its first source line.
  EXPECT_EQ(program.Line(1)->lineNumber, 3);
  EXPECT_EQ(program.Line(2)->lineNumber, 5);
}

TEST_F(ProgramLoaderTest, SubroutinesAreListedAndSkipped) {
  ASSERT_TRUE(Load("subroutine local f(scalar !x)\n !x = 1\nendsub\ncall f(!y)\n"));
  ASSERT_EQ(program.routines.size(), 1u);
  EXPECT_EQ(program.routines[0].name.str(), "F");
  // The range starts after the header and includes the ENDSUB.
  EXPECT_EQ(program.routines[0].first, 2);
  EXPECT_EQ(program.routines[0].last, 3);
  EXPECT_TRUE(program.routines[0].local);
  EXPECT_EQ(program.Line(1)->kind, kLineSubroutineHeader);
  EXPECT_EQ(At(1).target, 4);  // the main program passes over the routine
  EXPECT_EQ(At(4).kind, kStmtCall);
  EXPECT_EQ(At(4).callee.str(), "f");
  EXPECT_EQ(At(4).target, 5);
  // The result is a position counted from 1, which leaves 0 to mean not found, while the routines
  // vector is indexed from 0.
  EXPECT_EQ(program.FindRoutine("F"), 1);
  EXPECT_EQ(program.FindRoutine("G"), 0);
}

TEST_F(ProgramLoaderTest, GotoFindsItsLabel) {
  ASSERT_TRUE(Load("goto there\na = 1\n:there\n"));
  EXPECT_EQ(At(1).target, 3);
  ClearError();
  LoadedProgram other;
  EXPECT_FALSE(load_program_text("goto nowhere\n", "", other));
  EXPECT_NE(ErrorCode(), 0);
}

TEST_F(ProgramLoaderTest, StructureErrors) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"endsub\n", kErrEndsubOutside},
      {"subroutine a\nsubroutine b\nendsub\nendsub\n", kErrNestedSubroutine},
      {"subroutine a\n x = 1\n", kErrUnendedAtEof},
      {"else\n", kErrOutsideBlock},
      {"next\n", kErrOutsideBlock},
      {"for !i = 1 to 2\nwend\n", kErrOutsideBlock},
      {"if 1 then\nsubroutine s\nendif\nendsub\n", kErrOutsideBlock},
      {"subroutine s\ninclude other\nendsub\n", kErrNotInSubroutine},
  };
  // A cleared error state and a new program for each case keep one failure from satisfying the
  // next check.
  for (const auto& c : cases) {
    ClearError();
    LoadedProgram p;
    EXPECT_FALSE(load_program_text(c.text, "", p)) << c.text;
    EXPECT_EQ(ErrorCode(), c.code) << c.text;
    EXPECT_FALSE(ErrorLineText().isNull()) << c.text;
  }
}

TEST_F(ProgramLoaderTest, UnclosedBlockIsLeftWithoutEnd) {
  // Running it is the error (the block's statement names it).
  ASSERT_TRUE(Load("for !i = 1 to 3\nx = 1\n"));
  // An end of 0 marks the missing NEXT. The load still succeeds, unlike a subroutine without
  // ENDSUB, which fails with kErrUnendedAtEof.
  EXPECT_EQ(At(1).end, 0);
}

TEST_F(ProgramLoaderTest, IncludeOnceRelativeToTheProgram) {
  // The process id keeps simultaneous runs out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tabrix_loader_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Each temporary stream closes at the end of its statement, so the files are complete before
  // they are loaded.
  std::ofstream(dir / "lib.prg") << "subroutine hello\n logmsg hi\nendsub\n";
  std::ofstream(dir / "main.prg") << "include lib\ncall hello\n";
  std::ofstream(dir / "twice.prg") << "include lib\ninclude \"lib.prg\"\n";
  ASSERT_TRUE(load_program_file((dir / "main.prg").string(), program));
  // The three lines of lib.prg take the place of the INCLUDE, and the CALL makes four.
  EXPECT_EQ(program.LineCount(), 4);
  EXPECT_EQ(program.routines.size(), 1u);
  EXPECT_EQ(program.Line(2)->lineNumber, 2);
  EXPECT_EQ(std::filesystem::path(program.Line(2)->file).filename(), "lib.prg");
  LoadedProgram twice;
  // The bare name and the quoted name with its extension resolve to the same file, so the second
  // INCLUDE is a repeat.
  EXPECT_FALSE(load_program_file((dir / "twice.prg").string(), twice));
  EXPECT_EQ(ErrorCode(), kErrIncludedTwice);
  ClearError();
  LoadedProgram missing;
  EXPECT_FALSE(load_program_file((dir / "absent").string(), missing));
  EXPECT_EQ(ErrorCode(), kErrNotFound);
  std::filesystem::remove_all(dir);
}

TEST(FirstProgramWord, WordAndSeparator) {
  char sep = 0;
  EXPECT_EQ(first_program_word("  series.ls y c", &sep), "SERIES");
  EXPECT_EQ(sep, '.');
  EXPECT_EQ(first_program_word("x = 1", &sep), "X");
  EXPECT_EQ(sep, '=');
  EXPECT_EQ(first_program_word("matrix(2,2) m", &sep), "MATRIX");
  EXPECT_EQ(sep, '(');
  EXPECT_EQ(first_program_word("stop", &sep), "STOP");
  // sep still held the parenthesis from the call above, so 0 shows that it is written even when no
  // separator follows.
  EXPECT_EQ(sep, 0);
}

}  // namespace
