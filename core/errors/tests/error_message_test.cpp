/*
 * Tests how a pending error becomes a text and what reporting it does: which dialog appears, what
 * the log counts and whether execution is told to stop. The text tests set a code and read the
 * message; the report tests raise a code, report it, then inspect the recording host and the
 * shared log. The fixture resets that log, so the counts start from zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/message_table.h"
#include "core/errors/tests/error_test_support.h"

using ErrorMessageTest = ErrorProtocolTest;

// Name, text and detail are joined by blanks and closed with a period. With neither name nor
// detail the text stands as it is, except that one with a period inside also gets one at the end.
// For code 6 and name X this gives "X", a blank, "is not defined" and the period.
TEST_F(ErrorMessageTest, BuildsTheShownTextByTheRules) {
  struct Case {
    const char* what;
    int code;
    const char* name;
    const char* detail;
    bool doubleAmpersands;
    const char* expected;
  };
  const Case cases[] = {
      {"no error", 0, "", "", false, ""},
      {"silent code", 999, "X", "D", false, ""},
      {"name leads a verb text", 6, "X", "", false, "X is not defined."},
      {"bare text without a period", 15, "", "", false, "Near singular matrix"},
      {"bare text ending in a period", 20, "", "", false,
       "No workfile exists - Use NEW or OPEN to create or load a workfile."},
      {"bare text holding a period gets one at the end", 56, "", "", false,
       "More than 10000 unique observations, possible continuous variable. (Use NOLIMIT to force "
       "tabulation)."},
      {"detail after a text without period", 15, "", "in state prior", false,
       "Near singular matrix in state prior."},
      {"a final period goes before the detail", 32, "", "D", false,
       "MA estimation requires a continuous sample D."},
      {"internal code shows text 500 and its number", 523, "", "D", false, "Internal Error 523 D."},
      {"internal code without detail", 523, "", "", false, "Internal Error 523 ."},
      {"code 200 counts as internal", 200, "", "", false, "Internal Error 200 ."},
      {"leading blank of text 68 gives two blanks", 68, "ARCSIN", "", false,
       "ARCSIN  function given an out of range argument."},
      {"unknown code", 19999, "", "", false, "Error 19999"},
      {"unknown code with a name", 19999, "X", "", false, "X."},
      {"unknown code with a detail", 19999, "", "D", false, " D."},
      {"ampersands doubled when asked", 6, "A&B", "C&D", true, "A&&B is not defined C&&D."},
      {"ampersands kept otherwise", 6, "A&B", "", false, "A&B is not defined."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Zeroing the code first lets the clear work even after a sticky code, which it would
    // otherwise leave in place. Clearing then keeps one case's name and detail out of the next.
    CurrentErrorState().code = 0;
    ClearError();
    SetErrorText(c.code, c.name, c.detail);
    EXPECT_EQ(ErrorMessage(c.doubleAmpersands).str(), c.expected);
  }
}

// Building the message changes the stored state: the number and a blank are put before the detail,
// even an empty one. That trailing blank is why code 523 without detail shows as "Internal Error
// 523 ." with a gap before the period.
TEST_F(ErrorMessageTest, InternalCodesStoreTheirNumberInTheDetail) {
  SetErrorText(523, "", "D");
  ErrorMessage();
  EXPECT_EQ(CurrentErrorState().detail, "523 D");
  SetError(523);
  ErrorMessage();
  EXPECT_EQ(CurrentErrorState().detail, "523 ");
}

TEST_F(ErrorMessageTest, ResourceTextsAreCutTo191Characters) {
  for (int i = 0; i < message_count(); ++i) {
    const int id = message_id_at(i);
    // Message ids are the code plus 2000, so id 2015 holds the text of code 15.
    const int code = id - 2000;
    // These codes never show a text of their own: 200 and 500 to 599 show the internal error's,
    // and 999 shows nothing.
    if (code == 200 || (code >= 500 && code < 600) || code == 999) continue;
    CurrentErrorState().code = 0;
    SetError(code);
    // The bound is 191 characters of text plus one period that may be added.
    EXPECT_LE(ErrorMessage().len(), 192) << code;
  }
}

TEST_F(ErrorMessageTest, GetAndClearErrorText) {
  vstring out("untouched");
  // With nothing pending the output must stay untouched, so a caller's earlier text survives.
  GetAndClearErrorText(out);
  EXPECT_EQ(out, "untouched");
  SetErrorText(6, "X", "");
  GetAndClearErrorText(out);
  EXPECT_EQ(out, "X is not defined.");
  EXPECT_EQ(ErrorCode(), 0);
}

using ReportErrorTest = ErrorProtocolTest;

// No program hooks are installed here, so a single error sets the stop code to its own number. The
// log keeps the code and text after the error state itself is cleared.
TEST_F(ReportErrorTest, ShowsCountsClearsAndStopsOutsideAProgram) {
  SetErrorText(6, "X", "");
  ReportError();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].templateId, 40125);
  EXPECT_STREQ(message_box_template(host.boxes[0].templateId)->caption, "Error Message");
  EXPECT_EQ(host.boxes[0].text, "X is not defined.");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(ErrorLog::Get().errorCount, 1);
  EXPECT_EQ(ErrorLog::Get().lastErrorCode, 6);
  EXPECT_EQ(ErrorLog::Get().lastErrorText, "X is not defined.");
  EXPECT_EQ(ErrorLog::Get().stopCode, 6);
  ASSERT_FALSE(host.statusTexts.empty());
  // An empty last text means that the report also wiped the status line.
  EXPECT_EQ(host.statusTexts.back().first, "");
}

// These two codes leave no trace: no box, no count and no stop, only a cleared error state.
TEST_F(ReportErrorTest, SilentAndCancelledCodesAreOnlyCleared) {
  for (int code : {kErrSilent, kErrCancelled}) {
    SCOPED_TRACE(code);
    SetError(code);
    ReportError();
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(ErrorLog::Get().errorCount, 0);
    EXPECT_EQ(ErrorLog::Get().stopCode, 0);
  }
  ReportError();  // nothing pending
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ReportErrorTest, LongMessagesGoToTheLargerDialog) {
  // The name, a blank, "Near singular matrix" (20) and the period.
  for (auto [nameLength, dialog] : {std::pair{98, 40125}, std::pair{99, 40126}}) {
    // A name of 98 gives 98 + 22 = 120 characters and keeps the usual dialog; 99 gives 121 and
    // moves to the larger one.
    SetErrorText(15, std::string(static_cast<size_t>(nameLength), 'N'), "");
    ReportError();
    // The boxes of both rounds pile up in the host, so the checks look at the last one.
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().text.size(), static_cast<size_t>(nameLength + 22));
    EXPECT_EQ(host.boxes.back().templateId, dialog);
  }
}

TEST_F(ReportErrorTest, WithoutShowItStillCountsClearsTheStatusAndStops) {
  SetError(15);
  // Passing false suppresses only the box; counting, wiping the status line and stopping go on as
  // usual.
  ReportError(nullptr, false);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(ErrorLog::Get().errorCount, 1);
  EXPECT_EQ(ErrorLog::Get().stopCode, 15);
  ASSERT_FALSE(host.statusTexts.empty());
  EXPECT_EQ(host.statusTexts.back().first, "");
}

namespace {
bool program_is_running = false;
int recorded_line = 0;
bool running() { return program_is_running; }
// Notes the line number it is given and fills the line text, which lets the test see that the hook
// was called.
void record(int line) {
  recorded_line = line;
  ErrorLineText() = "y = log(x)";
}
}  // namespace

// With a maximum of 3 the first error is shown and counted but lets the program run on. Code 4
// then stops it although it is only the second error. After the reset a maximum of 1 makes the
// very first error stop.
TEST_F(ReportErrorTest, InsideAProgramTheLogDecides) {
  program_is_running = true;
  recorded_line = 0;
  set_program_run_hooks({running, running, record});
  ErrorLog::Get().maxErrors = 3;

  SetError(15);
  ReportError();
  ASSERT_EQ(host.boxes.size(), 1u) << "an error below the maximum is shown";
  EXPECT_EQ(host.boxes[0].templateId, kMsgError);
  EXPECT_EQ(ErrorLog::Get().stopCode, 0) << "but does not stop the program";
  EXPECT_EQ(ErrorLog::Get().errorCount, 1);
  // A report made without a line passes -1 to the recording hook.
  EXPECT_EQ(recorded_line, -1);

  SetError(4);  // always stops
  ReportError();
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(ErrorLog::Get().stopCode, 4);

  // Drops the stop code together with the count; otherwise the 4 from the previous step would
  // still be there.
  ErrorLog::ResetCount();
  EXPECT_EQ(ErrorLog::Get().errorCount, 0);
  EXPECT_EQ(ErrorLog::Get().stopCode, 0);
  ErrorLog::Get().maxErrors = 1;
  SetError(15);
  ReportError();
  EXPECT_EQ(host.boxes.size(), 3u) << "with the maximum of 1 the first error stops";
  EXPECT_EQ(ErrorLog::Get().stopCode, 15);
  // The flag outlives the test, unlike the hooks, which the fixture removes.
  program_is_running = false;
}

TEST_F(ReportErrorTest, OffTheInterfaceThreadItCountsButShowsNothing) {
  // Clearing the flag makes the test's own thread count as a worker, so no second thread is
  // needed.
  CurrentThreadContext().isInterfaceThread = 0;
  SetError(15);
  ReportError();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(ErrorLog::Get().errorCount, 1);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST(ErrorLogTest, AlwaysStopCodes) {
  int count = 0;
  // The total pins the size of the set: adding or dropping an always-stop code below 5000 must
  // change the 23 as well.
  for (int c = 0; c < 5000; ++c) count += ErrorLog::IsAlwaysStopCode(c);
  EXPECT_EQ(count, 23);
  EXPECT_TRUE(ErrorLog::IsAlwaysStopCode(3102));
  EXPECT_FALSE(ErrorLog::IsAlwaysStopCode(6));
}
