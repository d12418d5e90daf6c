/*
 * Checks how doubles are split into a decimal mantissa and exponent, how a column's type is chosen
 * from such parts, and how two scaled numbers are subtracted. A last test covers copying of type
 * records.
 */
#include "libs/common/values/decimal_scaling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "libs/common/values/ds_var_type.h"

namespace tabrix::common {
namespace {

// The same relative tolerance that packed_doubles_encode uses.
const double kTol = 3.0 * std::ldexp(1.0, -52);

TEST(DecimalMantissa, SplitsIntoNineDigitsAtMost) {
  const struct {
    double x;
    int32_t m, e;
  } cases[] = {{1.5, 15, -1}, {2.25, 225, -2}, {-3, -3, 0}, {100, 1, 2}, {0.1, 1, -1}, {1e-12, 1, -12},
               {-0.0625, -625, -4}, {123456789012.0, 123456789, 3}, {0, 0, 0}};
  for (const auto& c : cases) {
    int32_t m, e;
    const double r = decimal_mantissa(&m, &e, c.x);
    EXPECT_EQ(m, c.m) << c.x;
    EXPECT_EQ(e, c.e) << c.x;
    // Digits beyond nine go to the residual: 123456789012 leaves 12, under the bound of about 123.
    // For 0 the residual must be exactly 0.
    EXPECT_LE(std::fabs(r), std::fabs(c.x) * 1e-9) << c.x;
  }
  int32_t m, e;
  const double r = decimal_mantissa(&m, &e, 1.0 / 3.0);  // 0.333333333 and a residual
  EXPECT_EQ(m, 333333333);
  EXPECT_EQ(e, -9);
  EXPECT_NEAR(r, 1.0 / 3.0 - 0.333333333, 1e-17);
}

// Values sit just past a limit to force the next type, such as -129 or 60000. In the first case
// the common scale gives 150, 225 and -300, hence two decimals and three digits. 0.1 and 1e-12
// share no scale that fits 32 bits.
TEST(ChooseIntType, PicksTheSmallestTypeOrDecimalOrDouble) {
  struct Case {
    std::vector<double> values;
    int32_t type, decimals, width;
  } cases[] = {
      {{1.5, 2.25, -3}, 15, 2, 3},
      {{100, 200, 300}, 9, -1, -1},
      {{0.1, 1e-12}, 20, -1, -1},
      {{1, 2, 127}, 7, -1, -1},
      {{0, 255}, 8, -1, -1},
      {{-129, 5}, 9, -1, -1},
      {{0, 60000}, 10, -1, -1},
      {{-40000, 3}, 11, -1, -1},
      {{1.0 / 3.0}, 20, -1, -1},
  };
  for (const auto& c : cases) {
    ds_var_type t;
    choose_int_type(&t, c.values.data(), static_cast<int32_t>(c.values.size()), kTol);
    EXPECT_EQ(t.type, c.type) << c.values[0];
    EXPECT_EQ(t.decimals, c.decimals) << c.values[0];
    EXPECT_EQ(t.width, c.width) << c.values[0];
  }
}

TEST(ScaledDifference, AlignsExponents) {
  int32_t m, e;
  // 15 at exponent -1 becomes 150 at -2, and 150 - 225 = -75.
  ASSERT_TRUE(scaled_difference(&m, &e, 15, -1, 225, -2));  // 1.5 - 2.25
  EXPECT_EQ(m, -75);
  EXPECT_EQ(e, -2);
  ASSERT_TRUE(scaled_difference(&m, &e, 0, 3, 7, 1));
  EXPECT_EQ(m, -7);
  EXPECT_FALSE(scaled_difference(&m, &e, 1, 12, 1, 0));  // 10^12 does not fit
}

TEST(DsVarType, DeepCopy) {
  ds_var_type a;
  a.type = 20;
  a.set_format("g.6");
  const int32_t bits = 15;
  a.add_attribute(kAttrBorder, &bits, nullptr);
  ds_var_type b = a;
  // Clearing the source after the copy shows that the two records share no attributes.
  a.clear_attributes();
  EXPECT_EQ(b.attributes.count(), 1);
  EXPECT_STREQ(b.format, "g.6");
}

}  // namespace
}  // namespace tabrix::common
