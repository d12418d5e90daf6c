// Writes the seeds of the READ fuzz runs into a folder: a page of a numeric and an alpha series
// written as text, WK1, WK3 and BIFF2, each prefixed by the byte that picks its reader.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "data/readwrite/read_write_foreign.h"
#include "data/readwrite/series_list_target.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  workfile page;
  page.InitializeDated(12, "2000q1", 6);
  CurrentWorkfileScope scope(&page);
  auto x = std::make_unique<series>(page);
  for (int i = 0; i < 6; ++i) x->SetValue(i, i == 2 ? dNA : i * 1.5);
  x->SetName("X", false);
  page.AddObject(std::move(x));
  auto a = std::make_unique<seriesAlpha>(page, 8);
  a->SetText(0, "one, \"two\"");
  a->SetName("A", false);
  page.AddObject(std::move(a));
  const struct {
    const char* name;
    int selector;
  } kinds[] = {{"seed.csv", 0}, {"seed.wk1", 1}, {"seed.wk3", 2}, {"seed.xls", 3}};
  int written = 0;
  for (const auto& k : kinds) {
    const std::string path = (folder / k.name).string();
    SeriesListTarget target(page);
    ForeignFileOptions options;
    ForeignRunResult result;
    CommandOptions words;
    words.Fill({"dates"}, kForeignFileOptions, "WRITE");
    read_write_foreign(target, options, true, path + " x a", words, result);
    if (ErrorCode()) return 1;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::ofstream(path, std::ios::binary) << static_cast<char>(k.selector) << bytes;
    ++written;
  }
  std::printf("%d seeds written\n", written);
  return 0;
}
