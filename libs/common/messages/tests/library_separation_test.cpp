/*
 * Checks that two libraries, each with its own copy of the common archive, keep separate error
 * numbers and abort flags.
 */
#include <gtest/gtest.h>

extern "C" {
int probe_a_fail(int, const char*);
int probe_b_fail(int, const char*);
int probe_a_errno();
int probe_b_errno();
int probe_a_clear();
int probe_b_clear();
int probe_a_abort_after_host_stop();
int probe_a_abort_flag();
int probe_b_abort_flag();
}

// Both sides are cleared first, then given different codes, so a shared number would show up as
// the wrong code.
TEST(LibrarySeparation, EachLibraryKeepsItsOwnErrorNumber) {
  probe_a_clear();
  probe_b_clear();
  EXPECT_EQ(probe_a_fail(104, "x.tdb"), 104);
  EXPECT_EQ(probe_b_errno(), 0);
  EXPECT_EQ(probe_b_fail(1703, ""), 1703);
  EXPECT_EQ(probe_a_errno(), 104);
  probe_a_clear();
  EXPECT_EQ(probe_a_errno(), 0);
  EXPECT_EQ(probe_b_errno(), 1703);
}

TEST(LibrarySeparation, AbortFlagAndHandlersArePerLibrary) {
  EXPECT_EQ(probe_a_abort_after_host_stop(), 1);
  EXPECT_EQ(probe_a_abort_flag(), 1);
  EXPECT_EQ(probe_b_abort_flag(), 0);
}
