// Throughput of the symbolic library's main roads: parse and simplify, differentiate, expand,
// print, and the stack evaluation of a rewritten expression.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "libs/tabrixcas/interface/tabrixcas.h"

namespace {

// Gives each name the same type code, 44, so the formulas below can use names that were never
// added to the table.
int as_series(const char*) { return 44; }

struct Session {
  Session() : table(mathsymtable_create(as_series, 1)) {}
  ~Session() { mathsymtable_destroy(table); }
  mathsymtable* table;
};

// Terms after the first take their indices from i % 7 and i % 13, so long_sum(3) is "c1*x1 +
// c3*x3^2 + c4*x4^2". The pair repeats every 91 terms, which means the longer sums hold like
// terms.
std::string long_sum(int terms) {
  std::string s = "c1*x1";
  for (int i = 2; i <= terms; ++i)
    s += " + c" + std::to_string(i % 7 + 1) + "*x" + std::to_string(i % 13 + 1) + "^2";
  return s;
}

void BM_ParseAndSimplify(benchmark::State& state) {
  Session s;
  std::string text = long_sum(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Parsing stays inside the loop because evaluation rewrites the tree in place; a reused handle
    // would already be simplified on the second round.
    mathexpr h = mathexpr_create(s.table, text.c_str());
    mathexpr_evaluate(h, 3);
    benchmark::DoNotOptimize(h);
    mathexpr_destroy(h);
  }
  // Counts terms, not expressions, so the rates for 10, 100 and 1000 terms can be compared.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseAndSimplify)->Arg(10)->Arg(100)->Arg(1000);

void BM_Derivative(benchmark::State& state) {
  Session s;
  // Both operands are parsed once, since mathexpr_deriv works on copies and leaves them unchanged
  // for the next round.
  mathexpr f = mathexpr_create(s.table, "log(1 + exp(a*x + b*y^2)) * @sin(x*y) / (1 + x^2)");
  mathexpr x = mathexpr_create(s.table, "x");
  for (auto _ : state) {
    mathexpr d = mathexpr_deriv(f, x);
    benchmark::DoNotOptimize(d);
    mathexpr_destroy(d);
  }
  mathexpr_destroy(f);
  mathexpr_destroy(x);
}
BENCHMARK(BM_Derivative);

void BM_ExpandPower(benchmark::State& state) {
  Session s;
  // The fully expanded power of four symbols has 35 distinct monomials for exponent 4, 165 for 8
  // and 455 for 12.
  std::string text = "@expand((a+b+e+f)^" + std::to_string(state.range(0)) + ")";
  for (auto _ : state) {
    mathexpr h = mathexpr_create(s.table, text.c_str());
    mathexpr_evaluate(h, 3);
    benchmark::DoNotOptimize(h);
    mathexpr_destroy(h);
  }
}
BENCHMARK(BM_ExpandPower)->Arg(4)->Arg(8)->Arg(12);

void BM_PrintText(benchmark::State& state) {
  Session s;
  mathexpr h = mathexpr_create(s.table, long_sum(200).c_str());
  // Simplified before timing starts, so the loop measures the copy, the display pass and the
  // printing.
  mathexpr_evaluate(h, 3);
  std::vector<char> buf(1 << 16);
  int len = 0;
  for (auto _ : state) {
    mathexpr_as_text(h, buf.data(), static_cast<int>(buf.size()), &len, 1);
    benchmark::DoNotOptimize(len);
  }
  mathexpr_destroy(h);
}
BENCHMARK(BM_PrintText);

void BM_StackEvaluate(benchmark::State& state) {
  Session s;
  // x1*x2 occurs in both log and exp, which gives @subexpr a repeated part to work on.
  mathexpr h = mathexpr_create(s.table, ("@subexpr(" + long_sum(200) + " + log(x1*x2) + exp(x1*x2))").c_str());
  mathexpr_evaluate(h, 3);
  std::vector<double> stack(4096), symbols(64, 1.25);
  for (auto _ : state) benchmark::DoNotOptimize(mathexpr_stackeval(h, stack.data(), symbols.data()));
  mathexpr_destroy(h);
}
BENCHMARK(BM_StackEvaluate);

}  // namespace
