/*
 * Sorts a list of indexes and leaves the variables themselves in place, so each returned entry is
 * a position in the caller's vector. Kinds 1 and 2 share key_sort, which orders by the key and
 * then by name within equal keys.
 */
#include "libs/tabrixio/framework/var_sort_order.h"

#include <algorithm>
#include <numeric>

namespace tabrix::io {

std::vector<int32_t> var_sort_order(const std::vector<ds_variable>& vars, int32_t kind, bool descending) {
  std::vector<int32_t> idx(vars.size());
  std::iota(idx.begin(), idx.end(), 0);
  auto name_less = [&](int32_t a, int32_t b) { return vars[static_cast<size_t>(a)].name < vars[static_cast<size_t>(b)].name; };
  auto key_sort = [&](auto key) {
    std::stable_sort(idx.begin(), idx.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
    // The reversal comes before the name sort; done afterwards it would turn the names within
    // equal keys into descending order too.
    if (descending) std::reverse(idx.begin(), idx.end());
    for (size_t i = 0; i < idx.size();) {
      size_t j = i + 1;
      while (j < idx.size() && key(idx[j]) == key(idx[i])) ++j;
      std::sort(idx.begin() + static_cast<long>(i), idx.begin() + static_cast<long>(j), name_less);
      i = j;
    }
  };
  if (kind == 0) {
    std::sort(idx.begin(), idx.end(), name_less);
    if (descending) std::reverse(idx.begin(), idx.end());
  } else if (kind == 1) {
    key_sort([&](int32_t i) { return storage_type_class(vars[static_cast<size_t>(i)].spec.type); });
  } else if (kind == 2) {
    key_sort([&](int32_t i) { return vars[static_cast<size_t>(i)].label; });
  }
  return idx;
}

}  // namespace tabrix::io
