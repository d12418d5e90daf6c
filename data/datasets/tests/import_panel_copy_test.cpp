#include "data/datasets/import_panel_copy.h"

#include <gtest/gtest.h>

#include "core/base/error_state.h"
#include "data/datasets/foreign_import.h"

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

}  // namespace
