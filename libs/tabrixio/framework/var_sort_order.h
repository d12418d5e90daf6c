#pragma once
// The order in which a host lists a dataset's variables: by name, by type class or by label,
// runs of equal keys always by name ascending.
#include <cstdint>
#include <vector>

#include "libs/tabrixio/framework/dataset.h"

namespace tabrix::io {

// kind 0 name, 1 type class, 2 label; other kinds give the identity order.
std::vector<int32_t> var_sort_order(const std::vector<ds_variable>& vars, int32_t kind, bool descending);

}  // namespace tabrix::io
