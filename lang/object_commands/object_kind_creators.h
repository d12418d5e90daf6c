#pragma once
// Registers the creators (and sizers) of the object kinds of the data layer that declarations
// make: scalars, strings, matrices and vectors, value maps, string vectors, samples and groups.
// Kinds owned by other subsystems (tables, spools, equations, graphs, text objects, ...) register
// their own.
#include <cstddef>

struct ObjectCreateRequest;

void register_object_kind_creators();

// Size i of a declaration's request ("MATRIX(2, 3)"); fallback when absent. A size that is no
// positive whole number up to 100000000 is error 113.
bool request_size(const ObjectCreateRequest& request, size_t i, int fallback, int& out);
