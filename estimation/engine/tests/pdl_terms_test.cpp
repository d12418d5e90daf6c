#include "estimation/engine/pdl_terms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_state.h"

namespace {

void ExpectRows(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t p = 0; p < want.size(); ++p) {
    ASSERT_EQ(got[p].size(), want[p].size()) << p;
    for (size_t l = 0; l < want[p].size(); ++l) EXPECT_NEAR(got[p][l], want[p][l], 1e-14) << p << " " << l;
  }
}

TEST(PdlLagWeights, UnconstrainedTermIsCentred) {
  // Four lags, degree 2: lag indices -2 .. 2 around lag 2, powers 0, 1, 2.
  PdlTerm t{"X", 4, 2, 0};
  EXPECT_EQ(t.CoefCount(), 3);
  ExpectRows(PdlLagWeights(t), {{1, 1, 1, 1, 1}, {-2, -1, 0, 1, 2}, {4, 1, 0, 1, 4}});
}

TEST(PdlLagWeights, EndConstraintsVanishOnePeriodBeyond) {
  // Near end: indices 1 .. 5, powers 1 and 2 (the polynomial is 0 at lag -1).
  PdlTerm nearEnd{"X", 4, 2, 1};
  EXPECT_EQ(nearEnd.CoefCount(), 2);
  ExpectRows(PdlLagWeights(nearEnd), {{1, 2, 3, 4, 5}, {1, 4, 9, 16, 25}});
  // Both ends, degree 2: one regressor, m - m^2 6 / 36 over m = 1 .. 5 (0 at m = 0 and m = 6).
  PdlTerm both{"X", 4, 2, 3};
  EXPECT_EQ(both.CoefCount(), 1);
  ExpectRows(PdlLagWeights(both), {{5.0 / 6, 4.0 / 3, 1.5, 4.0 / 3, 5.0 / 6}});
  // Far end: centred at lag 2, powers 0 and 1, each less m^2 g^p / g^2 with g = 3.
  PdlTerm farEnd{"X", 4, 2, 2};
  EXPECT_EQ(farEnd.CoefCount(), 2);
  ExpectRows(PdlLagWeights(farEnd), {{1 - 4.0 / 9, 1 - 1.0 / 9, 1, 1 - 1.0 / 9, 1 - 4.0 / 9},
                                      {-2 - 4.0 / 3, -1 - 1.0 / 3, 0, 1 - 1.0 / 3, 2 - 4.0 / 3}});
}

TEST(PdlTermParsing, ArgumentsAndErrors) {
  ClearError();
  PdlTerm t;
  ASSERT_TRUE(ParsePdlTerm("log(x), 6, 3, 2", t));
  EXPECT_EQ(t.seriesText, "log(x)");
  EXPECT_EQ(t.lags, 6);
  EXPECT_EQ(t.degree, 3);
  EXPECT_EQ(t.constraint, 2);
  for (const char* bad : {"x, 0, 2", "x, 4, 0", "x, 4", "x, 4, 2, 5", "x, a, 2", ", 4, 2"}) {
    ClearError();
    EXPECT_FALSE(ParsePdlTerm(bad, t)) << bad;
    EXPECT_EQ(ErrorCode(), 71) << bad;
  }
  ClearError();
}

}  // namespace
