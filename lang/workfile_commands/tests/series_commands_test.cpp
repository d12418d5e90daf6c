// The workfile, page, sample and series commands run through the command dispatch on an open
// workfile, as typed lines and as program lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "lang/expr/sample_condition_engine.h"
#include "lang/expr/series_generation.h"
#include "lang/object_commands/object_command_registration.h"
#include "lang/workfile_commands/workfile_command_registration.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {

class WorkfileCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_object_commands();
    register_workfile_commands();
    register_expr_sample_conditions();
    folder = std::filesystem::temp_directory_path() / ("tabrix-wfcmd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ClearError();
    ASSERT_EQ(Run("wfcreate u 5"), 0);
    ASSERT_EQ(Run("series x = @trend + 1"), 0);  // 1 2 3 4 5
  }
  void TearDown() override {
    SetUiHost(nullptr);
    close_all_workbooks();
    ClearError();
    std::filesystem::remove_all(folder);
  }

  // One command line, typed (or as a program line); the pending error code.
  int32_t Run(const std::string& line, bool inProgram = false) {
    ClearError();
    ExecutionHandler handler(context, inProgram);
    run_command(handler, vstring(line));
    return ErrorCode();
  }
  series* Series(const char* name) {
    return dynamic_cast<series*>(current_workfile()->FindObject(vstring(name), 0, false));
  }
  std::string Values(const char* name) {
    std::string text;
    const series* s = Series(name);
    if (!s) return "missing";
    for (int t = 0; t < current_workfile()->ObsCount(); ++t) {
      if (t) text += " ";
      const auto* alpha = dynamic_cast<const seriesAlpha*>(s);
      text += alpha ? alpha->Get(t).str() : program_number_text(s->Value(t));
    }
    return text;
  }
  std::string File(const char* name) { return (folder / name).string(); }

  std::filesystem::path folder;
  RecordingCommandHost session;
  ExecutionContext context{session};
};

TEST_F(WorkfileCommandsTest, FormulasFollowTheirInputs) {
  ASSERT_EQ(Run("frml f = x * 2"), 0);
  EXPECT_EQ(Values("F"), "2 4 6 8 10");
  EXPECT_EQ(series_formula(*Series("F")).str(), "X * 2");
  ASSERT_EQ(Run("genr x = 10"), 0);
  EXPECT_EQ(Values("F"), "20 20 20 20 20");
  // FRML with the name alone removes the formula: the values stay and follow nothing.
  ASSERT_EQ(Run("frml f"), 0);
  ASSERT_EQ(Run("genr x = 1"), 0);
  EXPECT_EQ(Values("F"), "20 20 20 20 20");
  // A value assigned by hand ends a formula too.
  ASSERT_EQ(Run("frml g = x + 1"), 0);
  ASSERT_EQ(Run("genr g = 0"), 0);
  ASSERT_EQ(Run("genr x = 5"), 0);
  EXPECT_EQ(Values("G"), "0 0 0 0 0");
}

