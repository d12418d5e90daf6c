#include "data/datasets/import_panel_copy.h"

#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/datasets/foreign_import.h"
#include "data/merge/tests/import_test_pages.h"
#include "data/workfile/page.h"

namespace {

struct CopyOptionsCase {
  std::vector<std::string> importOptions;
  std::vector<std::string> expected;
};

// The copy that follows a panel import carries the import's mode and conversion choices.
TEST(PanelImportCopy, OptionWordsFollowTheImportOptions) {
  const CopyOptionsCase cases[] = {
      {{}, {}},
      {{"mode=o"}, {"O"}},
      {{"mode=uo"}, {"O"}},
      {{"mode=update"}, {"M"}},
      {{"mode=ms"}, {"M"}},
      {{"mode=md"}, {"M"}},
      {{"mode=p"}, {"P"}},
      {{"mode=r"}, {}},
      {{"link", "resize", "nacat", "page=Sub"}, {"NACAT"}},
      {{"propnas"}, {"PROPNAS"}},
  };
  for (const CopyOptionsCase& c : cases) {
    SCOPED_TRACE(c.importOptions.empty() ? std::string("(none)") : c.importOptions[0]);
    ClearError();
    CommandOptions words;
    ASSERT_TRUE(words.Fill(c.importOptions, kImportOptions, "IMPORT"));
    ImportOptions options;
    ASSERT_TRUE(read_import_options(words, options));
    EXPECT_EQ(panel_copy_options(options), c.expected);
  }
  ClearError();
  // The c= text goes on as given (the method words are read by the command layer).
  ImportOptions converted;
  converted.conversionText = "an";
  converted.propagateNAs = true;
  EXPECT_EQ(panel_copy_options(converted), (std::vector<std::string>{"PROPNAS", "C=AN"}));
}

// Which imports go through the engine's own workfile and a copy: those with dates but no
// cross-sections into a panel. A panel source is matched by the engine on its identifiers, and an
// undated source without a date column has no dates to match.
TEST(PanelImportCopy, CopyRouteWhenDatesMeetAPanel) {
  ClearError();
  workfile undated, annual, panel, otherPanel, dates, sections;
  ASSERT_TRUE(undated.InitializeUndated(4));
  ASSERT_TRUE(annual.InitializeDated(10, "2000", 4));
  ASSERT_TRUE(panel.InitializeDated(10, "2000", 4));
  ASSERT_TRUE(panel.MakePanelIds(2));
  ASSERT_TRUE(otherPanel.InitializeDated(10, "2000", 4));
  ASSERT_TRUE(otherPanel.MakePanelIds(2));
  // Fresh pages as a CSV reader leaves them: a text date column, and an id beside it.
  ASSERT_TRUE(dates.InitializeUndated(4));
  ASSERT_TRUE(sections.InitializeUndated(4));
  using import_test::alpha;
  using import_test::numeric;
  const std::vector<series*> dateColumns = {
      alpha(dates, "DATE", {"2000-01-01", "2001-01-01", "2002-01-01", "2003-01-01"}),
      numeric(dates, "X", {1, 2, 3, 4})};
  const std::vector<series*> sectionColumns = {
      numeric(sections, "ID", {1, 1, 2, 2}),
      alpha(sections, "DATE", {"2000-01-01", "2001-01-01", "2000-01-01", "2001-01-01"})};
  const std::vector<series*> none;
  struct RouteCase {
    const char* label;
    const workfile* destination;
    workfile* source;
    const char* ids;
    const char* freq;
    const std::vector<series*>* candidates;
    bool copy;
  };
  const RouteCase cases[] = {
      {"dated into a panel", &panel, &annual, "", "", &none, true},
      {"panel into a dated page", &annual, &panel, "", "", &none, false},
      {"panel into a panel", &panel, &otherPanel, "", "", &none, false},
      {"undated into a panel", &panel, &undated, "", "", &none, false},
      {"dated into a dated page", &annual, &annual, "", "", &none, false},
      {"no destination", nullptr, &annual, "", "", &none, false},
      {"a date column into a panel", &panel, &dates, "", "", &dateColumns, true},
      {"a date term into a panel", &panel, &dates, "@date(date)", "", &none, true},
      {"an id and a date column into a panel", &panel, &sections, "", "", &sectionColumns, false},
      {"an id and a date term into a panel", &panel, &sections, "id @date(date)", "", &none, false},
      {"rows dated by @freq into a panel", &panel, &undated, "", "a 2000", &none, true},
      {"@freq without a start into a panel", &panel, &undated, "", "a", &none, false},
  };
  for (const RouteCase& c : cases)
    EXPECT_EQ(import_needs_panel_copy(c.destination, c.source, vstring(c.ids), vstring(c.freq), *c.candidates), c.copy)
        << c.label;
  ClearError();
}

}  // namespace
