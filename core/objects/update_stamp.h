#pragma once
// Update stamps: the time of an object's last change with a sequence number that keeps stamps of
// one second strictly ordered. Seconds are held in 64 bits; files keep their 4-byte width as an
// unsigned count of seconds since 1970 (good until 2106).
#include <cstdint>
#include <string>

struct UpdateStamp {
  int64_t seconds = 0;
  uint32_t sequence = 0;
  bool set = false;
  friend bool operator<(const UpdateStamp& a, const UpdateStamp& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.sequence < b.sequence;
  }
  friend bool operator==(const UpdateStamp& a, const UpdateStamp& b) = default;
};

// The system clock as whole seconds since 1 January 1970 (UTC).
int64_t unix_time_now();
// A fresh stamp: the clock and the next value of the program-wide sequence counter.
UpdateStamp take_fresh_stamp();
// Stores seconds (now when 0) in a stamp record with sequence 0.
void set_record_time(UpdateStamp& record, int64_t seconds);

// The 4-byte file form of a time: times before 1970 store 0, times past 2106 the largest value.
uint32_t to_file_seconds(int64_t seconds);
inline int64_t from_file_seconds(uint32_t stored) { return static_cast<int64_t>(stored); }

// The keyed form of a time: local time as "%Y-%m-%d %H:%M:%S %z" (empty for 0), and back (0 when
// the text is not such a time).
std::string keyed_time_text(int64_t seconds);
int64_t parse_keyed_time_text(const std::string& text);

// Test seams: the clock and the sequence counter.
using ClockSource = int64_t (*)();
void set_stamp_clock(ClockSource clock);  // null restores the system clock
void set_stamp_sequence(uint32_t next);
