// Spool procs that rearrange members or change display settings: MOVE, FLATTEN, EXTRACT, HIDE,
// SHOW, TITLE, SETZOOM, SETFONT, TABLEMODE and GRAPHMODE, run as the command layer runs them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "output/spool/spool_display_settings.h"
#include "output/spool/spool_object.h"
#include "output/spool/tests/spool_test_support.h"
#include "platform/ui/ui_host.h"

namespace {

// Starts each test with tables A, B, C and D. Commands number them from 1, while GetMember and
// MemberRecord count from 0, so member 2 in a command is index 1 here.
class SpoolArrangement : public SpoolOnPage {
protected:
  // The base class must run first, since it provides the spool the four tables go into.
  void SetUp() override {
    SpoolOnPage::SetUp();
    for (const char* n : {"A", "B", "C", "D"}) Add(*spool, named_sheet(n));
  }

  static std::vector<std::string> Names(const SpoolViewObject& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.Count(); ++i) out.push_back(s.GetMember(i)->GetName().str());
    return out;
  }
  using Names_t = std::vector<std::string>;
};

// A location names a place in the order before the move. Moving A to LOC=4 puts it in front of D,
// the fourth member, which gives B, C, A, D; OFFSET=AFTER puts it behind D instead.
TEST_F(SpoolArrangement, MoveEndsWhereAnInsertWouldLand) {
  struct Case {
    const char* options;
    const char* arguments;
    Names_t after;
  } cases[] = {
      {"LOC=4", "1", {"B", "C", "A", "D"}},
      {"LOC=4, OFFSET=AFTER", "1", {"B", "C", "D", "A"}},
      {"LOC=A", "D", {"D", "A", "B", "C"}},
      {"", "B", {"A", "C", "D", "B"}},  // no location: the end
  };
  for (const Case& c : cases) {
    // Rebuilds the spool, because each case expects to start from A, B, C, D.
    SetUp();
    EXPECT_EQ(Run("MOVE", c.options, c.arguments), 0) << c.options;
    EXPECT_EQ(Names(*spool), c.after) << c.options << " " << c.arguments;
  }
  // The codes tell the failures apart: 1539 for no member to move, 1548 for a member or location
  // that is not found, 1577 for an unknown offset word.
  EXPECT_EQ(Run("MOVE", "LOC=1", ""), 1539);
  EXPECT_EQ(Run("MOVE", "LOC=1", "NOSUCH"), 1548);
  EXPECT_EQ(Run("MOVE", "LOC=99", "A"), 1548);
  EXPECT_EQ(Run("MOVE", "LOC=1, OFFSET=ABOVE", "A"), 1577);
}

TEST_F(SpoolArrangement, MoveIntoAChildSpool) {
  SpoolViewObject* inner = AddChild(*spool, "INNER", {});
  Add(*inner, named_sheet("X"));
  // B leaves the outer list and lands ahead of X, so one command changes two spools.
  EXPECT_EQ(Run("MOVE", "LOC=INNER, OFFSET=FIRST", "B"), 0);
  EXPECT_EQ(Names(*spool), (Names_t{"A", "C", "D", "INNER"}));
  EXPECT_EQ(Names(*inner), (Names_t{"B", "X"}));
}

TEST_F(SpoolArrangement, FlattenDissolvesNestedSpoolsInVisualOrder) {
  SpoolViewObject* inner = AddChild(*spool, "INNER", {});
  Add(*inner, named_sheet("E"));
  // The members come from a lambda because a braced list copies its elements and a unique_ptr
  // cannot be copied.
  AddChild(*inner, "DEEP", [] {
    std::vector<std::unique_ptr<nobject>> v;
    v.push_back(named_sheet("F"));
    v.push_back(named_sheet("A"));  // clashes with the top-level A once flattened
    return v;
  }());
  Add(*inner, named_sheet("G"));
  Add(*spool, named_sheet("H"));
  EXPECT_EQ(Run("FLATTEN", "", ""), 0);
  const Names_t names = Names(*spool);
  // Nine tables remain: A, B, C, D, then E, F, the second A and G from the nested spools, then H.
  // INNER and DEEP themselves are gone.
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(Names_t(names.begin(), names.begin() + 6), (Names_t{"A", "B", "C", "D", "E", "F"}));
  EXPECT_NE(names[6], "A");  // renamed with a suffix
  // Searching from position 0 tests for a leading A. The suffix is left open, so the test does not
  // depend on how the new name is formed.
  EXPECT_EQ(names[6].rfind("A", 0), 0u);
  EXPECT_EQ(Names_t(names.begin() + 7, names.end()), (Names_t{"G", "H"}));
  // Type code 5 is a table, so this proves that no spool is left at any position.
  for (int i = 0; i < spool->Count(); ++i) EXPECT_EQ(spool->GetMember(i)->TypeCode(), 5);
}

