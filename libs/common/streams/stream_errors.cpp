/*
 * Turns the errno of a failed open into one of the library's numbered exceptions, with several
 * errno values sharing a number.
 */
#include "libs/common/streams/stream_errors.h"

#include <cerrno>
#include <string>

namespace tabrix::common {

void throw_open_error(int err, const work_string& name, bool opening_existing, const char* origin) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      // ENOTDIR stays 105 even when an existing file was wanted; only ENOENT can become 104.
      if (opening_existing && err == ENOENT) throw db_exception(104, name);
      throw file_exception(105, name);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: throw db_exception(101, name);
    case EEXIST: throw db_exception(106, name);
    case EINVAL:
    case ENAMETOOLONG: throw db_exception(117, name);
    case EMFILE:
    case ENFILE: throw db_exception(100);
    default: {
      // Name a.dat, origin open and errno 5 give "a.dat(open:5)".
      const std::string arg = name.str() + "(" + origin + ":" + std::to_string(err) + ")";
      throw db_exception(109, work_string(std::string_view(arg)));
    }
  }
}

}  // namespace tabrix::common
