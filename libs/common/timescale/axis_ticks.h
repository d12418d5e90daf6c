#pragma once
// Round spacings for a numeric range: linear ticks of 1, 2, 2.5 or 5 times a power of ten,
// and logarithmic ticks of decades or powers of 2 or 4.
namespace tabrix::scale {

struct LinearTicks {
  int count = 1;         // inner: ticks + 1; covering: intervals
  double mantissa = 0;   // 1, 0.5, 0.25 or 2; the spacing is mantissa * 10^exponent
  int exponent = 0;
  double first = 0;      // inner: ticks are (first + 1 + j) * spacing; covering: bins start at first * spacing
};
// inner: the multiples of the spacing inside [low, high], at most max_count of them;
// covering: max_count intervals of the spacing that cover [low, high].
LinearTicks linear_ticks(int max_count, double low, double high, bool inner);

struct LogTicks {
  int count = 1;       // ticks + 1
  double step = 1;     // 10^k, 2 or 4: ticks are step^(first + 1 + j) * 10^exponent
  int exponent = 0;
  double first = 0;
};
// The range must lie on one side of 0; a negative range is mirrored (the caller negates).
LogTicks log_ticks(int max_count, double low, double high);

}  // namespace tabrix::scale
