#pragma once
// STOM, STOMNA and MTOS: series, groups and alpha series into matrices, vectors and svectors and
// back, over the current sample or a named one.
class ExecutionHandler;
struct CommandParts;

// STOM(source[(member)], target[, sample]) and STOMNA: a series, a group (or one member of it) or
// an alpha series into a matrix-like object, made when missing. STOM leaves out the observations
// with an NA in any column; STOMNA keeps them.
void stom_command(ExecutionHandler& handler, const CommandParts& parts);

// MTOS(source, target[(member)][, sample][, "prefix"]): a matrix, vector or svector into series,
// made when missing: a group of new series named from the prefix ("SER" by default) for a matrix.
void mtos_command(ExecutionHandler& handler, const CommandParts& parts);

void register_matrix_series_commands();
