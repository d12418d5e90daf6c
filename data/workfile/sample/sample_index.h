#pragma once
// The observation index of a sample as the matrix library's integer vector: the included
// observation numbers in ascending order, as estimators walk them.
#include "core/matrix/vectors.h"

class sample;

// Length: the sample's count (0 while the count is unknown).
IntVector sample_index_vector(const sample& s, IAllocator* allocator = DefaultAllocator());
