/*
 * Formats a log line, sends it to the session host and appends the same bytes to a file in the
 * settings folder. The folder comes from a callback that can be replaced at any moment, hence the
 * atomic pointer; a mutex keeps lines from different threads apart in the file.
 */
#include "lang/command/diagnostic_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "lang/command/command_host.h"

namespace {

std::atomic<LogFolderSource> folder_source{nullptr};
std::mutex log_file_lock;

void append_to_log_file(const std::string& line) {
  const LogFolderSource source = folder_source.load();
  // The callback runs before the lock is taken. With no callback or an empty folder the file copy
  // is skipped, while the host has already received the line.
  const std::string folder = source ? source() : std::string();
  if (folder.empty()) return;
  std::lock_guard<std::mutex> lock(log_file_lock);
  // Owner-only: the log may hold what the user's programs wrote.
  const int fd = ::open((folder + "/TabrixLog.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  size_t done = 0;
  // One write may take just part of the line, so the loop goes on from the first unwritten byte;
  // an error or a zero count ends it.
  while (done < line.size()) {
    const ssize_t w = ::write(fd, line.data() + done, line.size() - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  ::close(fd);
}

}  // namespace

void set_diagnostic_log_folder(LogFolderSource source) { folder_source.store(source); }

std::string diagnostic_time_stamp(std::time_t seconds, int milliseconds) {
  char text[32] = "";
  // A time that cannot be converted gives an empty stamp, and the line is then written without
  // one.
  if (!ctime_r(&seconds, text)) return {};
  // ctime's "Www Mmm dd hh:mm:ss yyyy\n": the year starts at 20.
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%.19s.%hu %.4s ", text, static_cast<unsigned short>(milliseconds), text + 20);
  return stamp;
}

void write_log_line(CommandHost& host, bool timeStamp, const std::string& text) {
  std::string line;
  if (timeStamp) {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    line = diagnostic_time_stamp(std::chrono::system_clock::to_time_t(now), static_cast<int>(ms));
  }
  line += text;
  line += '\n';
  host.WriteText(line);
  append_to_log_file(line);
}
