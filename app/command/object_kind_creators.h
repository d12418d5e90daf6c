#pragma once
// Registers the creators (and sizers) of the object kinds this build holds: tables, scalars,
// strings, matrices and vectors, value maps, spools, samples and groups. Kinds owned by other
// subsystems (equations, graphs, text objects, ...) register their own.
void register_object_kind_creators();
