/*
 * Walks the sample's range once and collects the included observations, stopping at the vector
 * length that Count() fixed beforehand.
 */
#include "data/workfile/sample/sample_index.h"

#include <algorithm>

#include "data/workfile/sample/sample.h"

IntVector sample_index_vector(const sample& s, IAllocator* allocator) {
  IntVector out(std::max(s.Count(), 0), allocator);
  int k = 0;
  for (int t = std::max(s.First(), 0); t <= s.Last() && t < s.Obs() && k < out.count; ++t)
    if (s.IsIncluded(t)) out[k++] = t;
  return out;
}
