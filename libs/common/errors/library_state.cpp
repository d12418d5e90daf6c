/*
 * Keeps the library's one state object, built on the first call of this_library(), and stores
 * handlers in it; a null host handler restores the default, whereas a null report handler changes
 * nothing.
 */
#include "libs/common/errors/library_state.h"

namespace tabrix::common {

library_state& this_library() {
  static library_state state;
  return state;
}

void set_host_handlers(host_message_handler status, host_message_handler warning,
                       host_option_callback options) {
  library_state& s = this_library();
  s.status_handler = status;
  s.warning_handler = warning;
  s.option_callback = options;
}

void set_report_handlers(report_handler handler) {
  if (handler) this_library().report = handler;
}

}  // namespace tabrix::common
