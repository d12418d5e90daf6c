// How the texts of a specification write a regressor after "*".
#include <gtest/gtest.h>

#include "estimation/engine/spec_texts.h"

namespace {

// Names, lagged names and functions of one name stay as written; anything that would bind with
// its neighbours is parenthesised.
TEST(SpecTexts, MultiplicationOperands) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"X", "X"},
      {"X_2", "X_2"},
      {"X(-1)", "X(-1)"},
      {"LOG(X)", "LOG(X)"},
      {"GRP=1", "(GRP=1)"},
      {"X^2", "(X^2)"},
      {"X*Z", "(X*Z)"},
      {"LOG(X)(-1)", "(LOG(X)(-1))"},
  };
  for (const auto& c : cases) EXPECT_EQ(multiplication_operand(c.name), c.expected) << c.name;
}

}  // namespace
