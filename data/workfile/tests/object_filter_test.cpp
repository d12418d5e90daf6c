// The object filter: which objects a page lists for a filter command (name patterns, type
// lists, attribute conditions), the texts the filter gives back, and the filtered object list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/object_filter.h"
#include "data/workfile/page.h"

namespace {

class Filter : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(5);
    for (const char* name : {"ALPHA1", "APPLE", "BETA", "B2"}) {
      auto s = std::make_unique<series>(page);
      s->SetName(name, false);
      page.AddObject(std::move(s));
    }
    page.FindObject("BETA", 0, false)->SetUnits("dollars");
    auto g = std::make_unique<series_list>(&page);
    g->SetName("AGROUP", false);
    page.AddObject(std::move(g));
    auto m = std::make_unique<Matrix>(2, 2);
    m->SetName("BMAT", false);
    page.AddObject(std::move(m));
    auto smpl = std::make_unique<sample>(&page);
    smpl->SetName("SPOOLSMPL", false);
    page.AddObject(std::move(smpl));
  }
  void TearDown() override { ClearError(); }
  // The names a filter command lets through, in page order (the page's built-ins left out).
  std::string Selected(const std::string& command) {
    FilterEditState state;
    state.Defaults(&page);
    state.ParseCommand(command);
    ObjectFilter filter;
    state.ApplyTo(filter);
    std::string out;
    for (nobject* obj : filtered_objects(page, &filter))
      if (page.BuiltinIndex(*obj) < 0) out += obj->GetName().str() + " ";
    return out;
  }
  workfile page;
};

TEST_F(Filter, CommandsSelectByNameTypeAndAttribute) {
  struct Case {
    const char* command;
    const char* names;
  } cases[] = {
      {"", "ALPHA1 APPLE BETA B2 AGROUP BMAT SPOOLSMPL "},
      {"a* b*", "ALPHA1 APPLE BETA B2 AGROUP BMAT "},
      {"A*", "ALPHA1 APPLE AGROUP "},
      {"b?", "B2 "},
      {"?????", "APPLE "},
      {"* @ series group", "ALPHA1 APPLE BETA B2 AGROUP "},
      {"b* @ matobj", "BMAT "},
      {"* @ dataobj", "ALPHA1 APPLE BETA B2 AGROUP SPOOLSMPL "},
      {"* @ spool", ""},  // whole words: SPOOL selects no pools and no sample named like it
      {"* @attr(units, dollars)", "BETA "},
      {"* @attr(\"units\", \"DOL*\")", "BETA "},
      {"* @attr(units, \"\")", "ALPHA1 APPLE B2 AGROUP BMAT SPOOLSMPL "},
      {"z*", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Selected(c.command), c.names) << c.command;
}

TEST_F(Filter, TheDefaultFilterAcceptsEveryTypeWithoutLookingAtNames) {
  ObjectFilter filter;
  EXPECT_EQ(filter.matchesAll, 1);
  EXPECT_TRUE(filter.Accepts(*page.FindObject("BMAT", 0, false)));
  EXPECT_EQ(filter.DatabaseQuery(true), "");
  EXPECT_EQ(filter.HeaderText(), "*");
}

TEST_F(Filter, NarrowedTypesStayNarrowedWhenEveryBoxIsCheckedAgain) {
  FilterEditState state;
  state.Defaults(&page);
  state.ParseCommand("* @ series");
  ObjectFilter filter;
  state.ApplyTo(filter);
  state.flags.fill(1);
  state.ApplyTo(filter);
  EXPECT_EQ(filter.typeFlags[0], 0);
  EXPECT_EQ(filter.typeFlags[47], 0);  // digraphs and programs have no box
  EXPECT_EQ(filter.typeFlags[7], 0);
  EXPECT_EQ(filter.typeFlags[44], 1);
}

TEST_F(Filter, TextsOfTheFilter) {
  FilterEditState state;
  state.Defaults(&page);
  state.ParseCommand("x* y* @ series eq sys @attr(units, \"m*\")");
  EXPECT_EQ(state.CommandText(), "wffilter x* y* @ series eq sys @attr(\"units\",\"m*\")");
  // The written words read back as the same types.
  FilterEditState again;
  again.Defaults(&page);
  again.ParseCommand(state.CommandText().str().substr(9));
  EXPECT_EQ(again.flags, state.flags);
  ObjectFilter filter;
  state.ApplyTo(filter);
  EXPECT_EQ(filter.firstPattern, "X*");
  EXPECT_EQ(filter.patternCount, 1);
  EXPECT_EQ(filter.HeaderText(), "- X* Y*");
  EXPECT_EQ(filter.DatabaseQuery(false), "name matches \"x* y*\"");
  EXPECT_EQ(filter.DatabaseQuery(true), "name matches \"x* y*\" and (type=eqn or type=sys or type=series)");
}

TEST_F(Filter, CountsPerTypeAndGroupTotals) {
  FilterEditState state;
  state.Defaults(&page);
  ObjectFilter filter;
  state.CountObjects(page, &filter);
  EXPECT_EQ(state.typeCounts[0], 5);  // four series and RESID (the constant is never listed)
  EXPECT_EQ(state.typeCounts[1], 1);
  EXPECT_EQ(state.typeCounts[19], 1);
  state.flags[1] = 0;
  state.CountObjects(page, &filter);
  EXPECT_EQ(state.groupCounts[0], 5 + 1);  // series and the sample; the group box is off
}

TEST_F(Filter, NameTestsOfCommandPatterns) {
  const ObjectFilter names = ObjectFilter::ForNames("x?1 *z");
  for (const char* yes : {"XA1", "x21", "BUZZ", "Z"}) EXPECT_TRUE(names.NameMatches(yes)) << yes;
  for (const char* no : {"X1", "XAB1", "ZA", ""}) EXPECT_FALSE(names.NameMatches(no)) << no;
  EXPECT_EQ(filtered_objects(page, nullptr).size(), page.Objects().size() - 1);  // the constant is not listed
}

}  // namespace
