// Reading a spreadsheet of 50,000 rows (a text, a date and four numbers per row) through the
// exported interface, as xlsx and as BIFF3: open, find the block, analyse the columns,
// then read every cell. The files are written once by the library itself.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "libs/tabrixio/interface/tabrixio.h"

namespace {

constexpr int kRows = 50000;

// Keeps the order writing needs: open the dataset and table, set the variable count, describe each
// variable, then fill and write rows. A file left by an earlier run is returned unchanged, so
// delete it after altering the contents.
std::string sample_file(int code, const char* extension) {
  const std::string path =
      (std::filesystem::temp_directory_path() / (std::string("tabrixio_bench_sheet.") + extension)).string();
  if (std::filesystem::exists(path)) return path;
  DsHandle h = nullptr;
  // A failed open still returns the path; read_all reports errors through its own check.
  if (DsOpenDataset(&h, code, path.c_str(), 3, 1, "", "", "", 0, 0, nullptr, 0, 0, 0, 0)) return path;
  DsOpenTable(h, "", 1, 0);
  DsSetVarCount(h, 6);
  const char* names[6] = {"name", "when", "a", "b", "c", "d"};
  for (int i = 0; i < 6; ++i) {
    value_spec spec;
    spec.type = i == 0 ? 2 : i == 1 ? 30 : 20;
    spec.width = i == 0 ? 16 : 8;
    DsSetVar(h, i, names[i], "", "", &spec);
  }
  for (int r = 0; r < kRows; ++r) {
    int result;
    value_spec text, number;
    text.type = 2;
    text.width = 16;
    number.type = 20;
    number.width = 8;
    const std::string name = "item " + std::to_string(r % 997);
    DsWriteElem(h, &result, 0, &text, name.c_str(), 0);
    value_spec date = number;
    date.type = 30;
    // The day numbers repeat after 9,000 rows: row 8999 gives 739118 and row 9000 is back at
    // 730119.
    const double day = 730119 + r % 9000;
    DsWriteElem(h, &result, 1, &date, &day, 0);
    for (int c = 2; c < 6; ++c) {
      const double v = r * 0.25 + c;
      DsWriteElem(h, &result, c, &number, &v, 0);
    }
    // The six cells are filled first, since this call writes the row as a whole.
    DsWriteRow(h, 0);
  }
  DsCloseTable(h);
  DsCloseDataset(h);
  return path;
}

void read_all(benchmark::State& state, int code, const char* extension) {
  const std::string path = sample_file(code, extension);
  int64_t cells = 0;
  for (auto _ : state) {
    DsHandle h = nullptr;
    // The || stops at a failed open, so DsOpenTable is not called with a null handle.
    if (DsOpenDataset(&h, code, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0) ||
        DsOpenTable(h, "", 0, 0)) {
      state.SkipWithError("open failed");
      break;
    }
    int count = 0, more = 1;
    DsGetVarCount(h, &count);
    while (DsReadRow(h, &more) == 0 && more) {
      for (int i = 0; i < count; ++i) {
        double v;
        int result, status;
        value_spec spec;
        // Each column is requested as type 20, the text column included, so every cell takes the
        // same conversion request.
        spec.type = 20;
        spec.width = 8;
        DsReadElem(h, &result, i, &spec, &v, &status);
        benchmark::DoNotOptimize(v);
      }
      cells += count;
    }
    DsCloseTable(h);
    DsCloseDataset(h);
  }
  // Throughput is counted in cells, not rows: 50,000 full rows of 6 columns add 300,000 per pass.
  state.SetItemsProcessed(cells);
}

void BM_ReadXlsx(benchmark::State& state) { read_all(state, 121, "xlsx"); }
void BM_ReadXls(benchmark::State& state) { read_all(state, 115, "xls"); }

}  // namespace

BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXls)->Unit(benchmark::kMillisecond);
