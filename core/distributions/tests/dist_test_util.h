#pragma once
// Helpers shared by the distribution tests.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

// Each test starts and ends with a clear error state.
class DistTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // The pending code, cleared.
  static int TakeError() {
    const int code = ErrorCode();
    ClearError();
    return code;
  }
};

// |actual - expected| <= rel |expected| (or <= rel when expected is 0).
inline ::testing::AssertionResult NearRel(double actual, double expected, double rel) {
  const double scale = expected == 0.0 ? 1.0 : std::fabs(expected);
  if (std::fabs(actual - expected) <= rel * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "actual " << std::setprecision(17) << actual
                                       << " expected " << expected << " relative error "
                                       << std::fabs(actual - expected) / scale;
}
