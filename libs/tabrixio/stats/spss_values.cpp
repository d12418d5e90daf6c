/*
 * Converts numbers between SPSS seconds and the day, second or date-time form of a cell, with one
 * function for each direction.
 */
#include "libs/tabrixio/stats/spss_values.h"

#include <cstring>

namespace tabrix::io {

void store_spss_number(ds_cell& c, int32_t date_kind, double x) {
  switch (date_kind) {
    case 0: std::memcpy(c.data(), &x, 8); break;
    case 1:
    case 2: {
      // Days (from 0001-01-01) or seconds beyond 32 bits are no value.
      int32_t n = 0;
      // For x = 86400 the day is (86400 + 49916217600) / 86400 = 577735. Only dates are held to
      // kLastDay; a time just has to fit 32 bits.
      if (!floor_to_int32(date_kind == 1 ? (x + kSecondsTo1582) / 86400.0 : x, n) ||
          (date_kind == 1 && (n < 0 || n > kLastDay))) {
        c.set_state(3);
        break;
      }
      std::memcpy(c.data(), &n, 4);
      break;
    }
    default: {
      const double seconds = x + kSecondsTo1582;
      if (!seconds_in_day_range(seconds)) c.set_state(3);
      std::memcpy(c.data(), &seconds, 8);
      break;
    }
  }
}

double spss_number_of_cell(const ds_cell& c, int32_t date_kind) {
  double x = 0;
  switch (date_kind) {
    case 0: std::memcpy(&x, c.data(), 8); break;
    case 1: {
      int32_t day;
      std::memcpy(&day, c.data(), 4);
      // The way back: day 577735 lies one day after kDay1582 and gives 86400.
      x = (static_cast<double>(day) - kDay1582) * 86400.0;
      break;
    }
    case 2: {
      int32_t seconds;
      std::memcpy(&seconds, c.data(), 4);
      x = seconds;
      break;
    }
    default: std::memcpy(&x, c.data(), 8), x -= kSecondsTo1582; break;
  }
  return x;
}

}  // namespace tabrix::io