TEST_F(WorkfileCommandsTest, FormulaFailuresLeaveNoNewSeries) {
  struct Case {
    const char* line;
    int32_t code;
    const char* name;
  };
  const Case cases[] = {
      {"frml loop = loop + 1", 1055, "LOOP"},
      {"frml nothing", 1747, "NOTHING"},
      {"frml bad = 1 +", 0, "BAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const int32_t code = Run(c.line);
    if (c.code) {
      EXPECT_EQ(code, c.code);
    } else {
      EXPECT_NE(code, 0);
    }
    EXPECT_EQ(Series(c.name), nullptr);
  }
  // A text formula for a missing name ends as an alpha series.
  ASSERT_EQ(Run("frml label = \"n\" + @str(x)"), 0) << ErrorMessage().str();
  ASSERT_NE(dynamic_cast<seriesAlpha*>(Series("LABEL")), nullptr);
  EXPECT_EQ(Values("LABEL"), "n1 n2 n3 n4 n5");
}

TEST_F(WorkfileCommandsTest, GenerationOverSamples) {
  // The first option of GENR that is not R is its sample.
  ASSERT_EQ(Run("genr(2 3) y = x * 10"), 0);
  EXPECT_EQ(Values("Y"), "NA 20 30 NA NA");
  ASSERT_EQ(Run("smpl if x > 3"), 0);
  ASSERT_EQ(Run("series z = 1"), 0);
  EXPECT_EQ(Values("Z"), "NA NA NA 1 1");
  EXPECT_EQ(Run("smpl"), 80);
  EXPECT_EQ(Run("genr"), 80);
  ASSERT_EQ(Run("smpl @all"), 0);
  // R runs backwards: each value reads the one after it, already computed.
  ASSERT_EQ(Run("series back = 0"), 0);
  ASSERT_EQ(Run("genr(1 4) back = back(1) + 1"), 0);
  EXPECT_EQ(Values("BACK"), "1 1 1 1 0");
  ASSERT_EQ(Run("genr back = 0"), 0);
  ASSERT_EQ(Run("genr(r, 1 4) back = back(1) + 1"), 0);
  EXPECT_EQ(Values("BACK"), "4 3 2 1 0");
  ASSERT_EQ(Run("alpha a = \"t\" + @str(x)"), 0);
  EXPECT_EQ(Values("A"), "t1 t2 t3 t4 t5");
  EXPECT_EQ(Run("series a = 1"), 83);
}

TEST_F(WorkfileCommandsTest, SortOrdersByKeysWithMissingValuesLast) {
  ASSERT_EQ(Run("series k = 3"), 0);
  ASSERT_EQ(Run("genr(2 2) k = na"), 0);
  ASSERT_EQ(Run("genr(4 5) k = 1"), 0);  // k: 3 NA 3 1 1
  ASSERT_EQ(Run("sort k x", true), 0);
  EXPECT_EQ(Values("K"), "1 1 3 3 NA");
  EXPECT_EQ(Values("X"), "4 5 1 3 2");
  ASSERT_EQ(Run("sort(d) x", true), 0);
  EXPECT_EQ(Values("X"), "5 4 3 2 1");
  EXPECT_EQ(Run("sort nokey", true), 6);
}

TEST_F(WorkfileCommandsTest, SaveCloseOpenKeepsEveryBit) {
  ASSERT_EQ(Run("series w = x / 3"), 0);
  const std::string binary = File("Round Trip");
  ASSERT_EQ(Run("wfsave \"" + binary + "\""), 0);
  ASSERT_EQ(Run("wfsave(type=json) \"" + binary + "\""), 0);
  EXPECT_TRUE(std::filesystem::exists(binary + ".wf1"));
  EXPECT_TRUE(std::filesystem::exists(binary + ".wf2"));
  for (const std::string& path : {binary + ".wf1", binary + ".wf2"}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(Run("wfclose"), 0);
    EXPECT_EQ(current_workbook(), nullptr);
    ASSERT_EQ(Run("wfopen \"" + path + "\""), 0) << ErrorMessage().str();
    EXPECT_EQ(open_workbook_name(current_workbook()).str(), "ROUND TRIP");
    for (int t = 0; t < 5; ++t) EXPECT_EQ(Series("W")->Value(t), (t + 1) / 3.0);
  }
}

TEST_F(WorkfileCommandsTest, FormulasComeBackFromBothFileForms) {
  ASSERT_EQ(Run("frml f = x * 2"), 0);
  ASSERT_EQ(Run("frml t = \"v\" + @str(x)"), 0);
  for (const char* type : {"", "(type=json)"}) {
    SCOPED_TRACE(type);
    const std::string path = File("formulas");
    ASSERT_EQ(Run(std::string("wfsave") + type + " " + path), 0);
    ASSERT_EQ(Run("wfclose"), 0);
    ASSERT_EQ(Run("wfopen " + path + (*type ? ".wf2" : ".wf1")), 0) << ErrorMessage().str();
    EXPECT_EQ(Values("F"), "2 4 6 8 10");
    EXPECT_EQ(series_formula(*Series("F")).str(), "X * 2");
    EXPECT_EQ(series_formula(*Series("T")).str(), "\"v\" + @STR(X)");
    // The formula is live again: it follows its input.
    ASSERT_EQ(Run("genr x = 3"), 0);
    EXPECT_EQ(Values("F"), "6 6 6 6 6");
    EXPECT_EQ(Values("T"), "v3 v3 v3 v3 v3");
    ASSERT_EQ(Run("genr x = @trend + 1"), 0);
  }
}

TEST_F(WorkfileCommandsTest, ScalarsAndStringsComeBackFromBothFileForms) {
  auto third = std::make_unique<Scalar>(1.0 / 3);
  ASSERT_TRUE(third->PlaceInPage(current_workfile(), vstring("THIRD"), true, true));
  third.release();
  auto missing = std::make_unique<Scalar>(dNA);
  ASSERT_TRUE(missing->PlaceInPage(current_workfile(), vstring("MISSING"), true, true));
  missing.release();
  auto text = std::make_unique<StringObj>(vstring("say \"hi\""));
  ASSERT_TRUE(text->PlaceInPage(current_workfile(), vstring("GREETING"), true, true));
  text.release();
  for (const char* type : {"", "(type=json)"}) {
    SCOPED_TRACE(type);
    const std::string path = File("values");
    ASSERT_EQ(Run(std::string("wfsave") + type + " " + path), 0) << ErrorMessage().str();
    ASSERT_EQ(Run("wfclose"), 0);
    ASSERT_EQ(Run("wfopen " + path + (*type ? ".wf2" : ".wf1")), 0) << ErrorMessage().str();
    workfile& page = *current_workfile();
    auto* s = dynamic_cast<Scalar*>(page.FindObject(vstring("THIRD"), 0, false));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Value(), 1.0 / 3);
    auto* m = dynamic_cast<Scalar*>(page.FindObject(vstring("MISSING"), 0, false));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(IsNA(m->Value()));
    auto* g = dynamic_cast<StringObj*>(page.FindObject(vstring("GREETING"), 0, false));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Text().str(), "say \"hi\"");
  }
}

