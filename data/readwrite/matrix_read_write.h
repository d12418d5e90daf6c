#pragma once
// READ and WRITE as procedures of matrices, vectors, coefficient vectors and symmetric matrices:
// "m.read(options) file" fills the matrix from a text or worksheet file and "m.write(options)
// file" writes it, through the same driver as the commands.
#include <string>
#include <vector>

class nobject;

// Registers the two procedures with the object layer (once, at start-up).
void register_matrix_read_write();

// Runs one of them on a matrix object: the file name followed by anything the driver takes;
// options are the option words, filled as READ and WRITE fill theirs. Errors are set as the
// driver sets them.
void matrix_read_write(nobject& matrix, bool write, const std::string& text, const std::vector<std::string>& options);
