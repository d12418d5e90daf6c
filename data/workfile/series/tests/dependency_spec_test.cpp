// Dependency records over a page, with a small engine standing in for the expression engine:
// a formula is a sum of terms, each a series name or a number.
#include "data/workfile/series/dependency_spec.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/dependency_page.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/series_members.h"
#include "data/workfile/series/series_procedures.h"
#include "data/workfile/series/series_source.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

std::vector<std::string> terms(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string word;
  while (std::getline(in, word, '+')) {
    word.erase(0, word.find_first_not_of(' '));
    word.erase(word.find_last_not_of(' ') + 1);
    out.push_back(word);
  }
  return out;
}

bool is_number(const std::string& t) { return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) != 0); }

class SumEngine final : public DefinitionEngine {
public:
  bool SourceNames(workfile&, nobject&, const std::string& text, bool, std::vector<std::string>& names,
                   bool& readsOwner) override {
    readsOwner = false;
    for (const std::string& t : terms(text))
      if (!is_number(t)) names.push_back(t);
    return true;
  }
  bool Compute(workfile& page, nobject& owner, const std::string& formula, int obs) override {
    ++computed[owner.GetName().str()];
    auto& target = static_cast<series&>(owner);
    for (int i = obs < 0 ? 0 : obs; i < (obs < 0 ? page.ObsCount() : obs + 1); ++i) {
      double sum = 0;
      for (const std::string& t : terms(formula)) {
        const auto* s = dynamic_cast<const series*>(page.FindObject(vstring(t), 0, false));
        sum += is_number(t) ? std::stod(t) : s ? s->Value(i) : dNA;
      }
      target.SetValue(i, sum);
    }
    return true;
  }
  std::vector<int> ReadOffsets(workfile&, nobject&, const std::string& text, bool, const std::string& source,
                               bool& whole) override {
    whole = false;
    for (const std::string& t : terms(text))
      if (t == source) return {0};
    return {};
  }
  std::map<std::string, int> computed;
};

class DependencyRecords : public ::testing::Test {
protected:
  static constexpr int kRows = 4;
  void SetUp() override {
    ClearError();
    previous = definition_engine();
    set_definition_engine(&engine);
    page = std::make_unique<workfile>();
    page->InitializeUndated(kRows);
    set_current_workfile(page.get());
  }
  void TearDown() override {
    set_current_workfile(nullptr);
    page.reset();
    set_definition_engine(previous);
    ClearError();
  }
  series* Add(const char* name, double value) {
    auto s = std::make_unique<series>(*page);
    s->Fill(value);
    s->SetName(name, false);
    series* raw = s.get();
    page->AddObject(std::move(s));
    return raw;
  }
  series* Formula(const char* name, const char* text) {
    series* s = Add(name, dNA);
    EXPECT_TRUE(set_series_formula_text(*s, text));
    bind_page_records(*page);
    return s;
  }
  void Change(series& s, double value) {
    s.Fill(value);
    s.MarkModified();
    notify_dependents(s);
  }
  SumEngine engine;
  DefinitionEngine* previous = nullptr;
  std::unique_ptr<workfile> page;
};

// A diamond made in reverse order of its dependencies: X feeds B and Q, B feeds Q, both feed D.
TEST_F(DependencyRecords, ChainsAndDiamondsRecomputeEachRecordOnceAfterItsSources) {
  series* x = Add("X", 1);
  series* d = Formula("D", "B + Q");
  series* q = Formula("Q", "X + B");
  series* b = Formula("B", "X");
  engine.computed.clear();
  Change(*x, 10);
  EXPECT_EQ(b->Value(0), 10);
  EXPECT_EQ(q->Value(0), 20);
  EXPECT_EQ(d->Value(3), 30);
  EXPECT_EQ(engine.computed, (std::map<std::string, int>{{"B", 1}, {"D", 1}, {"Q", 1}}));
  // Only what reads the change: a change of Q leaves B alone.
  engine.computed.clear();
  Change(*q, 0);
  EXPECT_EQ(engine.computed, (std::map<std::string, int>{{"D", 1}}));
  EXPECT_EQ(dependency_record(*x)->Dependents().size(), 2u);
}

TEST_F(DependencyRecords, MissingNamesWaitAsPlaceholdersAndDeletedSourcesClear) {
  series* e = Formula("E", "M + 1");
  series* f = Formula("F", "M + 2");
  EXPECT_EQ(placeholder_count(*page), 1u);
  EXPECT_EQ(find_placeholder(*page, "M")->Dependents().size(), 2u);
  Add("M", 5);
  bind_page_records(*page);  // the name is taken: the placeholder hands over
  EXPECT_EQ(placeholder_count(*page), 0u);
  EXPECT_EQ(e->Value(0), 6);
  EXPECT_EQ(f->Value(2), 7);
  // Deleting M: both lose their values and wait for the name again.
  ASSERT_EQ(page->DeleteObject(vstring("M"), 0, false), 0 + 1);
  bind_page_records(*page);
  EXPECT_EQ(placeholder_count(*page), 1u);
  Add("M", 1);
  bind_page_records(*page);
  EXPECT_EQ(e->Value(1), 2);
}

