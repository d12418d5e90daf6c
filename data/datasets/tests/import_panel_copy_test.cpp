#include "data/datasets/import_panel_copy.h"

#include <gtest/gtest.h>

#include "core/base/error_state.h"
#include "data/datasets/foreign_import.h"
#include "data/workfile/page.h"

namespace {

struct CopyOptionsCase {
  std::vector<std::string> importOptions;
  const char* page;
  std::vector<std::string> expected;
};

// The copy that follows a panel import carries the import's name and conversion choices.
TEST(PanelImportCopy, OptionWordsFollowTheImportOptions) {
  const CopyOptionsCase cases[] = {
      {{}, nullptr, {}},
      {{"mode=o"}, nullptr, {"O"}},
      {{"mode=uo"}, nullptr, {"O"}},
      {{"mode=update"}, nullptr, {"M"}},
      {{"mode=ms"}, nullptr, {"M"}},
      {{"mode=md"}, nullptr, {"M"}},
      {{"mode=p"}, nullptr, {"P"}},
      {{"mode=r"}, nullptr, {}},
      {{"link", "resize", "nacat"}, "Sub", {"PAGE=SUB", "LINK", "RESIZE", "NACAT"}},
      {{"propnas"}, nullptr, {"PROPNAS"}},
  };
  for (const CopyOptionsCase& c : cases) {
    SCOPED_TRACE(c.importOptions.empty() ? std::string("(none)") : c.importOptions[0]);
    ClearError();
    ImportOptions options;
    ASSERT_TRUE(read_import_options(c.importOptions, options));
    EXPECT_EQ(panel_copy_options(options, c.page ? vstring(c.page) : vstring()), c.expected);
  }
  ClearError();
  // The c= text goes on as given (the method words are read by the command layer).
  ImportOptions converted;
  converted.conversionText = "an";
  converted.propagateNAs = true;
  EXPECT_EQ(panel_copy_options(converted, vstring()), (std::vector<std::string>{"PROPNAS", "C=AN"}));
}

// Which imports go through the engine's own workfile and a copy: those with dates to match into
// a panel, or with a panel to read from. An undated source into a panel has no dates to match.
TEST(PanelImportCopy, CopyRouteWhenDatesMeetAPanel) {
  ClearError();
  workfile undated, annual, panel, otherPanel;
  ASSERT_TRUE(undated.InitializeUndated(4));
  ASSERT_TRUE(annual.InitializeDated(10, "2000", 4));
  ASSERT_TRUE(panel.InitializeDated(10, "2000", 4));
  ASSERT_TRUE(panel.MakePanelIds(2));
  ASSERT_TRUE(otherPanel.InitializeDated(10, "2000", 4));
  ASSERT_TRUE(otherPanel.MakePanelIds(2));
  struct RouteCase {
    const char* label;
    const workfile* destination;
    const workfile* source;
    bool copy;
  };
  const RouteCase cases[] = {
      {"dated into a panel", &panel, &annual, true},
      {"panel into a dated page", &annual, &panel, true},
      {"panel into a panel", &panel, &otherPanel, true},
      {"undated into a panel", &panel, &undated, false},
      {"dated into a dated page", &annual, &annual, false},
      {"no destination", nullptr, &panel, false},
  };
  for (const RouteCase& c : cases) EXPECT_EQ(import_needs_panel_copy(c.destination, c.source), c.copy) << c.label;
  ClearError();
}

}  // namespace
