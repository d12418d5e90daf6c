// Line-end search, packed value arrays and buffered line reading of the common library.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "libs/common/streams/ram_file.h"
#include "libs/common/text/byte_search.h"
#include "libs/common/values/packed_arrays.h"

namespace {

using namespace tabrix::common;

// The only match is the last byte, so each search crosses the whole buffer and the byte count is
// the true distance.
void BM_FindEitherByte(benchmark::State& state) {
  std::string text(static_cast<size_t>(state.range(0)), 'a');
  text.back() = '\n';
  for (auto _ : state) benchmark::DoNotOptimize(find_either_byte(text.data(), static_cast<int64_t>(text.size()), '\r', '\n'));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FindEitherByte)->Arg(64)->Arg(4096)->Arg(1 << 20);

// Byte-by-byte baseline on the same input as BM_FindEitherByte; compare the two at equal sizes.
void BM_NaiveEitherByte(benchmark::State& state) {
  std::string text(static_cast<size_t>(state.range(0)), 'a');
  text.back() = '\n';
  for (auto _ : state) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p != '\r' && *p != '\n') ++p;
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NaiveEitherByte)->Arg(64)->Arg(4096)->Arg(1 << 20);

// i / 7 divides integers, so seven neighbours share a value and the steps are multiples of 0.25:
// rows 0-6 hold 0, rows 7-13 hold 0.25.
std::vector<double> scaled_column(int n) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[i] = std::floor(i / 7) * 0.25;
  return v;
}

void BM_PackDoublesScaled(benchmark::State& state) {
  const std::vector<double> v = scaled_column(static_cast<int>(state.range(0)));
  // The encoder is given no buffer size, so the room must be there beforehand: one word per value
  // plus a reserve.
  std::vector<uint32_t> out(v.size() + 2100);
  for (auto _ : state) benchmark::DoNotOptimize(packed_doubles_encode(out.data(), v.data(), static_cast<int32_t>(v.size())));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PackDoublesScaled)->Arg(1000)->Arg(100000);

void BM_UnpackDoublesScaled(benchmark::State& state) {
  const std::vector<double> v = scaled_column(static_cast<int>(state.range(0)));
  std::vector<uint32_t> packed(v.size() + 2100);
  // Packed once outside the timed loop, so that only decoding is measured.
  packed_doubles_encode(packed.data(), v.data(), static_cast<int32_t>(v.size()));
  std::vector<double> back(v.size());
  for (auto _ : state) {
    packed_doubles_decode(packed.data(), back.data(), static_cast<int32_t>(v.size()));
    benchmark::DoNotOptimize(back.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UnpackDoublesScaled)->Arg(1000)->Arg(100000);

void BM_RamFileReadLine(benchmark::State& state) {
  ram_file f(work_string("bench"), 0, 1);
  const std::string line = std::string(80, 'x') + "\r\n";
  // 10000 lines of 82 bytes, line end included; the item count below is in lines.
  for (int i = 0; i < 10000; ++i) f.write(line.data(), static_cast<int32_t>(line.size()));
  for (auto _ : state) {
    // Without the rewind, passes after the first would find nothing left to read.
    f.seek_to(0);
    while (f.more()) benchmark::DoNotOptimize(f.read_line());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_RamFileReadLine);

}  // namespace
