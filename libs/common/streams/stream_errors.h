#pragma once
// The stream exceptions; each carries the name of the file concerned.
#include "libs/common/errors/db_exception.h"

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

}  // namespace tabrix::common
