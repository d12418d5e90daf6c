/*
 * Passes status and warning text to the host's handlers and asks the host for settings through one
 * option callback. Everything works on the state from this_library(): a nonzero handler answer
 * sets the abort flag there, and later messages keep returning it until clear_abort. Option
 * answers have two opposite meanings, so the text getters go through the helper that fits their
 * key.
 */
#include "libs/common/messages/host_channel.h"

#include <cstdio>
#include <cstring>

#include "libs/common/errors/db_exception.h"
#include "libs/common/errors/library_state.h"

namespace tabrix::common {
namespace {

int print_line(const char* text) {
  std::printf("%s\n", text ? text : "");
  return 0;
}

// Suppression is tested first, so a suppressed message returns 0 even while the abort flag is set;
// the flag itself is kept.
int pass_to_host(host_message_handler handler, const char* text) {
  library_state& s = this_library();
  if (s.messages_suppressed) return 0;
  if ((handler ? handler : print_line)(text) != 0) {
    s.abort_flag = 1;
    return 1;
  }
  // The handler accepted this text, but an earlier abort still counts until it is cleared.
  return s.abort_flag;
}

// Text answer of a key whose nonzero answer means "written".
work_string info_text(const char* key, int32_t size) {
  std::string buffer(static_cast<size_t>(size), '\0');
  if (host_option(buffer.data(), size, key) == 0) return work_string();
  buffer[static_cast<size_t>(size) - 1] = '\0';
  return work_string(buffer.c_str());
}

// Text answer of a workfile key whose zero answer means success.
work_string workfile_text(const char* key) {
  // Zero-filled, so a missing callback, whose answer 0 reads as success, yields an empty text.
  char buffer[120] = {};
  if (host_option(buffer, sizeof buffer, key) != 0) return work_string();
  buffer[sizeof buffer - 1] = '\0';
  return work_string(buffer);
}

// The answer is ignored; a host that writes nothing leaves the value 0.
int32_t int_answer(const char* key) {
  int32_t value = 0;
  host_option(&value, sizeof value, key);
  return value;
}

}  // namespace

int status_message(const char* text) { return pass_to_host(this_library().status_handler, text); }
int status_message_str(const work_string& text) { return status_message(text.c_str()); }
int warning_message(const char* text) { return pass_to_host(this_library().warning_handler, text); }
int warning_message_str(const work_string& text) { return warning_message(text.c_str()); }
void clear_abort() { this_library().abort_flag = 0; }
int abort_requested() { return this_library().abort_flag; }
void suppress_messages() { this_library().messages_suppressed = 1; }
void resume_messages() { this_library().messages_suppressed = 0; }

// The message goes out before the flag is cleared, because a nonzero answer to it would set the
// flag again.
void throw_user_abort() {
  status_message("Aborted by user");
  clear_abort();
  throw db_exception(902);
}

int host_option(void* buffer, int32_t size, const char* key) {
  host_option_callback cb = this_library().option_callback;
  return cb ? cb(buffer, size, key) : 0;
}

work_string get_app_info() { return info_text("APPINFO", 160); }
int32_t get_date_style() { return int_answer("DATESTYLE"); }
int32_t get_max_alpha_len() { return int_answer("GETMAXALPHALEN"); }
int get_temp_dir(char* buffer, int32_t size) { return host_option(buffer, size, "GETTEMPDIR"); }
work_string get_freq_conv_method() { return workfile_text("FREQCONVMETHOD"); }
work_string get_page_freq() { return workfile_text("PAGEFREQ"); }

std::string get_scramble_key() {
  const work_string key = info_text("SCRAMBLEKEY", 64);
  return key.length() ? key.str() : std::string("5D2C6E0B");
}

}  // namespace tabrix::common
