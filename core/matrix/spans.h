#pragma once
// Iteration spans over a vector's elements, optionally through a selection: element k of a span is
// vector[selection[k]] with a selection, vector[k] without one.
#include "core/matrix/vectors.h"

struct DblSpan {
  DblVector* vector = nullptr;
  const IntVector* selection = nullptr;
  int begin = 0;
  int end = 0;
  double& at(int k) const { return selection ? (*vector)[(*selection)[k]] : (*vector)[k]; }
};

// Begin 0, end the selection's count (or the vector's count without one).
DblSpan IndexSpan(DblVector& vector, const IntVector* selection);
// Sorts the addressed doubles ascending; values failing the NA test count as larger than every number.
void span_sort(const DblSpan& span, int first, int last);
// Partial ordering: position nth holds what a full sort would put there, nothing before it is
// larger and nothing after it smaller (same comparison).
void span_nth_element(const DblSpan& span, int first, int nth, int last);
// Copies ints first..last-1 of src into the positions ending at destEnd, from the back.
void span_copy_backward(const int* first, const int* last, int* destEnd);
