/*
 * Checks the texts built for library errors and the stored copy the exported calls return. The
 * expected strings repeat the wording of the error table, so a change there must be matched here.
 */
#include "libs/common/messages/error_message.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/common/messages/library_errors.h"

namespace tabrix::common {
namespace {

struct MessageCase {
  int32_t code;
  const char* argument;
  const char* expected;
};

// Code 0 has a text of its own in the table, while an unknown code gives an empty one; the two
// must not be confused.
TEST(ErrorMessage, FillsMarksFromArgumentParts) {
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
    EXPECT_EQ(error_message(db_exception(c.code, c.argument)).str(), c.expected) << c.code;
  }
}

// set must replace the code and argument together, and reset must empty both.
TEST(ErrorMessage, FollowsResetAndSet) {
  db_exception e(104, "f");
  e.set(106, work_string("g"), ';');
  EXPECT_EQ(error_message(e).str(), "file 'g' already exists");
  e.reset();
  EXPECT_EQ(e.code(), 0);
  EXPECT_EQ(e.argument().length(), 0u);
}

// The 400-character argument alone exceeds the buffer, so the cut happens whatever text surrounds
// it.
TEST(LibraryErrors, MessageIsCutAt255Characters) {
  library_record_error(db_exception(1607, std::string(400, 'x').c_str()));
  EXPECT_EQ(library_errno(), 1607);
  EXPECT_EQ(std::string(library_errmsg()).size(), 255u);
  library_clear_error();
  EXPECT_STREQ(library_errmsg(), "no outstanding errors");
}

}  // namespace
}  // namespace tabrix::common
