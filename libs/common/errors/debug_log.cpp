/*
 * Formats a message once into the shared report_buffer, prints it to stdout with a local
 * timestamp, then appends it to log.out without one. Text beyond the buffer size is cut off.
 */
#include "libs/common/errors/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "libs/common/errors/library_state.h"

namespace tabrix::common {

void db_log(const char* format, ...) {
  library_state& s = this_library();
  va_list args;
  va_start(args, format);
  std::vsnprintf(s.report_buffer, sizeof s.report_buffer, format, args);
  va_end(args);

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t seconds = now.tv_sec;
  char text[32];
  if (ctime_r(&seconds, text)) {
    // ctime_r puts the year at offset 20, after the seconds, so the text is split to fit the
    // milliseconds between.
    std::printf("%.19s.%hu %.4s %s", text, static_cast<unsigned short>(now.tv_nsec / 1000000),
                text + 20, s.report_buffer);
  } else {
    std::printf("Invalid argument to ctime_s. %s", s.report_buffer);
  }
  std::fflush(stdout);
  if (FILE* f = std::fopen("log.out", "a")) {
    std::fputs(s.report_buffer, f);
    std::fclose(f);
  }
}

}  // namespace tabrix::common
