#pragma once
// The stream exceptions; each carries the name of the file concerned.
#include "libs/common/errors/db_exception.h"
#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

struct file_io_failed : file_exception {
  explicit file_io_failed(const work_string& name) : file_exception(103, name) {}
};
struct file_verify_failed : file_exception {
  explicit file_verify_failed(const work_string& name) : file_exception(108, name) {}
};
struct subfile_bounds_violation : file_exception {
  explicit subfile_bounds_violation(const work_string& name) : file_exception(111, name) {}
};

// Throws the exception for an open(2) failure with errno err. A missing entry is "not found"
// (104) when an existing file was to be opened, else a bad path (105); an unlisted errno is 109
// with the name and "(origin:errno)" for tracing.
[[noreturn]] void throw_open_error(int err, const work_string& name, bool opening_existing, const char* origin);

}  // namespace tabrix::common
