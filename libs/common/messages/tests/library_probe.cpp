// A stand-in for one of the shared libraries: it carries its own copy of the common archive and
// exports the error protocol of that copy under names of its own.
#include "libs/common/messages/host_channel.h"
#include "libs/common/messages/library_errors.h"
#include "libs/common/errors/library_state.h"

#define PROBE_CAT2(a, b) a##b
#define PROBE_CAT(a, b) PROBE_CAT2(a, b)
#define PROBE_EXPORT(name) extern "C" __attribute__((visibility("default"))) int PROBE_CAT(probe_, PROBE_CAT(PROBE_SIDE, name))

using namespace tabrix::common;

PROBE_EXPORT(_fail)(int code, const char* argument) {
  try {
    throw db_exception(code, argument);
  } catch (const db_exception& e) {
    return library_record_error(e);
  }
}
PROBE_EXPORT(_errno)() { return library_errno(); }
PROBE_EXPORT(_errmsg_first)() { return static_cast<int>(library_errmsg()[0]); }
PROBE_EXPORT(_clear)() {
  library_clear_error();
  return 0;
}
PROBE_EXPORT(_abort_after_host_stop)() {
  set_host_handlers([](const char*) { return 1; }, nullptr, nullptr);
  return status_message("working");
}
PROBE_EXPORT(_abort_flag)() { return abort_requested(); }
