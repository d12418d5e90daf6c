#pragma once
// The process-wide state of one library. Every shared library that links the common archive gets
// its own instance: the archive is compiled with hidden visibility, so this_library() resolves
// inside each library and two libraries in one process never share an abort flag, handlers,
// options or error number.
#include <cstdint>

namespace tabrix::common {

using host_message_handler = int (*)(const char* text);
using host_option_callback = int (*)(void* buffer, int32_t size, const char* key);
using report_handler = void (*)(const char* text);

struct library_state {
  int abort_flag = 0;
  int messages_suppressed = 0;
  host_message_handler status_handler = nullptr;   // null: print to standard output
  host_message_handler warning_handler = nullptr;  // null: print to standard output
  host_option_callback option_callback = nullptr;  // null: answers 0, writes nothing
  report_handler report = nullptr;                 // null: standard error
  int32_t blocks = 0, bytes = 0;                   // general allocator
  int32_t parser_blocks = 0, parser_bytes = 0;     // parser allocator
  char report_buffer[512] = {};
  // The exported interface's error number and message (cut at 255 characters).
  int32_t error_number = 0;
  char error_message[256] = {};
};

library_state& this_library();

// Installs the host's handlers; a null argument keeps the default.
void set_host_handlers(host_message_handler status, host_message_handler warning,
                       host_option_callback options);
// Replaces the report handler when `handler` is not null.
void set_report_handlers(report_handler handler);

}  // namespace tabrix::common