TEST_F(DependencyRecords, CyclesAreRefused) {
  Formula("A", "B");
  series* b = Add("B", 0);
  bind_page_records(*page);
  ASSERT_TRUE(set_series_formula_text(*b, "A + 1"));
  ClearError();
  EXPECT_FALSE(set_series_formula_sources(*b, {"A"}));
  EXPECT_EQ(ErrorCode(), kErrCircularReference);
  ClearError();
}

TEST_F(DependencyRecords, OneObservationRecomputesOnlyWhatReadsIt) {
  series* x = Add("X", 1);
  series* g = Formula("G", "X + 1");
  series* h = Formula("H", "G + 1");
  g->SetValue(0, 99);  // marks a whole recomputation would overwrite
  h->SetValue(0, 99);
  x->SetValue(2, 10);
  x->MarkModified();
  notify_observation_changed(*x, 2);
  EXPECT_EQ(g->Value(2), 11);
  EXPECT_EQ(h->Value(2), 12);
  EXPECT_EQ(g->Value(0), 99);
  EXPECT_EQ(h->Value(0), 99);
}

// A record that was recomputed after a change skips the announcement of that change, and an
// explicit recomputation keeps the owner's update stamp.
TEST_F(DependencyRecords, StampsSkipAnnouncementsOlderThanTheOwner) {
  Add("X", 1);
  series* k = Formula("K", "X");
  const UpdateStamp old = take_fresh_stamp();
  k->MarkModified();
  engine.computed.clear();
  dependency_record(*k)->Update(old);
  EXPECT_EQ(engine.computed.count("K"), 0u);
  const UpdateStamp kept = k->Stamp();
  dependency_record(*k)->RecomputeNow();
  EXPECT_EQ(engine.computed["K"], 1);
  EXPECT_EQ(k->Stamp(), kept);
}

// Closing a page with records and placeholders among them leaves no placeholder behind.
TEST_F(DependencyRecords, ClosingThePageReleasesEverything) {
  Add("X", 1);
  Formula("P", "X + Q");
  Formula("R", "P + Z");
  EXPECT_EQ(placeholder_count(*page), 2u);
  workfile* closed = page.get();
  set_current_workfile(nullptr);
  page.reset();
  EXPECT_EQ(placeholder_count(*closed), 0u);
}

// The page's expression series computed by the same sums (the language layer's part in the
// program).
bool sum_filler(workfile& page, const std::string& text, series& target) {
  for (int i = 0; i < page.ObsCount(); ++i) {
    double sum = 0;
    for (const std::string& t : terms(text)) {
      const auto* s = dynamic_cast<const series*>(page.FindObject(vstring(t), 0, false));
      if (!is_number(t) && !s) return false;
      sum += is_number(t) ? std::stod(t) : s->Value(i);
    }
    target.SetValue(i, sum);
  }
  return true;
}

class ViewRecorder final : public DependencyViewHooks {
public:
  struct Call {
    std::string owner;
    nobject* view;
    bool redraw;
  };
  void RefreshViews(nobject& owner, nobject* view, bool redraw) override {
    calls.push_back({owner.GetName().str(), view, redraw});
  }
  bool Heard(const std::string& owner, nobject* view) const {
    for (const Call& c : calls)
      if (c.owner == owner && c.view == view && c.redraw) return true;
    return false;
  }
  std::vector<Call> calls;
};

class DependencyViewsAndSources : public DependencyRecords {
protected:
  void SetUp() override {
    DependencyRecords::SetUp();
    set_dependency_view_hooks(&views);
    set_expression_series_filler(&sum_filler);
  }
  void TearDown() override {
    set_expression_series_filler(nullptr);
    set_dependency_view_hooks(nullptr);
    DependencyRecords::TearDown();
  }
  ValMap* AddMap(const char* name) {
    auto map = std::make_unique<ValMap>();
    map->SetName(name, false);
    ValMap* raw = map.get();
    page->AddObject(std::move(map));
    return raw;
  }
  ViewRecorder views;
};

