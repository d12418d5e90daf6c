// Writes the seed workfiles of the fuzz runs into a folder: a dated page, an undated page with an
// alpha series and a named sample, and a two-page workfile, in each storage option.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The page stays in the caller's hands through the returned pointer. X holds 0, 1.25, NA, 3.75 and
// so on, so a missing value sits between plain numbers; the undated form adds the alpha and sample
// objects.
std::unique_ptr<workfile> seed_page(bool dated, const char* name) {
  auto page = std::make_unique<workfile>();
  if (dated)
    page->InitializeDated(12, "1990Q1", 6);
  else
    page->InitializeUndated(5);
  page->SetName(name);
  auto x = std::make_unique<series>(*page);
  x->SetName("X", false);
  for (int i = 0; i < page->ObsCount(); ++i) x->SetValue(i, i == 2 ? dNA : i * 1.25);
  page->AddObject(std::move(x));
  if (!dated) {
    auto a = std::make_unique<seriesAlpha>(*page, 4);
    a->SetName("A", false);
    // The second observation alone gets a text, two bytes in a series of width 4, so short and
    // unset cells both occur.
    a->SetText(1, "ab");
    page->AddObject(std::move(a));
    auto s = std::make_unique<sample>(page.get());
    s->SetName("S", false);
    s->Set("2 4", 0, false);
    page->AddObject(std::move(s));
  }
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A constant clock keeps times taken from it equal from run to run.
  set_workfile_clock([] { return int64_t{1700000000}; });
  for (const char* option : {"1", "2", "c"}) {
    // Both workbooks are built anew for each option, so nothing a save leaves in them reaches the
    // next one. Option "c" gives one_c.wf1 and two_c.wf1.
    workbook one;
    one.AddPage(seed_page(true, "Q"));
    workbook two;
    two.AddPage(seed_page(false, "U"));
    two.AddPage(seed_page(true, "Q"));
    const std::string suffix = std::string("_") + option + ".wf1";
    CommandOptions words;
    words.Fill({option}, kWorkfileSaveOptions, "WFSAVE");
    if (!save_workbook(one, vstring(dir + "/one" + suffix), words) ||
        !save_workbook(two, vstring(dir + "/two" + suffix), words)) {
      std::fprintf(stderr, "seed save failed: error %d\n", ErrorCode());
      return 1;
    }
  }
  return 0;
}
