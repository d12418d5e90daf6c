/*
 * Helpers shared by the datasets: clearing a variable record, forming and recognising table and
 * variable names, and choosing storage for an integer range. They keep no state of their own.
 * Dataset's default select_number_format relies on select_integer_type, and its default
 * build_sql_query raises 1600.
 */
#include "libs/tabrixio/framework/dataset.h"

#include <cctype>
#include <cstdio>

#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {

void ds_variable::reset() {
  spec.type = 0;
  spec.decimals = 0;
  name.clear();
  label.clear();
  remark.clear();
  value_map.clear();
}

std::string numbered_name(const char* prefix, int32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02u", static_cast<unsigned>(number));
  return std::string(prefix) + digits;
}

bool is_data_table_name(const std::string& table) {
  size_t a = 0, b = table.size();
  while (a < b && table[a] == ' ') ++a;
  while (b > a && table[b - 1] == ' ') --b;
  const std::string want = kDataTableName;
  if (b - a != want.size()) return false;
  for (size_t i = 0; i < want.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(table[a + i])) != want[i]) return false;
  return true;
}

// "label01" gives 0 and "label12" gives 11, while "label0" ends up as -1, the same as no match.
// The limit inside the loop keeps the number within int32_t.
int32_t label_set_index(const std::string& table) {
  if (table.size() < 6) return -1;
  for (size_t i = 0; i < 5; ++i)
    if (std::tolower(static_cast<unsigned char>(table[i])) != "label"[i]) return -1;
  int64_t n = 0;
  for (size_t i = 5; i < table.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(table[i]))) return -1;
    n = n * 10 + (table[i] - '0');
    if (n > 1000000000) return -1;
  }
  return static_cast<int32_t>(n) - 1;
}

void select_integer_type(value_spec& spec, int32_t a, int32_t b, int32_t d) {
  if (d >= 0 && d <= 8) {
    int64_t p = 1;
    for (int32_t i = 0; i < d; ++i) p *= 10;
    const int64_t lo = INT32_MIN / p, hi = INT32_MAX / p;
    // Both bounds are tested before scaling, so the products fit 32 bits.
    if (a > lo && b < hi) {
      const int64_t sa = a * p, sb = b * p;
      int32_t type;
      // For -5 to 300 with 2 decimals the scaled range is -500 to 30000, which selects type 9.
      if (sa >= -128 && sb < 128) type = 7;
      else if (sa < 0) type = sa < -32768 ? 11 : (sb <= 32767 ? 9 : 11);
      else type = sb < 256 ? 8 : sb <= 32767 ? 9 : sb <= 65535 ? 10 : 11;
      spec.type = type;
      spec.decimals = d;
      return;
    }
  }
  spec.decimals = -d;
  spec.type = a < 0 ? 15 : 16;
  // Widened before negating, because -INT32_MIN does not fit in 32 bits.
  int64_t m = std::max<int64_t>(b, -static_cast<int64_t>(a));
  int32_t digits = 0;
  while (m > 0) ++digits, m /= 10;
  spec.width = digits;
}

std::string Dataset::build_sql_query(int32_t) { raise(1600, "Microsoft Query"); }

}  // namespace tabrix::io
