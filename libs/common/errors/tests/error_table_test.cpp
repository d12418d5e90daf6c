/*
 * Checks that the message table holds more than 190 entries, that no code occurs twice and no text
 * is empty, and that two known codes give their exact texts.
 */
#include "libs/common/errors/error_table.h"

#include <gtest/gtest.h>

namespace tabrix::common {
namespace {

TEST(ErrorTable, CodesAreUniqueAndEveryEntryHasText) {
  int32_t n = 0;
  const error_table_entry* entries = error_table_entries(&n);
  ASSERT_GT(n, 190);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_NE(entries[i].message[0], '\0') << entries[i].code;
    for (int32_t j = i + 1; j < n; ++j) EXPECT_NE(entries[i].code, entries[j].code);
  }
  EXPECT_STREQ(error_table_lookup(1607), "%");
  EXPECT_STREQ(error_table_lookup(1108), "can't decode query data: '%'");
}

}  // namespace
}  // namespace tabrix::common