TEST_F(WorkfileCommandsTest, UseOrderAndLoadPages) {
  ASSERT_EQ(Run("pagecreate(page=quarters) q 2000 2001"), 0);
  const std::string path = File("pages");
  ASSERT_EQ(Run("wfsave " + path), 0);
  ASSERT_EQ(Run("wfclose"), 0);
  // WFUSE opens the file when no open workfile has the name, and selects the page.
  ASSERT_EQ(Run("wfuse " + path + ".wf1::untitled"), 0) << ErrorMessage().str();
  EXPECT_EQ(current_workfile()->Name().str(), "UNTITLED");
  EXPECT_EQ(Run("wfuse " + File("pages")), 0);  // open already: selected, not opened twice
  EXPECT_EQ(open_workbook_count(), 1);
  EXPECT_EQ(Run("wfuse " + File("noext")), 1933);
  EXPECT_EQ(Run("wfuse data.csv"), 51);
  EXPECT_EQ(Run("wfuse pages nopage"), 866);
  ASSERT_EQ(Run("wforder quarters"), 0);
  EXPECT_EQ(current_workbook()->PageAt(0)->Name().str(), "QUARTERS");
  EXPECT_EQ(Run("wforder nopage"), 866);
  // PAGELOAD adds the file's pages, renamed where their names are taken.
  ASSERT_EQ(Run("pageload " + path), 0);
  ASSERT_EQ(current_workbook()->PageCount(), 4);
  EXPECT_EQ(current_workbook()->PageAt(3)->Name().str(), "QUARTERS1");
  EXPECT_EQ(current_workfile(), current_workbook()->PageAt(3));
  // PAGESAVE writes the current page alone and leaves it in its place.
  ASSERT_EQ(Run("pageselect untitled"), 0);
  workfile* untitled = current_workfile();
  const int position = current_workbook()->CurrentPagePosition();
  ASSERT_EQ(Run("pagesave \"" + File("one page") + "\""), 0);
  EXPECT_EQ(current_workfile(), untitled);
  EXPECT_EQ(current_workbook()->CurrentPagePosition(), position);
  EXPECT_EQ(current_workbook()->PageCount(), 4);
  ASSERT_EQ(Run("wfopen \"" + File("one page") + "\""), 0);
  ASSERT_EQ(current_workbook()->PageCount(), 1);
  EXPECT_EQ(Values("X"), "1 2 3 4 5");
}