TEST_F(SpoolArrangement, FlattenAsksFirstOutsidePrograms) {
  RecordingUiHost host;
  SetUiHost(&host);
  SpoolViewObject* inner = AddChild(*spool, "INNER", {});
  Add(*inner, named_sheet("E"));
  // Index 4 is INNER, right after the four tables. With the display-name flag set on the next
  // line, the question names it Results.
  spool->SetMemberDisplayName(4, "Results");
  spool->AddFlags(spoolflag::kDisplayNames);
  // One answer for each of the two commands that follow. A refusal returns 0 like a success, so
  // only the unchanged names show that nothing was done.
  host.answers = {kAnswerNo, kAnswerNo};
  EXPECT_EQ(Run("FLATTEN", "", ""), 0);
  EXPECT_EQ(Run("FLATTEN", "", "INNER"), 0);
  EXPECT_EQ(Names(*spool), (Names_t{"A", "B", "C", "D", "INNER"}));  // refused: unchanged
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "Are you sure you want to flatten this spool object?");
  EXPECT_EQ(host.boxes[1].text, "Are you sure you want to flatten the spool labeled Results?");
  EXPECT_EQ(host.boxes[1].templateId, kMsgYesNo);
  host.answers = {kAnswerYes};
  EXPECT_EQ(Run("FLATTEN", "", "INNER"), 0);
  EXPECT_EQ(Names(*spool), (Names_t{"A", "B", "C", "D", "E"}));
  // A running program is not asked.
  ProgramRunHooks hooks;
  // With this hook the command counts as run from a program, so no further box may appear and the
  // total stays at three: two refusals and one yes.
  hooks.inProgram = [] { return true; };
  set_program_run_hooks(hooks);
  // OTHER is empty, so dissolving it adds nothing and the five tables stay as they were.
  AddChild(*spool, "OTHER", {});
  EXPECT_EQ(Run("FLATTEN", "", ""), 0);
  EXPECT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(Names(*spool), (Names_t{"A", "B", "C", "D", "E"}));
  set_program_run_hooks(ProgramRunHooks{});
  // The host is a local variable, so the global pointer to it must be cleared before the test
  // returns. The hooks are reset for the same reason: later tests would otherwise run as if inside
  // a program.
  SetUiHost(nullptr);
}

TEST_F(SpoolArrangement, FlattenByPathNeedsASpool) {
  SpoolViewObject* inner = AddChild(*spool, "INNER", {});
  Add(*inner, named_sheet("E"));
  SpoolViewObject* deep = AddChild(*inner, "DEEP", {});
  Add(*deep, named_sheet("F"));
  // The slash leads from the child to the grandchild. F takes the place of DEEP inside INNER, and
  // INNER stays a member of the outer spool.
  EXPECT_EQ(Run("FLATTEN", "", "INNER/DEEP"), 0);  // only the grandchild dissolves
  EXPECT_EQ(Names(*spool), (Names_t{"A", "B", "C", "D", "INNER"}));
  EXPECT_EQ(Names(*inner), (Names_t{"E", "F"}));
  // A table exists but cannot be flattened, hence 1591; a name that is not found gives 1548.
  EXPECT_EQ(Run("FLATTEN", "", "B"), 1591);
  EXPECT_NE(message.find("\"B\""), std::string::npos) << message;
  EXPECT_EQ(Run("FLATTEN", "", "NOSUCH"), 1548);
}

