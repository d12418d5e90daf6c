// Reading 100,000 records through compiled record formats: a fixed-width text file described by
// a Fortran statement and a binary record file (text, integer, double), every cell converted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "libs/tabrixio/interface/tabrixio.h"

namespace {

constexpr int kRows = 100000;

std::string fixed_width_file() {
  const std::string path = (std::filesystem::temp_directory_path() / "tabrixio_bench_fixed.txt").string();
  // An existing file is reused as it stands, so delete it after changing kRows or the line layout.
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < kRows; ++i) {
    char line[64];
    // Each line is 32 characters: the integer in columns 1-8, two blanks, the text in 11-20 and
    // the number in 21-32. The widths must match I8,2X,A10,F12.3 below.
    std::snprintf(line, sizeof line, "%8d  %-10s%12.3f\n", i, ("n" + std::to_string(i % 997)).c_str(), i * 0.125);
    out << line;
  }
  return path;
}

std::string binary_file() {
  const std::string path = (std::filesystem::temp_directory_path() / "tabrixio_bench_records.bin").string();
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < kRows; ++i) {
    // The 24 bytes hold the text at offset 0, the integer at 12 and the double at 16. Zero-filling
    // gives the bytes after a short text a defined value.
    char record[24] = {0};
    std::snprintf(record, 12, "n%d", i % 997);
    const int32_t n = i;
    const double v = i * 0.125;
    std::memcpy(record + 12, &n, 4);
    std::memcpy(record + 16, &v, 8);
    out.write(record, sizeof record);
  }
  return path;
}

// Both record formats must deliver number, text, number as columns 0 to 2, because the loop asks
// for those types by position.
void read_all(benchmark::State& state, const std::string& path, const char* options) {
  int64_t rows = 0;
  for (auto _ : state) {
    DsHandle h = nullptr;
    DsOpenDataset(&h, -1, path.c_str(), 0, 0, "", "", "", 0, 0, nullptr, 0, 0, 0, 0);
    if (DsOpenTable(h, options, 0, 0) != 0) {
      state.SkipWithError("the table did not open");
      DsCloseDataset(h);
      return;
    }
    value_spec number;
    number.type = 20;
    value_spec text;
    text.type = 2;
    text.width = 16;
    char buffer[17];
    double v = 0;
    int more = 0, result = 0, status = 0;
    while (DsReadRow(h, &more) == 0 && more) {
      DsReadElem(h, &result, 0, &number, &v, &status);
      DsReadElem(h, &result, 1, &text, buffer, &status);
      DsReadElem(h, &result, 2, &number, &v, &status);
      ++rows;
    }
    DsCloseDataset(h);
  }
  state.SetItemsProcessed(rows);
}

void BM_ReadFixedWidthFortran(benchmark::State& state) {
  read_all(state, fixed_width_file(), "fieldtype=fixed, colhead=0, fformat=(I8,2X,A10,F12.3)");
}
BENCHMARK(BM_ReadFixedWidthFortran)->Unit(benchmark::kMillisecond);

void BM_ReadBinaryRecords(benchmark::State& state) {
  // T positions count from 1, so T13 is offset 12 and T17 is offset 16. The integer is taken
  // before T1 goes back to the text, which yields the column order read_all expects.
  read_all(state, binary_file(), "ftype=binary, reclen=24, format=(T13,I4,T1,A12,T17,F8)");
}
BENCHMARK(BM_ReadBinaryRecords)->Unit(benchmark::kMillisecond);

}  // namespace
