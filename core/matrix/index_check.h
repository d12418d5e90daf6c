#pragma once
// Debug-build checks of index arguments. An integer NA (0x80000000) or any other negative entry of
// an index list must never be used as an offset.
#include <cassert>

#include "core/matrix/na.h"

#define MATRIX_CHECK_INDEX(i, n) assert((i) >= 0 && (i) < (n) && "index out of range")
#define MATRIX_CHECK_OFFSET(i) assert((i) != kIntNA && (i) >= 0 && "NA or negative index used as offset")
