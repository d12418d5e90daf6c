/*
 * Echoes command lines in the status line and formats elapsed times. The frame texts sit behind a
 * mutex and the listener is an atomic pointer, so both can be set while another thread echoes.
 */
#include "lang/command/command_echo.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "core/errors/status_line.h"
#include "core/errors/thread_context.h"

namespace {

std::mutex frame_mutex;
std::string frame_prefix;
std::string frame_suffix;
std::atomic<ProgramLineListener> program_line_listener{nullptr};

}  // namespace

void set_program_line_listener(ProgramLineListener listener) { program_line_listener.store(listener); }

void set_status_echo_frame(const std::string& prefix, const std::string& suffix) {
  std::lock_guard<std::mutex> lock(frame_mutex);
  frame_prefix = prefix;
  frame_suffix = suffix;
}

// Off the interface thread nothing happens, not even the call of the listener. The listener gets
// the line without the frame, and an empty line is shown without one.
void status_echo_command_line(const vstring& text, int kind) {
  if (!CurrentThreadContext().isInterfaceThread) return;
  if (kind == 2)
    if (ProgramLineListener listener = program_line_listener.load()) listener(text);
  std::string shown = text.str();
  {
    std::lock_guard<std::mutex> lock(frame_mutex);
    if (!shown.empty() && (!frame_prefix.empty() || !frame_suffix.empty())) shown = frame_prefix + shown + frame_suffix;
  }
  show_status_message(vstring(shown));
}

// 3725042 ms gives 1 h, 2 min, 5 s and 42 ms, appended as "01:02:05.042". Negative times count as
// 0, and hours stays -1 to select the short form.
void format_elapsed(std::string& buffer, long long ms) {
  if (ms < 0) ms = 0;
  long long hours = -1;
  if (ms >= 3600000) {
    hours = ms / 3600000;
    ms %= 3600000;
  }
  const long long minutes = ms / 60000;
  ms %= 60000;
  const long long seconds = ms / 1000;
  ms %= 1000;
  char text[64];
  if (hours < 0)
    std::snprintf(text, sizeof text, "%.2lld:%.2lld.%.3lld", minutes, seconds, ms);
  else
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld.%.3lld", hours, minutes, seconds, ms);
  buffer += text;
}