TEST_F(SpoolArrangement, FlattenKeepsMembersInTheirFolder) {
  ASSERT_EQ(Run("ADDFOLDER", "LOC=1", "F"), 0);  // F first, then A B C D
  SpoolViewObject* inner = AddChild(*spool, "INNER", {});
  Add(*inner, named_sheet("E"));
  // INNER was added at the top level, so it has to be moved into the folder before the folder
  // counts it as a child.
  ASSERT_EQ(Run("MOVE", "LOC=F, OFFSET=LAST", "INNER"), 0);
  auto* folder = dynamic_cast<SpoolFolder*>(spool->GetMember(0));
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(folder->ChildCount(), 1);
  EXPECT_EQ(Run("FLATTEN", "", ""), 0);
  // INNER leaves the folder and its single table E joins it, so the count is again 1. E stands at
  // index 1, right after the folder.
  EXPECT_EQ(folder->ChildCount(), 1);
  EXPECT_EQ(spool->GetMember(1)->GetName().str(), "E");
}

TEST_F(SpoolArrangement, ExtractCopiesIntoTheWorkfile) {
  // The new name goes in the options and the member in the arguments; 2 is table B. The name is
  // found in upper case afterwards.
  EXPECT_EQ(Run("EXTRACT", "acopy", "2"), 0);
  nobject* copy = page.FindObject(vstring("ACOPY"), 0, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dynamic_cast<Table*>(copy)->CellText(0, 0, false), "B");
  EXPECT_EQ(Names(*spool), (Names_t{"A", "B", "C", "D"}));  // the member stays
  // The name is already taken by the first copy, which must not be overwritten.
  EXPECT_EQ(Run("EXTRACT", "acopy", "1"), 8);
  EXPECT_NE(message.find("in the workfile. Please choose a different name."), std::string::npos) << message;
  EXPECT_EQ(Run("EXTRACT", "", ""), 1540);
  EXPECT_EQ(Run("EXTRACT", "other", "NOSUCH"), 1548);
  // A failed extract leaves no object behind under the new name.
  EXPECT_EQ(page.FindObject(vstring("OTHER"), 0, false), nullptr);
  ASSERT_EQ(Run("ADDFOLDER", "", "F"), 0);
  // A folder is refused with 2977, while a child spool can be extracted.
  EXPECT_EQ(Run("EXTRACT", "fcopy", "F"), 2977);
}

