// Series sources: the parts of database and dataset link texts, the IMPORT command a refresh runs
// (only rebuilt from the parts, only when the user or the program asked for it), and the remarks
// a source leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_source.h"
#include "data/workfile/page.h"

namespace {

TEST(SourceSpecTest, DatabaseLinkText) {
  // The database part keeps its case while the series name is put in upper case.
  const SourceSpec spec(vstring("mydb::gdp"));
  EXPECT_TRUE(spec.IsDatabase());
  EXPECT_FALSE(spec.IsDataset());
  EXPECT_EQ(spec.Location().str(), "mydb");
  EXPECT_EQ(spec.Name().str(), "GDP");
  EXPECT_EQ(spec.ShortText().str(), "mydb::GDP");
  EXPECT_EQ(spec.CommandText(false, true, vstring()).str(), "mydb::GDP");
  const SourceSpec quoted(vstring("\"my db\"::\"x\""));
  EXPECT_EQ(quoted.Location().str(), "my db");
  // Quotes are written back only where they are needed: "my db" has a space, X does not.
  EXPECT_EQ(quoted.CommandText(false, true, vstring()).str(), "\"my db\"::X");
  EXPECT_FALSE(SourceSpec(vstring("plain")).IsDatabase());
}

TEST(SourceSpecTest, DatasetLinkText) {
  // The parts are cut apart here: the type is put in lower case, the arguments stop before @keep,
  // and the name is the one to the left of the arrow.
  const SourceSpec spec(vstring("***IMPORT(type=Excel) \"/data/f.xlsx\" range=a1 @keep x->y"));
  ASSERT_TRUE(spec.IsDataset());
  EXPECT_EQ(spec.ImportType().str(), "excel");
  EXPECT_EQ(spec.Location().str(), "/data/f.xlsx");
  EXPECT_EQ(spec.ImportArguments().str(), "range=a1");
  EXPECT_EQ(spec.Name().str(), "X");
  // The first flag gives the command to run, without the asterisks and with mode=uo added. The
  // second adds the @keep clause, whose target is the name passed in, SER, and not the y of the
  // stored text.
  EXPECT_EQ(spec.CommandText(true, true, vstring("SER")).str(),
            "IMPORT(type=excel,mode=uo) \"/data/f.xlsx\" range=a1 @keep X->SER");
  EXPECT_EQ(spec.CommandText(false, false, vstring()).str(), "***IMPORT(type=excel) \"/data/f.xlsx\" range=a1");
  EXPECT_TRUE(spec.IsRunnable());
  // A mode given by the options is kept.
  const SourceSpec moded(vstring("***IMPORT(mode=u) f.csv"));
  // The file name comes back in quotes although it was given without them.
  EXPECT_EQ(moded.CommandText(true, false, vstring()).str(), "IMPORT(mode=u) \"f.csv\"");
}

TEST(SourceSpecTest, DatasetLinkNeedsTenCharacters) {
  // The marker alone has nine characters, so at least one more must follow it.
  EXPECT_FALSE(is_dataset_link_text(vstring("***IMPORT")));
  EXPECT_TRUE(is_dataset_link_text(vstring("***IMPORT f")));
}

TEST(SourceSpecTest, TextsThatCouldCarryAnotherCommandAreNotRun) {
  // The three cases are a line break, an option list that is never closed and a quote that is
  // never closed.
  for (const char* text : {"***IMPORT f.csv\nshell rm -rf /", "***IMPORT(type=csv f.csv",
                           "***IMPORT \"f.csv\" @keep \"x"}) {
    EXPECT_FALSE(SourceSpec(vstring(text)).IsRunnable()) << text;
  }
}

// An environment that records questions and answers them as told.
class ScriptedEnvironment : public ObjectEnvironment {
public:
  bool ProgramRunning() const override { return program; }
  int AskYesNo(const vstring& question) override {
    questions.push_back(question.str());
    return answer;
  }
  bool program = false;
  // An answer of 6 lets the refresh go on and 7 stops it.
  int answer = 6;
  std::vector<std::string> questions;
};

// record_run is a free function with no object to write to, so the commands are collected in a
// global that SetUp must empty before each test.
std::vector<std::string> g_ran;
// Returning true makes the refresh see a successful import, though no file is read.
bool record_run(const vstring& command) {
  g_ran.push_back(command.str());
  return true;
}

class SourceRefreshTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    g_ran.clear();
    // The environment and the runner are set outside the fixture, and the environment is passed as
    // a pointer to a member. TearDown has to reset it before env_ is destroyed, or the pointer
    // would dangle.
    set_object_environment(&env_);
    set_source_import_runner(record_run);
    page_.InitializeUndated(3);
    s_ = std::make_unique<series>(page_);
    // This name becomes the target in the rebuilt command, as in V->DS.
    s_->SetName(vstring("DS"), false);
  }
  void TearDown() override {
    set_object_environment(nullptr);
    set_source_import_runner(nullptr);
    ClearError();
  }
  ScriptedEnvironment env_;
  workfile page_;
  std::unique_ptr<series> s_;
};

