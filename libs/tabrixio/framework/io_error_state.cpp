/*
 * Keeps one error number and message for the whole process: record_error overwrites both from a
 * caught exception, the accessors read them, and clear_error resets them. raise only throws;
 * nothing is stored until record_error runs.
 */
#include "libs/tabrixio/framework/io_error_state.h"

#include "libs/common/errors/debug_log.h"
#include "libs/common/messages/error_message.h"

namespace tabrix::io {
namespace {

struct error_state {
  int32_t number = 0;
  std::string message;
};

error_state& state() {
  static error_state s;
  return s;
}

}  // namespace

int record_error(const db_exception& e) {
  error_state& s = state();
  s.number = e.code();
  s.message = common::error_message(e).str();
  if (s.message.size() > kMaxErrorMessage) s.message.resize(kMaxErrorMessage);
  common::db_trace("%s.\n", s.message.c_str());
  return 1;
}

int32_t error_number() { return state().number; }
// The reference is to the shared string, so the next record_error or clear_error changes what the
// caller sees.
const std::string& error_message() { return state().message; }

void clear_error() {
  state().number = 0;
  state().message.clear();
}

void raise(int32_t code, const std::string& argument) {
  throw db_exception(code, argument);
}

}  // namespace tabrix::io
