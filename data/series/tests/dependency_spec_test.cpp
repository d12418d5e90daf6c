// Dependency records over a page, with a small engine standing in for the expression engine:
// a formula is a sum of terms, each a series name or a number.
#include "data/series/dependency_spec.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/error_state.h"
#include "data/series/dependency_page.h"
#include "data/series/series.h"
#include "data/series/series_formula.h"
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

}  // namespace