TEST_F(SpoolArrangement, HideAndShowByKind) {
  SpoolViewObject* inner = AddChild(*spool, "INNER", {});
  Add(*inner, named_sheet("E"));
  // The kind filter goes down into child spools but leaves their own entries alone: INNER stays
  // open while its table E closes.
  EXPECT_EQ(Run("HIDE", "tables", ""), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(spool->MemberRecord(i)->open, 0) << i;
  EXPECT_EQ(spool->MemberRecord(4)->open, 1);  // the child spool itself stays open
  EXPECT_EQ(inner->MemberRecord(0)->open, 0);  // its table does not
  EXPECT_EQ(Run("SHOW", "graphs", ""), 0);     // no graphs: nothing opens
  EXPECT_EQ(spool->MemberRecord(0)->open, 0);
  EXPECT_EQ(Run("HIDE", "", ""), 0);
  EXPECT_EQ(spool->MemberRecord(4)->open, 0);
  // An unknown kind returns 0 and changes nothing, unlike an empty option, which covers every
  // member.
  EXPECT_EQ(Run("SHOW", "sideways", ""), 0);  // names no kind: nothing
  EXPECT_EQ(spool->MemberRecord(4)->open, 0);
  EXPECT_EQ(Run("SHOW", "", ""), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(spool->MemberRecord(i)->open, 1) << i;
}

// Options a procedure does not take are refused before it changes anything.
TEST_F(SpoolArrangement, RefusedOptionsChangeNothing) {
  const Names_t titles = spool->Titles();
  EXPECT_EQ(Run("TITLE", "x", "\"New\""), 1014);
  EXPECT_EQ(spool->Titles(), titles);
  EXPECT_EQ(Run("WIDTH", "typ=table", "5"), 1014);
  // The spool has no member E, which would give 1548. Getting 1014 shows that the options are
  // checked before the member is looked up.
  EXPECT_EQ(Run("EXTRACT", "show, e1, e2, e3", "E"), 1014);
}

TEST_F(SpoolArrangement, TitleLinesZoomAndFont) {
  // The command receives a backslash and an n as two characters, and they split the text into two
  // title lines. Joining the lines again puts a real line feed between them.
  EXPECT_EQ(Run("TITLE", "", "\"Quarterly results\\nby region\""), 0);
  EXPECT_EQ(spool->Titles(), (Names_t{"Quarterly results", "by region"}));
  EXPECT_EQ(SpoolTitlesText(*spool), "Quarterly results\nby region");
  EXPECT_EQ(Run("TITLE", "", ""), 0);
  EXPECT_TRUE(spool->Titles().empty());

  // Zoom is given in percent. The refused values come after 25, so each has to leave the zoom at
  // 0.25.
  struct Zoom {
    const char* argument;
    int error;
    double zoom;
  } zooms[] = {{"125", 0, 1.25}, {"25", 0, 0.25}, {"80", 2024, 0.25}, {"100.5", 2024, 0.25}, {"", 2024, 0.25}};
  for (const Zoom& z : zooms) {
    EXPECT_EQ(Run("SETZOOM", "", z.argument), z.error) << z.argument;
    EXPECT_DOUBLE_EQ(spool->Zoom(), z.zoom) << z.argument;
  }

  EXPECT_EQ(Run("SETFONT", "", ""), 1507);
  // Giving just the style keeps the face and height the font already had.
  EXPECT_EQ(Run("SETFONT", "", "b"), 0);  // from Arial 9
  EXPECT_STREQ(spool->NameFont().faceName, "Arial");
  EXPECT_EQ(spool->NameFont().height, 9);
  EXPECT_EQ(Run("SETFONT", "", "\"Courier New\" 12 b"), 0);
  EXPECT_STREQ(spool->NameFont().faceName, "Courier New");
  EXPECT_EQ(spool->NameFont().height, 12);
  EXPECT_GE(spool->NameFont().weight, 700);
}

TEST_F(SpoolArrangement, ScaleModesAndWidthLimitsReachChildSpools) {
  SpoolViewObject* inner = AddChild(*spool, "INNER", {});
  // The child starts at half the parent's limit. Setting 6 inches makes the parent's limit 60, ten
  // units to the inch, and the child's 60 * 40 / 80 = 30.
  inner->SetWidthLimits(40, 40);  // half the parent's 80
  struct Case {
    const char* word;
    const char* options;
    const char* arguments;
    int error;
  } cases[] = {
      {"TABLEMODE", "TYPE=VARIABLELIMIT", "6", 0}, {"TABLEMODE", "TYPE=FIXED", "", 1590},
      {"TABLEMODE", "", "", 1590},                 {"TABLEMODE", "TYPE=VARIABLELIMIT", "0.5", 1568},
      {"TABLEMODE", "TYPE=VARIABLELIMIT", "20", 1568}, {"GRAPHMODE", "TYPE=FIXED", "4", 0},
      {"GRAPHMODE", "TYPE=VARIABLELIMIT", "wide", 1568}, {"GRAPHMODE", "TYPE=SIDEWAYS", "", 1589},
  };
  // The cases run one after another on the same spool, so the checks below also prove that the
  // refused ones, such as a limit of 20, left the earlier settings in place.
  for (const Case& c : cases) EXPECT_EQ(Run(c.word, c.options, c.arguments), c.error) << c.word << " " << c.options;
  EXPECT_EQ(spool->ScaleMode(5), kScaleVariableLimit);
  EXPECT_EQ(inner->ScaleMode(5), kScaleVariableLimit);
  EXPECT_DOUBLE_EQ(spool->TableWidthLimit(), 60);
  EXPECT_DOUBLE_EQ(inner->TableWidthLimit(), 30);  // kept in proportion
  EXPECT_EQ(spool->ScaleMode(4), kScaleFixed);
  EXPECT_DOUBLE_EQ(spool->GraphFixedWidth(), 40);
  EXPECT_EQ(Run("TABLEMODE", "TYPE=variable", ""), 0);
  // Code 6 answers with the table mode as well, not just code 5.
  EXPECT_EQ(inner->ScaleMode(6), kScaleVariable);
  // Without a number the limit is 8 inches, which at ten units to the inch gives 80.
  EXPECT_EQ(Run("GRAPHMODE", "TYPE=VARIABLELIMIT", ""), 0);  // default limit 8 inches
  EXPECT_DOUBLE_EQ(spool->GraphWidthLimit(), 80);
  EXPECT_EQ(inner->ScaleMode(4), kScaleVariableLimit);
  EXPECT_EQ(Run("GRAPHMODE", "TYPE=SIDEWAYS", ""), 1589);
  EXPECT_NE(message.find("\"SIDEWAYS\""), std::string::npos) << message;
}

}  // namespace

namespace {

TEST_F(SpoolArrangement, WidthsBecomeScalesOfMeasuredMembers) {
  // Tables show in VARIABLE mode by default; a 4.80-inch table at 96 pixels per inch.
  spool->MemberRecord(0)->nativeWidth = 4.8 * 96;
  EXPECT_EQ(Run("WIDTH", "OBJ=A", "6"), 0);
  // The scale is the wanted width plus 0.01 inch over the native width: 6.01 / 4.8 is about 1.252.
  EXPECT_NEAR(spool->MemberRecord(0)->variableScale, 6.01 / 4.8, 1e-12);
  EXPECT_EQ(Run("WIDTH", "OBJ=A", ""), 0);  // back to the native width
  EXPECT_DOUBLE_EQ(spool->MemberRecord(0)->variableScale, 1.0);
  EXPECT_EQ(Run("WIDTH", "TYPE=TABLE", "3"), 0);
  EXPECT_NEAR(spool->MemberRecord(0)->variableScale, 3.01 / 4.8, 1e-12);
  // Member B has no measured width, so there is nothing to work out a scale from and it keeps 1.
  EXPECT_DOUBLE_EQ(spool->MemberRecord(1)->variableScale, 1.0);  // not measured: unchanged
  struct Bad {
    const char* options;
    const char* arguments;
    int error;
  } bad[] = {{"", "0.5", 1563}, {"", "31", 1563}, {"TYPE=CHART", "3", 1559}, {"OBJ=NOSUCH", "3", 1548}};
  for (const Bad& b : bad) EXPECT_EQ(Run("WIDTH", b.options, b.arguments), b.error) << b.options << " " << b.arguments;
  ASSERT_EQ(Run("TABLEMODE", "TYPE=VARIABLELIMIT", "5"), 0);
  // In limit mode 6 inches exceeds the 5 just set and is refused, while 4 fits.
  EXPECT_EQ(Run("WIDTH", "OBJ=A", "6"), 1594);  // over the 5-inch limit
  EXPECT_EQ(Run("WIDTH", "OBJ=A", "4"), 0);
  // Fixed mode refuses single widths with 1593. For graphs the command succeeds, as there is no
  // member to change.
  spool->SetScaleMode(5, kScaleFixed);
  EXPECT_EQ(Run("WIDTH", "TYPE=TABLE", "4"), 1593);
  EXPECT_EQ(Run("WIDTH", "TYPE=GRAPH", "4"), 0);  // no graphs here
}

}  // namespace

namespace {

TEST_F(SpoolArrangement, ASpoolHoldingTablesCopiesWithThem) {
  SpoolViewObject* inner = AddChild(*spool, "INNER", {});
  Add(*inner, named_sheet("E"));
  // Copy returns a plain pointer that the caller owns, so it is wrapped at once.
  std::unique_ptr<nobject> copy(spool->Copy());
  EXPECT_EQ(ErrorCode(), 0) << ErrorMessage().str();
  auto* s = dynamic_cast<SpoolViewObject*>(copy.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Names(*s), (Names_t{"A", "B", "C", "D", "INNER"}));
  auto* innerCopy = dynamic_cast<SpoolViewObject*>(s->GetMember(4));
  ASSERT_NE(innerCopy, nullptr);
  ASSERT_EQ(innerCopy->Count(), 1);
  // The text is read through the copied child, which shows that the copy reaches the tables two
  // levels down and not just their names.
  EXPECT_EQ(dynamic_cast<Table*>(innerCopy->GetMember(0))->CellText(0, 0, false), "E");
  EXPECT_EQ(Run("EXTRACT", "innercopy", "INNER"), 0);
  EXPECT_NE(page.FindObject(vstring("INNERCOPY"), 0, false), nullptr);
}

}  // namespace