TEST_F(SourceRefreshTest, InteractiveRefreshAsksFirst) {
  ASSERT_TRUE(set_series_external_source(*s_, vstring("***IMPORT \"in.csv\" @keep v")));
  EXPECT_EQ(s_->Kind(), kSeriesDsLink);
  // A refusal still counts as one question asked, but no command reaches the runner and the
  // refresh returns false.
  env_.answer = 7;
  EXPECT_FALSE(refresh_series_source(*s_, true));
  EXPECT_EQ(env_.questions.size(), 1u);
  EXPECT_TRUE(g_ran.empty());
  env_.answer = 6;
  EXPECT_TRUE(refresh_series_source(*s_, true));
  ASSERT_EQ(g_ran.size(), 1u);
  // The command is put together again from its parts: the mode is added, the name is in upper case
  // and the series is the target.
  EXPECT_EQ(g_ran[0], "IMPORT(mode=uo) \"in.csv\" @keep V->DS");
}

TEST_F(SourceRefreshTest, ProgramRefreshesOnlyWhenAsked) {
  env_.program = true;
  ASSERT_TRUE(set_series_external_source(*s_, vstring("***IMPORT \"in.csv\"")));
  // While a program runs, the second argument decides alone: false does nothing and true runs the
  // import without a question.
  EXPECT_FALSE(refresh_series_source(*s_, false));
  EXPECT_TRUE(g_ran.empty());
  EXPECT_TRUE(refresh_series_source(*s_, true));
  EXPECT_EQ(g_ran.size(), 1u);
  EXPECT_TRUE(env_.questions.empty());
}

TEST_F(SourceRefreshTest, UnsafeDefinitionIsRefused) {
  // Storing the definition succeeds even with a line break in it. The refusal comes at the
  // refresh, before the user is asked and before anything is run.
  ASSERT_TRUE(set_series_external_source(*s_, vstring("***IMPORT \"in.csv\"\nshell touch x")));
  EXPECT_FALSE(refresh_series_source(*s_, true));
  EXPECT_NE(ErrorCode(), 0);
  EXPECT_TRUE(g_ran.empty());
  EXPECT_TRUE(env_.questions.empty());
}

TEST_F(SourceRefreshTest, DatabaseLinksFailClearlyAndKeepTheirValues) {
  // The value is set before the link is made, so the check below covers both steps: neither making
  // the link nor the failed refresh may touch it.
  s_->SetValue(1, 42);
  ASSERT_TRUE(set_series_external_source(*s_, vstring("mydb::gdp")));
  EXPECT_EQ(s_->Kind(), kSeriesDbLink);
  // The history line keeps the link text as it was typed, with gdp in lower case.
  EXPECT_EQ(s_->LastHistoryLine().str(), "DB Link: mydb::gdp");
  EXPECT_FALSE(refresh_series_source(*s_, true));
  EXPECT_EQ(ErrorCode(), kErrNamedMessage);
  EXPECT_DOUBLE_EQ(s_->Value(1), 42);
  ClearError();
  // A text with neither the :: of a database link nor the import marker is not accepted as a
  // source.
  EXPECT_FALSE(set_series_external_source(*s_, vstring("gdp")));
  EXPECT_EQ(ErrorCode(), kErrNotFound);
}

TEST_F(SourceRefreshTest, DatasetRemarksNameTheFileAndTheOriginalName) {
  ASSERT_TRUE(set_series_external_source(*s_, vstring("***IMPORT \"in.csv\" @keep v")));
  // The label is searched for parts of its text, so other remarks in it do not matter. The
  // original name appears as V, in upper case.
  const vstring label = s_->LabelText(true);
  EXPECT_NE(label.str().find("Imported from 'in.csv'"), std::string::npos) << label.str();
  EXPECT_NE(label.str().find("Original name: V"), std::string::npos) << label.str();
}

}  // namespace
