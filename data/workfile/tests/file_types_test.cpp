// File types by option and extension, workfile extension resolution, backup names and copies,
// the overwrite question and the overwrite rules of a save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/file_types.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"

namespace {

// A temporary directory that lives as long as the object; the destructor removes it with
// everything the test put in it.
class Folder {
public:
  Folder() {
    // mkdtemp writes the generated letters over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char templ[] = "/tmp/tabrix-ftypes-XXXXXX";
    path_ = mkdtemp(templ);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next call looks at the file.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }
  std::string Read(const std::string& name) const {
    // A missing file reads as an empty string, since the iterator then starts at its end.
    std::ifstream in(File(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  std::string path_;
};

// Installs itself as the object environment for as long as it lives. The destructor sets the
// environment to null and not to the one before it, so two of these must not overlap.
class ScriptedEnvironment : public ObjectEnvironment {
public:
  ScriptedEnvironment() { set_object_environment(this); }
  ~ScriptedEnvironment() override { set_object_environment(nullptr); }
  bool ProgramRunning() const override { return program; }
  // Records the question and counts it, then returns the prepared answer: 6 lets an overwrite go
  // ahead and 7 declines it.
  int AskYesNo(const vstring& q) override {
    last = q.str();
    ++asked;
    return answer;
  }
  bool program = false;
  int answer = 6;
  int asked = 0;
  std::string last;
};

class FileTypes : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override {
    // Keeps the next test from starting with this test's page as the current one.
    set_current_workfile(nullptr);
    ClearError();
  }
};

TEST_F(FileTypes, TypesFromOptionsAndExtensions) {
  // The flag workfile tells the detection that a workfile is being opened, which can change the
  // answer: "type=txt" is a dataset with it and a text file without it. The expected format is -1
  // unless the option names a particular one, as "type=raw" does with 113.
  struct Case {
    const char* name;
    const char* options;
    bool workfile;
    int type;
    int format;
  } cases[] = {
      {"data.WF1", "", true, kFileWorkfile, -1},  {"data.wf2", "", true, kFileKeyedWorkfile, -1},
      {"old.wf", "", true, kFileQuilbran, -1},    {"a.macw", "", false, kFileMac, -1},
      {"x.BN7", "", false, kFileGiveWin, -1},     {"x.jsonlegacy", "", false, kFileJsonLegacy, -1},
      {"x.csv", "", false, kFileUnknown, -1},     {"x", "type=raw", true, kFileDataset, 113},
      {"x", "type=txt", true, kFileDataset, -1},  {"x", "t=txt", false, kFileText, -1},
      {"x", "type=\"wf2\"", false, kFileKeyedWorkfile, -1}, {"x", "type=tbdb", false, kFileDatabase, -1},
      {"x.wf1", "p", false, kFileProgram, -1},    {"x.wf1", "e", false, kFileDatabase, -1},
      {"x.wf1", "T", true, kFileDataset, -1},     {"x.wf1", "d", false, kFileQuilbran, -1},
      {"", "", false, kFileUnknown, -1},
      // A keyword of the dataset library: its reader decides (and refuses what it does not know).
      {"x.wf1", "type=excel", true, kFileDataset, -1},
  };
  // Several rows set an option against the extension, and the option wins: "x.wf1" with "p" is a
  // program although its extension alone would make it a workfile.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.options);
    CommandOptions options;
    // An empty option text becomes an empty list, not a list holding one empty word.
    ASSERT_TRUE(options.Fill(*c.options ? std::vector<std::string>{c.options} : std::vector<std::string>{},
                             kFileTypeOptions, "WFOPEN"));
    // Starts at 0, so an expected -1 shows that the call wrote it.
    int format = 0;
    EXPECT_EQ(detect_file_type(vstring(c.name), options, c.workfile, &format), c.type);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(ErrorCode(), 0);
  }
  CommandOptions nonsense;
  // Filling accepts any value after "type="; the detection is what refuses an unrecognized one. It
  // also takes a null format pointer.
  ASSERT_TRUE(nonsense.Fill({"type=nonsense"}, kFileTypeOptions, "OPEN"));
  EXPECT_EQ(detect_file_type(vstring("x"), nonsense, false, nullptr), kFileUnknown);
  EXPECT_EQ(ErrorCode(), kErrUnrecognizedFormat);
  ClearError();
  // Letters that name no kind, and a letter written with a value, are no file-type options.
  for (const char* word : {"x", "p=1"}) {
    CommandOptions refused;
    EXPECT_FALSE(refused.Fill({word}, kFileTypeOptions, "OPEN")) << word;
    EXPECT_EQ(ErrorCode(), kErrUnknownOption) << word;
    ClearError();
  }
  EXPECT_EQ(format_to_file_type(215), kFileKeyedWorkfile);
  EXPECT_EQ(format_to_file_type(150), kFileDataset);
  EXPECT_EQ(format_to_file_type(42), kFileOtherDatabase);
  EXPECT_EQ(format_to_file_type(-5), kFileUnknown);
  EXPECT_STREQ(file_type_keyword(kFileDatabase), "tbdb");
  // A type without a keyword gives an empty string, not a null pointer, which this comparison
  // would reject.
  EXPECT_STREQ(file_type_keyword(kFileWorkfile), "");
}

TEST_F(FileTypes, BareWorkfileNamesTakeTheFormThatExists) {
  Folder dir;
  const vstring bare(dir.File("data"));
  // With neither file on disk the flag decides: false gives the ".wf1" form and true the keyed
  // one.
  EXPECT_EQ(resolve_workfile_extension(bare, false), kFileWorkfile);
  EXPECT_EQ(resolve_workfile_extension(bare, true), kFileKeyedWorkfile);
  dir.Write("data.wf2", "x");
  // Only "data.wf2" exists now, so it is chosen although the flag asks for the other form. Once
  // both exist the flag decides again.
  EXPECT_EQ(resolve_workfile_extension(bare, false), kFileKeyedWorkfile);
  dir.Write("data.wf1", "x");
  EXPECT_EQ(resolve_workfile_extension(bare, false), kFileWorkfile);
  EXPECT_EQ(resolve_workfile_extension(bare, true), kFileKeyedWorkfile);
  EXPECT_EQ(resolve_workfile_extension(vstring("x.WF2"), false), kFileKeyedWorkfile);
  EXPECT_EQ(resolve_workfile_extension(vstring("x.prg"), false), kFileUnknown);
  EXPECT_EQ(ensure_extension(vstring("Data"), ".wf1").str(), "Data.wf1");
  // An extension that is already there stays, even when it differs from the one asked for.
  EXPECT_EQ(ensure_extension(vstring("Data.WF2"), ".wf1").str(), "Data.WF2");
}

TEST_F(FileTypes, BackupNamesAndCopies) {
  // The tilde takes the place of the extension's first letter, so ".wf1" becomes ".~f1". With no
  // letter to replace, the name just ends in ".~".
  EXPECT_EQ(backup_name(vstring("/d/data.wf1")).str(), "/d/data.~f1");
  EXPECT_EQ(backup_name(vstring("/d/notes")).str(), "/d/notes.~");
  EXPECT_EQ(backup_name(vstring("/d/notes.")).str(), "/d/notes.~");
  // The dot belongs to a directory here and must not be taken for the start of an extension.
  EXPECT_EQ(backup_name(vstring("/d.x/notes")).str(), "/d.x/notes.~");
  Folder dir;
  EXPECT_FALSE(make_backup_copy(vstring(dir.File("none.wf1"))));
  dir.Write("a.wf1", "first");
  ASSERT_TRUE(make_backup_copy(vstring(dir.File("a.wf1"))));
  EXPECT_EQ(dir.Read("a.~f1"), "first");
  // Changes the original after the copy was made, so that reading "first" again proves the
  // restore.
  dir.Write("a.wf1", "second");
  ASSERT_TRUE(restore_backup_copy(vstring(dir.File("a.wf1"))));
  EXPECT_EQ(dir.Read("a.wf1"), "first");
}

TEST_F(FileTypes, OverwriteQuestionKeepsThePathAsGiven) {
  Folder dir;
  ScriptedEnvironment env;
  const vstring path(dir.File("Mixed Case.WF1"));
  EXPECT_TRUE(confirm_overwrite(path));  // no file: nothing to ask
  EXPECT_EQ(env.asked, 0);
  dir.Write("Mixed Case.WF1", "x");
  env.answer = 7;
  EXPECT_FALSE(confirm_overwrite(path));
  EXPECT_EQ(env.last, "File '" + path.str() + "' already exists.\r\n\r\nOverwrite?");
  env.program = true;
  // A running program gets its yes without a question: the prepared answer is still 7 and the
  // count stays at 1.
  EXPECT_TRUE(confirm_overwrite(path));
  EXPECT_EQ(env.asked, 1);
}

TEST_F(FileTypes, SaveOverwriteRulesAndBackups) {
  Folder dir;
  ScriptedEnvironment env;
  workbook book;
  auto page = std::make_unique<workfile>();
  page->InitializeUndated(3);
  book.AddPage(std::move(page));
  const std::string path = dir.File("data.wf1");
  dir.Write("data.wf1", "old");
  // No question is put while a program runs, so the refusal that follows comes from "mode=create"
  // alone.
  env.program = true;
  CommandOptions create;
  ASSERT_TRUE(create.Fill({"mode=create"}, kWorkfileSaveOptions, "WFSAVE"));
  EXPECT_FALSE(save_workbook(book, vstring(path), create, true));
  EXPECT_EQ(ErrorCode(), kErrAlreadyExists);
  ClearError();
  EXPECT_EQ(dir.Read("data.wf1"), "old");
  env.program = false;
  env.answer = 7;
  EXPECT_FALSE(save_workbook(book, vstring(path), {}, true));
  // Declining the question fails the save too, but with kErrSilent in place of an "already exists"
  // error.
  EXPECT_EQ(ErrorCode(), kErrSilent);
  ClearError();
  EXPECT_EQ(dir.Read("data.wf1"), "old");
  env.answer = 6;
  set_workfile_backups(true);
  // The result is kept in a variable so that backups are switched off again before the assertion
  // can leave the test.
  const bool saved = save_workbook(book, vstring(path), {}, true);
  set_workfile_backups(false);
  ASSERT_TRUE(saved) << ErrorCode();
  EXPECT_EQ(dir.Read("data.~f1"), "old");
  // Opening the file shows that the new workfile has replaced the text "old", which by now is only
  // in the backup.
  EXPECT_NE(open_workbook(vstring(path)), nullptr);
}

}  // namespace
