/*
 * Tests the host message and option calls against fake handlers, then the counted allocators. The
 * fakes record what they receive in globals and answer with values the tests set, so a test first
 * chooses the answer, then makes the call and reads the globals. The fixture installs the handlers
 * and resets the abort state around each of its tests, because that state belongs to the whole
 * library.
 */
#include "libs/common/messages/host_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libs/common/errors/counted_alloc.h"
#include "libs/common/errors/db_exception.h"
#include "libs/common/errors/library_state.h"

namespace tabrix::common {
namespace {

// What recording_host answers; nonzero plays a user who asks to stop.
int g_answer = 0;
std::string g_last;
int recording_host(const char* text) {
  g_last = text;
  return g_answer;
}

int g_option_answer = 0;
// Plays both protocols: DATESTYLE gets a binary integer, SCRAMBLEKEY answers 0 without writing,
// which an information key takes as no value, and other keys get their own name plus "-answer" so
// a wrong key shows up.
int option_host(void* buffer, int32_t size, const char* key) {
  if (std::strcmp(key, "DATESTYLE") == 0) {
    *static_cast<int32_t*>(buffer) = 3;
    return 0;
  }
  if (std::strcmp(key, "SCRAMBLEKEY") == 0) return 0;
  std::snprintf(static_cast<char*>(buffer), static_cast<size_t>(size), "%s-answer", key);
  return g_option_answer;
}

std::string g_report;
void record_report(const char* text) { g_report = text; }

class HostChannel : public testing::Test {
 protected:
  // Messages are resumed here as well, so a test that stopped before its own resume_messages
  // cannot silence the next one.
  void SetUp() override {
    set_host_handlers(recording_host, recording_host, option_host);
    clear_abort();
    resume_messages();
    g_answer = 0;
  }
  void TearDown() override {
    set_host_handlers(nullptr, nullptr, nullptr);
    clear_abort();
  }
};

// Step 3 and the warning return 1 although the host now answers 0, since the flag set by step 2 is
// still there.
TEST_F(HostChannel, AbortStaysVisibleUntilCleared) {
  EXPECT_EQ(status_message("step 1"), 0);
  g_answer = 1;
  EXPECT_EQ(status_message("step 2"), 1);
  g_answer = 0;
  EXPECT_EQ(status_message("step 3"), 1);
  EXPECT_EQ(warning_message("careful"), 1);
  clear_abort();
  EXPECT_EQ(status_message("step 4"), 0);
}

// g_last stays empty, which shows that the handler was not called at all.
TEST_F(HostChannel, SuppressedMessagesReturnZeroEvenWhenAborted) {
  g_answer = 1;
  status_message("stop");
  suppress_messages();
  g_last.clear();
  EXPECT_EQ(status_message("hidden"), 0);
  EXPECT_EQ(g_last, "");
  resume_messages();
}

// The host still answers 1 to the final message, so the flag is 0 afterwards only if it is cleared
// after that message.
TEST_F(HostChannel, ThrowUserAbortTellsHostClearsFlagAndThrows902) {
  g_answer = 1;
  status_message("x");
  try {
    throw_user_abort();
    FAIL();
  } catch (const db_exception& e) {
    EXPECT_EQ(e.code(), 902);
  }
  EXPECT_EQ(g_last, "Aborted by user");
  EXPECT_EQ(abort_requested(), 0);
}

// The fake writes the same kind of text for both answers, so only the getter's reading of the
// answer decides between the text and an empty string.
TEST_F(HostChannel, OptionKeysFollowTheirAnswerProtocols) {
  g_option_answer = 1;
  EXPECT_EQ(get_app_info().str(), "APPINFO-answer");    // information key: nonzero = written
  EXPECT_EQ(get_freq_conv_method().str(), "");          // workfile key: nonzero = error
  g_option_answer = 0;
  EXPECT_EQ(get_app_info().str(), "");
  EXPECT_EQ(get_freq_conv_method().str(), "FREQCONVMETHOD-answer");
  EXPECT_EQ(get_page_freq().str(), "PAGEFREQ-answer");
  EXPECT_EQ(get_date_style(), 3);
  EXPECT_EQ(get_scramble_key(), "5D2C6E0B");
}

// With no callback the answer is 0 and the caller's buffer is left untouched.
TEST_F(HostChannel, DefaultsWithoutHost) {
  set_host_handlers(nullptr, nullptr, nullptr);
  EXPECT_EQ(get_max_alpha_len(), 0);
  char buf[16] = "keep";
  EXPECT_EQ(get_temp_dir(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "keep");
}

// Database counts are compared with their starting values, as earlier code may hold blocks.
// Resizing keeps the block count and moves the byte count from 100 to 300; the caller passes the
// old size each time.
TEST(CountedAlloc, CountsBlocksAndBytes) {
  const int32_t blocks = db_alloc_blocks(), bytes = db_alloc_bytes();
  void* p = db_alloc(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(db_alloc_blocks(), blocks + 1);
  p = db_realloc(p, 100, 300);
  EXPECT_EQ(db_alloc_bytes(), bytes + 300);
  db_free(p, 300);
  EXPECT_EQ(db_alloc_blocks(), blocks);
  EXPECT_EQ(db_alloc_bytes(), bytes);
  void* q = parser_alloc(10);
  EXPECT_EQ(parser_alloc_blocks(), 1);
  parser_free(q, 10);
  EXPECT_EQ(parser_alloc_blocks(), 0);
}

// 1073741825 is 2^30 + 1, one byte over the limit; the refusal must be reported and leave the
// count alone.
TEST(CountedAlloc, RefusesMoreThanOneGibibyteAndReports) {
  set_report_handlers(record_report);
  const int32_t blocks = db_alloc_blocks();
  EXPECT_EQ(db_alloc(1073741825), nullptr);
  EXPECT_EQ(g_report, "malloc failed (cannot allocate 1073741825 bytes)");
  EXPECT_EQ(db_alloc_blocks(), blocks);
}

}  // namespace
}  // namespace tabrix::common
