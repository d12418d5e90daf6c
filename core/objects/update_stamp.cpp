/*
 * Produces update stamps from a clock and a shared sequence counter, and converts times to and
 * from their file and text forms. Current time is read through one function, so a replaced clock
 * affects fresh stamps and record times alike.
 */
#include "core/objects/update_stamp.h"

#include <time.h>

#include <atomic>
#include <thread>

namespace {
// Stamps are taken on the interface thread; the counter is atomic so that a stray worker cannot
// tear it.
std::atomic<uint32_t> g_sequence{0};
std::atomic<ClockSource> g_clock{nullptr};
// Lies 16 below 2 to the power 32, so the restart comes before the 32-bit counter wraps.
constexpr uint32_t kSequenceLimit = 4294967280u;

int64_t system_seconds() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec);
}

int64_t clock_now() {
  const ClockSource c = g_clock.load();
  return c ? c() : system_seconds();
}
}  // namespace

int64_t unix_time_now() { return clock_now(); }

void set_stamp_clock(ClockSource clock) { g_clock.store(clock); }
void set_stamp_sequence(uint32_t next) { g_sequence.store(next); }

UpdateStamp take_fresh_stamp() {
  UpdateStamp s;
  s.seconds = clock_now();
  s.set = true;
  // fetch_add returns the value before the addition, so adding 1 gives this stamp its own number;
  // the first one is 1.
  const uint32_t seq = g_sequence.fetch_add(1) + 1;
  if (seq >= kSequenceLimit) {
    // Restart the counter only once the clock has moved on, so stamps stay strictly ordered.
    const int64_t held = s.seconds;
    while ((s.seconds = clock_now()) == held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g_sequence.store(0);
    s.sequence = 0;
    return s;
  }
  s.sequence = seq;
  return s;
}

void set_record_time(UpdateStamp& record, int64_t seconds) {
  record.seconds = seconds ? seconds : clock_now();
  record.sequence = 0;
  record.set = true;
}

uint32_t to_file_seconds(int64_t seconds) {
  if (seconds <= 0) return 0;
  if (seconds > static_cast<int64_t>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<uint32_t>(seconds);
}

std::string keyed_time_text(int64_t seconds) {
  if (seconds == 0) return std::string();
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  char text[100];
  // strftime returns 0 when the text does not fit the buffer, and its contents are then undefined,
  // so the result is empty.
  if (!localtime_r(&t, &local) || strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) == 0) return std::string();
  return std::string(text);
}

int64_t parse_keyed_time_text(const std::string& raw) {
  const std::string text = raw.substr(0, 100);
  if (text.empty()) return 0;
  struct tm parts = {};
  if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S %z", &parts)) return 0;
  // The offset is read first because timegm may overwrite the field. timegm takes the parts as
  // UTC, so the offset is subtracted: 1970-01-01 03:00:00 +0200 gives 10800 - 7200 = 3600.
  const long offset = parts.tm_gmtoff;
  return static_cast<int64_t>(timegm(&parts)) - offset;
}
