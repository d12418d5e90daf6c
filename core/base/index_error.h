#pragma once
// "Index out of range" (132), shared by the list and table headers so that code using both
// sees one constant.
#include <cstdint>

inline constexpr int32_t kErrBadIndex = 132;