// A recomputed owner tells its views, with the view registered for it; a view that leaves is
// no longer named, and a record kept only for a view goes with it.
TEST_F(DependencyViewsAndSources, RecomputedOwnersTellTheirViews) {
  series* x = Add("X", 1);
  series* f = Formula("F", "X + 1");
  series shown(*page);
  ASSERT_TRUE(register_view(*f, shown));
  Change(*x, 2);
  EXPECT_TRUE(views.Heard("F", &shown));
  views.calls.clear();
  x->SetValue(1, 7);
  x->MarkModified();
  notify_observation_changed(*x, 1);
  EXPECT_TRUE(views.Heard("F", &shown));  // one observation recomputed
  EXPECT_EQ(f->Value(1), 8.0);
  EXPECT_FALSE(dependency_record(*f)->ForgetView(shown));
  views.calls.clear();
  Change(*x, 3);
  EXPECT_TRUE(views.Heard("F", nullptr));
  EXPECT_EQ(f->Value(0), 4.0);

  series* plain = Add("P", 1);
  ASSERT_TRUE(register_view(*plain, shown));
  ASSERT_NE(dependency_record(*plain), nullptr);  // a record for the view alone
  dependency_record(*plain)->ForgetView(shown);
  drop_empty_record(*plain);
  EXPECT_EQ(dependency_record(*plain), nullptr);
}

// An expression series made where a series is expected follows its sources without being asked
// again, and is reused for the same text.
TEST_F(DependencyViewsAndSources, UnnamedExpressionSeriesFollowTheirSources) {
  series* x = Add("X", 1);
  Add("Y", 10);
  series* u = page->MakeLink(vstring("x+y"), true);
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->nobject::GetName().isNull());
  EXPECT_EQ(u->Value(2), 11.0);
  const dependencySpec* record = dependency_record(*u);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->SourceObjects().size(), 2u);
  Change(*x, 5);
  EXPECT_EQ(u->Value(2), 15.0);
  EXPECT_TRUE(views.Heard("X+Y", nullptr));  // an unnamed series answers its text
  EXPECT_EQ(page->MakeLink(vstring("X+Y"), true), u);
  EXPECT_EQ(page->AutoSeries().size(), 1u);
  // An expression of constants reads nothing.
  series* c = page->MakeLink(vstring("1+2"), true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Value(0), 3.0);
  ASSERT_NE(dependency_record(*c), nullptr);
  EXPECT_TRUE(dependency_record(*c)->SourceObjects().empty());
  // The source deleted: the expression shows no values and keeps no name waiting; asked for
  // again once X is back, it follows the new X.
  forget_dependents(*x);
  EXPECT_TRUE(IsNA(u->Value(0)));
  EXPECT_EQ(placeholder_count(*page), 0u);
  page->DeleteObject(vstring("X"), 0, false);
  series* back = Add("X", 2);
  EXPECT_EQ(page->MakeLink(vstring("X+Y"), true), u);
  EXPECT_EQ(u->Value(0), 12.0);
  Change(*back, 3);
  EXPECT_EQ(u->Value(0), 13.0);
}

// A series shown through a value map reads the map: what reads the series follows the map, and
// the map, once deleted, is let go by every series (linked ones too) instead of left dangling.
TEST_F(DependencyViewsAndSources, ValueMapsAreSourcesAndLeaveNoPointerBehind) {
  series* s = Add("S", 1);
  series* linked = Add("L", 1);
  series* f = Formula("F", "S + 1");
  ValMap* map = AddMap("VM");
  ASSERT_TRUE(series_attach_value_map(*s, vstring("vm"), true));
  EXPECT_EQ(s->ValueMap(), map);
  EXPECT_EQ(s->LeafSourcesText().str(), "VM ");
  EXPECT_EQ(f->LeafSourcesText().str(), "VM ");  // S stands for its own leaves
  ASSERT_TRUE(set_series_source_record(*linked, "mydb::gdp", 0));
  linked->SetValueMapName(vstring("VM"));
  linked->SetValueMap(map);
  engine.computed.clear();
  notify_dependents(*map);  // the map changed
  EXPECT_EQ(engine.computed["F"], 1);

  forget_dependents(*map);
  EXPECT_EQ(s->ValueMap(), nullptr);
  EXPECT_EQ(linked->ValueMap(), nullptr);
  EXPECT_EQ(s->LeafSourcesText().str(), "");
  EXPECT_EQ(s->ValueMapName().str(), "VM");
  EXPECT_EQ(engine.computed["F"], 2);
  EXPECT_EQ(f->Value(0), 2.0);  // the formula stays valid

  // A map taking the name again is picked up when the page's records are brought up to date.
  page->DeleteObject(vstring("VM"), 0, false);
  ValMap* again = AddMap("VM");
  bind_page_records(*page);
  EXPECT_EQ(s->ValueMap(), again);
  EXPECT_EQ(s->LeafSourcesText().str(), "VM ");
  // Detaching by an empty name drops the source.
  ASSERT_TRUE(series_attach_value_map(*s, vstring(""), true));
  EXPECT_EQ(s->ValueMap(), nullptr);
  EXPECT_EQ(s->LeafSourcesText().str(), "");
}

}  // namespace
