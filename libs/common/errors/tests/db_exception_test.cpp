/*
 * Checks how a db_exception turns a code and an argument into a message: the argument is split at
 * ';' and its parts replace the '%' marks of the table's text in order. It also covers reuse of
 * one exception object, the table itself, and the error number and message recorded for the
 * library's exported interface.
 */
#include "libs/common/errors/db_exception.h"

#include <gtest/gtest.h>

#include "libs/common/errors/error_table.h"
#include "libs/common/errors/library_errors.h"

namespace tabrix::common {
namespace {

struct MessageCase {
  int32_t code;
  const char* argument;
  const char* expected;
};

TEST(DbException, FillsMarksFromArgumentParts) {
  const MessageCase cases[] = {
      {905, "a*;b?", "pattern 'a*' and pattern 'b?' are incompatible"},
      {1929, "working array", "unable to allocate memory for working array"},
      {104, "", "file '' does not exist"},
      {905, "only", "pattern 'only' and pattern '' are incompatible"},     // extra mark dropped
      {104, "a;b;c", "file 'a' does not exist"},                            // extra parts ignored
      {104, "\"x;y\";z", "file '\"x;y\"' does not exist"},                  // quoted separator
      {1917, "v;3;4", "bad data field 'v' (line 3, col 4)"},
      {0, "", "no outstanding errors"},
      {424242, "x", ""},                                                    // unknown code
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db_exception(c.code, c.argument).message().str(), c.expected) << c.code;
  }
}

TEST(DbException, ResetAndSet) {
  db_exception e(104, "f");
  // The separator is passed explicitly here, and the new code and argument replace those given to
  // the constructor.
  e.set(106, work_string("g"), ';');
  EXPECT_EQ(e.message().str(), "file 'g' already exists");
  e.reset();
  EXPECT_EQ(e.code(), 0);
  EXPECT_EQ(e.argument().length(), 0u);
}

TEST(ErrorTable, CodesAreUniqueAndEveryEntryHasText) {
  int32_t n = 0;
  const error_table_entry* entries = error_table_entries(&n);
  // The lower bound keeps the loops below from passing on an empty or truncated table.
  ASSERT_GT(n, 190);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_NE(entries[i].message[0], '\0') << entries[i].code;
    for (int32_t j = i + 1; j < n; ++j) EXPECT_NE(entries[i].code, entries[j].code);
  }
  EXPECT_STREQ(error_table_lookup(1607), "%");
  EXPECT_STREQ(error_table_lookup(1108), "can't decode query data: '%'");
}

TEST(LibraryErrors, MessageIsCutAt255Characters) {
  // The text of 1607 is a lone '%', so the message is the 400-character argument itself; the 255
  // characters kept and their terminator fill the 256-byte error_message exactly.
  library_record_error(db_exception(1607, std::string(400, 'x').c_str()));
  EXPECT_EQ(library_errno(), 1607);
  EXPECT_EQ(std::string(library_errmsg()).size(), 255u);
  library_clear_error();
  EXPECT_STREQ(library_errmsg(), "no outstanding errors");
}

}  // namespace
}  // namespace tabrix::common
