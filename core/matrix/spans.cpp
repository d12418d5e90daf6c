/*
 * Sorts or partially orders doubles that may be scattered through a selection: it gathers them
 * into a temporary contiguous copy, reorders the copy and writes the values back to the same
 * positions.
 */
#include "core/matrix/spans.h"

#include <algorithm>
#include <vector>

#include "core/matrix/na.h"

namespace {
// NA after every number; NA values compare equal among themselves.
bool na_last_less(double a, double b) {
  const bool na = is_na(a), nb = is_na(b);
  // Two NA values give false both ways, which keeps the strict weak ordering std::sort needs; a
  // plain a < b would lose it with NaN.
  if (na || nb) return !na && nb;
  return a < b;
}

template <class Reorder>
void through_copy(const DblSpan& span, int first, int last, Reorder reorder) {
  const int n = last - first;
  if (n <= 1) return;
  TempBlock mem(sizeof(double) * static_cast<size_t>(n));
  double* v = mem.as<double>();
  // Without memory the span keeps its old order.
  if (!v) return;
  for (int k = 0; k < n; ++k) v[k] = span.at(first + k);
  reorder(v, n);
  for (int k = 0; k < n; ++k) span.at(first + k) = v[k];
}
}  // namespace

DblSpan IndexSpan(DblVector& vector, const IntVector* selection) {
  return DblSpan{&vector, selection, 0, selection ? selection->count : vector.count};
}

void span_sort(const DblSpan& span, int first, int last) {
  through_copy(span, first, last, [](double* v, int n) { std::sort(v, v + n, na_last_less); });
}

void span_nth_element(const DblSpan& span, int first, int nth, int last) {
  through_copy(span, first, last, [&](double* v, int n) { std::nth_element(v, v + (nth - first), v + n, na_last_less); });
}

void span_copy_backward(const int* first, const int* last, int* destEnd) { std::copy_backward(first, last, destEnd); }