// PAGELOAD takes the words of the open commands: a foreign file by its extension or TYPE becomes
// a new page of the current workfile (it used to fail as no workfile), as with IMPORT(ASPAGE); a
// word no reader reads is refused, named, before anything is loaded.
TEST_F(WorkfileCommandsTest, PageLoadOfAForeignFileAndItsOptions) {
  std::ofstream(File("rows.csv"), std::ios::binary) << "a,b\n1,2\n3,4\n";
  std::filesystem::copy_file(File("rows.csv"), File("rows.dat"));
  ASSERT_EQ(Run("pageload " + File("rows.csv")), 0) << ErrorMessage().str();
  EXPECT_EQ(open_workbook_count(), 1);
  ASSERT_EQ(current_workbook()->PageCount(), 2);
  EXPECT_EQ(current_workfile(), current_workbook()->PageAt(1));
  EXPECT_EQ(Values("A"), "1 3");
  ASSERT_EQ(Run("pageload(type=text, nohistory) " + File("rows.dat")), 0) << ErrorMessage().str();
  ASSERT_EQ(current_workbook()->PageCount(), 3);
  EXPECT_EQ(Values("B"), "2 4");
  EXPECT_EQ(Run("pageload(bogus) " + File("rows.csv")), 1014);
  EXPECT_EQ(ErrorMessage().str(), "bogus is an unrecognized option for PAGELOAD.");
  EXPECT_EQ(current_workbook()->PageCount(), 3);
  // IMPORT(ASPAGE) used to make a new workfile of its own.
  ASSERT_EQ(Run("import(aspage) " + File("rows.csv")), 0) << ErrorMessage().str();
  EXPECT_EQ(open_workbook_count(), 1);
  EXPECT_EQ(current_workbook()->PageCount(), 4);
  EXPECT_EQ(Values("A"), "1 3");
}

// A definition read from a file is only ever compiled as the series' own expression: whatever
// else its text holds runs nowhere, and a definition that does not compile keeps its values.
TEST_F(WorkfileCommandsTest, StoredDefinitionsRunNothingElse) {
  const std::string marker = File("ran");
  ASSERT_EQ(Run("series f = 7"), 0);
  ASSERT_TRUE(set_series_formula_text(*Series("F"), "1\nshell touch " + marker));
  const std::string path = File("stored");
  ASSERT_EQ(Run("wfsave " + path), 0);
  ASSERT_EQ(Run("wfclose"), 0);
  ASSERT_EQ(Run("wfopen " + path), 0);
  ASSERT_EQ(Run("genr x = 2"), 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(Values("F"), "7 7 7 7 7");
}

TEST_F(WorkfileCommandsTest, PartlyLoadedWorkfileIsNotSavedOverItsFileUnasked) {
  const std::string path = File("partial.wf1");
  ASSERT_EQ(Run("wfsave " + path), 0);
  current_workbook()->SetPartialLoad(true);
  EXPECT_EQ(Run("wfsave", true), 456);
  RecordingUiHost host;
  SetUiHost(&host);
  host.answers.push_back(kAnswerNo);
  EXPECT_EQ(Run("wfsave"), kErrSilent);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].templateId, kMsgNoYes);
  EXPECT_TRUE(current_workbook()->IsPartialLoad());
  // Saving elsewhere asks nothing; the answer Yes saves over the file.
  EXPECT_EQ(Run("wfsave " + File("copy.wf1"), true), 0);
  host.answers.push_back(kAnswerYes);
  current_workbook()->SetPath(vstring(path));
  current_workbook()->SetPartialLoad(true);
  EXPECT_EQ(Run("wfsave"), 0);
  EXPECT_FALSE(current_workbook()->IsPartialLoad());
}

TEST_F(WorkfileCommandsTest, PagesAndWorkfilesBySelection) {
  ASSERT_EQ(Run("pagecreate(page=annual) a 2000 2004"), 0);
  EXPECT_EQ(current_workfile()->Name().str(), "ANNUAL");
  EXPECT_EQ(Run("pageselect nothing"), 866);
  EXPECT_EQ(Run("pageselectid 3"), 1931);
  ASSERT_EQ(Run("pageselectid 1"), 0);
  EXPECT_NE(Series("X"), nullptr);
  ASSERT_EQ(Run("wfcreate(wf=second) q 2000 2001"), 0);
  ASSERT_EQ(Run("wfselect untitled\\annual"), 0);
  EXPECT_EQ(current_workfile()->Name().str(), "ANNUAL");
  ASSERT_EQ(Run("pagerename annual years"), 0);
  ASSERT_EQ(Run("pagedelete years untitled"), 0);
  // The last page took its workfile with it.
  EXPECT_EQ(open_workbook_count(), 1);
  EXPECT_EQ(open_workbook_name(current_workbook()).str(), "SECOND");
  EXPECT_EQ(Run("wfclose untitled"), 182);
  EXPECT_EQ(Run("wfclose(noerr) untitled"), 0);
}

}  // namespace
