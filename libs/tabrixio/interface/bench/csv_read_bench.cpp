// Reading a CSV file of 100,000 rows (an integer, a text, a date and a number per row) through
// the exported interface: open and guess the layout, then read every cell.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "libs/tabrixio/interface/tabrixio.h"

namespace {

std::string sample_file() {
  const std::string path = (std::filesystem::temp_directory_path() / "tabrixio_bench.csv").string();
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "id,name,when,amount\n";
  for (int i = 0; i < 100000; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%d,\"name %d, x\",2024-%02d-%02d,%d.%02d\n", i, i, i % 12 + 1, i % 28 + 1, i, i % 100);
    out << line;
  }
  return path;
}

void BM_ReadCsv(benchmark::State& state) {
  const std::string path = sample_file();
  int64_t rows = 0;
  for (auto _ : state) {
    DsHandle h = nullptr;
    DsOpenDataset(&h, -1, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0);
    DsOpenTable(h, "", 0, 0);
    value_spec number;
    number.type = 20;
    value_spec text;
    text.type = 2;
    text.width = 64;
    char buffer[65];
    double v = 0;
    int more = 0, result = 0, status = 0;
    while (DsReadRow(h, &more) == 0 && more) {
      DsReadElem(h, &result, 0, &number, &v, &status);
      DsReadElem(h, &result, 1, &text, buffer, &status);
      DsReadElem(h, &result, 2, &number, &v, &status);
      DsReadElem(h, &result, 3, &number, &v, &status);
      ++rows;
    }
    DsCloseDataset(h);
  }
  state.SetItemsProcessed(rows);
}
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);

}  // namespace
