#pragma once
// The libraries' message table: code -> text with '%' marks. Unknown codes have no text.
#include <cstdint>

namespace tabrix::common {

struct error_table_entry {
  int32_t code;
  const char* message;
};

// The text of `code`, or nullptr when the table has none.
const char* error_table_lookup(int32_t code);

// The whole table, for checks that every code raised has a text.
const error_table_entry* error_table_entries(int32_t* count);

}  // namespace tabrix::common
