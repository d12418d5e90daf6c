/*
 * Checks the table of kernels used for HAC covariances: their constants, weights, lag counts and
 * option words. Expected values come from closed forms or from figures computed outside the
 * engine, and each test walks a table of cases through KernelInfo or one of the kernel functions.
 * The word tests also tie the order of the HacKernel values to the order of the words, so a new
 * kernel has to be added in both places.
 */
#include "estimation/engine/hac_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "libs/common/text/text_helpers.h"

namespace {

// Andrews' constant is c = (q g_q^2 / integral of k^2)^(1/(2q+1)); the reference values were
// computed once with numpy/scipy from each weight function's g_q and its integrated square.
TEST(HacKernelTable, AndrewsConstantsFollowTheClosedForm) {
  // For Bartlett, q = 1, g = 1 and the squared weight integrates to 2/3, so the constant is
  // 1.5^(1/3) = 1.1447. For ParzenGeometric the integral is 1, which makes the constant exactly 1.
  const struct {
    HacKernel kernel;
    double c;
  } cases[] = {
      {HacKernel::Bartlett, 1.1447142425533319},      {HacKernel::Bohman, 2.4201379038560416},
      {HacKernel::Parzen, 2.6613544290957623},        {HacKernel::ParzenRiesz, 1.1339665776330272},
      {HacKernel::ParzenGeometric, 1.0},              {HacKernel::ParzenCauchy, 1.0924421898132277},
      {HacKernel::QuadraticSpectral, 1.322120058385883}, {HacKernel::TukeyHamming, 1.6694194152254311},
      {HacKernel::TukeyHanning, 1.7461825667933966},
  };
  for (const auto& c : cases) EXPECT_NEAR(KernelInfo(c.kernel).andrewsConstant, c.c, 1e-13) << KernelInfo(c.kernel).name;
  EXPECT_EQ(KernelInfo(HacKernel::Bartlett).order, 1);
  EXPECT_EQ(KernelInfo(HacKernel::ParzenGeometric).order, 1);
  EXPECT_EQ(KernelInfo(HacKernel::TukeyParzen).order, 2);
}

TEST(HacKernelTable, WeightsAtTheEndsOfTheSupport) {
  // The weight at exactly 1 is not always zero: Tukey-Hamming gives 0.54 - 0.46 = 0.08, and the
  // truncated kernel still gives full weight.
  const struct {
    HacKernel kernel;
    double atOne;
  } cases[] = {
      {HacKernel::Bartlett, 0},       {HacKernel::Parzen, 0},           {HacKernel::ParzenRiesz, 0},
      {HacKernel::Bohman, 0},         {HacKernel::TukeyHanning, 0},     {HacKernel::TukeyHamming, 0.08},
      {HacKernel::TukeyParzen, -0.128}, {HacKernel::TruncatedUniform, 1}, {HacKernel::ParzenGeometric, 0.5},
      {HacKernel::ParzenCauchy, 0.5}, {HacKernel::Daniell, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(HacKernelWeight(c.kernel, 0), 1) << KernelInfo(c.kernel).name;
    EXPECT_NEAR(HacKernelWeight(c.kernel, 1), c.atOne, 1e-15) << KernelInfo(c.kernel).name;
    // The weights must be symmetric, and just past the edge they must be exactly zero, even for
    // kernels that end above zero.
    EXPECT_NEAR(HacKernelWeight(c.kernel, -1), c.atOne, 1e-15) << KernelInfo(c.kernel).name;
    EXPECT_EQ(HacKernelWeight(c.kernel, 1.01), 0) << KernelInfo(c.kernel).name;
  }
  // Only Quadratic-Spectral weighs beyond |x| = 1: 3/z^2 (sin z/z - cos z), z = 6 pi x/5.
  const double z = 6 * M_PI * 1.5 / 5;
  EXPECT_NEAR(HacKernelWeight(HacKernel::QuadraticSpectral, 1.5), 3 / (z * z) * (std::sin(z) / z - std::cos(z)), 1e-15);
  EXPECT_NE(HacKernelWeight(HacKernel::QuadraticSpectral, 1.5), 0);
  // Interior points: Parzen's two pieces and Bohman's cosine form.
  EXPECT_DOUBLE_EQ(HacKernelWeight(HacKernel::Parzen, 0.25), 1 - 6 * 0.0625 * 0.75);
  // Parzen switches formula at 0.5: the inner piece is 1 - 6x^2(1 - x), the outer 2(1 - x)^3,
  // which is 2*0.25^3 = 0.03125 here.
  EXPECT_DOUBLE_EQ(HacKernelWeight(HacKernel::Parzen, 0.75), 2 * 0.25 * 0.25 * 0.25);
  EXPECT_NEAR(HacKernelWeight(HacKernel::Bohman, 0.5), 1 / M_PI, 1e-15);
}

TEST(HacKernelTable, LagCountsByBandwidth) {
  // The count includes lag 0. Bartlett with bandwidth 3 uses lags 0, 1 and 2, while Tukey-Hanning
  // also counts lag 3, where its weight is zero. Quadratic-Spectral and Daniell run over the whole
  // sample, and no kernel keeps lag 0 alone.
  const struct {
    HacKernel kernel;
    double bandwidth;
    int count;
  } cases[] = {
      {HacKernel::Bartlett, 3, 3},      {HacKernel::TukeyHanning, 3, 4},  {HacKernel::TruncatedUniform, 3, 4},
      {HacKernel::Parzen, 3, 3},        {HacKernel::Bartlett, 2.7, 3},    {HacKernel::ParzenCauchy, 2.7, 3},
      {HacKernel::QuadraticSpectral, 3, 40}, {HacKernel::Daniell, 3, 40}, {HacKernel::None, 3, 1},
      {HacKernel::TukeyParzen, 50, 40},  // capped at the sample length
  };
  for (const auto& c : cases)
    EXPECT_EQ(HacKernelLagCount(c.kernel, c.bandwidth, 40), c.count) << KernelInfo(c.kernel).name << " " << c.bandwidth;
}

TEST(HacKernelTable, OptionWords) {
  const char* const words[] = {"none",   "bart",    "bohman",   "daniell", "parzen", "parzriesz", "parzgeo",
                               "parzcauchy", "quadspec", "trunc", "thamm", "thann", "tparz", "user"};
  for (int i = 0; i < kHacKernelCount; ++i) {
    // Preset so that a call which left the output alone would fail on every row but Bartlett's
    // own.
    HacKernel k = HacKernel::Bartlett;
    ASSERT_TRUE(HacKernelFromWord(words[i], &k)) << words[i];
    EXPECT_EQ(static_cast<int>(k), i);
    EXPECT_STREQ(KernelInfo(k).word, words[i]);
  }
  HacKernel k = HacKernel::Bartlett;
  // Capitals and a shortened word are accepted. Four of the words begin with "parz", and Parzen is
  // the one chosen.
  EXPECT_TRUE(HacKernelFromWord("PARZ", &k));
  EXPECT_EQ(k, HacKernel::Parzen);
  EXPECT_FALSE(HacKernelFromWord("gauss", &k));
  // An unknown word returns false and leaves the earlier value in place.
  EXPECT_EQ(k, HacKernel::Parzen);
}

// The choices of the kernel options are exactly the words that name a kernel.
TEST(HacKernelTable, OptionChoicesNameKernels) {
  // Checked both ways: every choice must name a kernel, and every kernel must be among the
  // choices. Otherwise an option could be accepted and then not understood, or a kernel could not
  // be reached.
  const std::vector<std::string> choices = tabrix::common::split_words(kHacKernelWords);
  for (const std::string& word : choices) {
    HacKernel k = HacKernel::Bartlett;
    EXPECT_TRUE(HacKernelFromWord(word, &k)) << word;
  }
  for (int i = 0; i < kHacKernelCount; ++i) {
    const std::string word = KernelInfo(static_cast<HacKernel>(i)).word;
    EXPECT_NE(std::find(choices.begin(), choices.end(), word), choices.end()) << word;
  }
}

}  // namespace
