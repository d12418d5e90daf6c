/*
 * Keeps the last recorded error's code and text in this library's state, where the exported calls
 * read them back until the next record or clear.
 */
#include "libs/common/messages/library_errors.h"

#include <cstring>

#include "libs/common/errors/library_state.h"
#include "libs/common/messages/error_message.h"

namespace tabrix::common {

int32_t library_record_error(const db_exception& e) {
  library_state& s = this_library();
  s.error_number = e.code();
  const work_string text = error_message(e);
  // One byte is held back for the terminating NUL.
  const size_t n = std::min(text.length(), sizeof(s.error_message) - 1);
  std::memcpy(s.error_message, text.data(), n);
  s.error_message[n] = '\0';
  return e.code();
}

int32_t library_errno() { return this_library().error_number; }

// The recorded text is returned in place, so the next record or clear changes what the caller's
// pointer shows.
const char* library_errmsg() {
  library_state& s = this_library();
  if (s.error_number == 0) return "no outstanding errors";
  return s.error_message;
}

void library_clear_error() {
  library_state& s = this_library();
  s.error_number = 0;
  s.error_message[0] = '\0';
}

}  // namespace tabrix::common
