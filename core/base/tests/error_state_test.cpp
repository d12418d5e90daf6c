#include "core/base/error_state.h"

#include <gtest/gtest.h>

TEST(ErrorState, StickyCodeIgnoresSetAndClear) {
  ClearError();
  SetError(kErrSticky);
  SetError(6);
  EXPECT_EQ(ErrorCode(), kErrSticky);
  ClearError();
  EXPECT_EQ(ErrorCode(), kErrSticky);
  CurrentErrorState().code = 0;  // only the owner of a sticky code may drop it
}
