// The translations between contraction codes, conversion registry codes and expansion methods,
// and the option words.
#include <gtest/gtest.h>

#include <string>

#include "data/workfile/match_merge/contraction.h"
#include "data/workfile/match_merge/conversion_codes.h"
#include "data/workfile/match_merge/match_merge.h"

namespace {

// Walks each contraction to its registry code and back. The way back is not always the start:
// "none" and "not allowed" share code 7, which returns as "not allowed", and a median has no code,
// so it becomes 0 and returns as the default.
TEST(ConversionCodes, ContractionToConversionAndBack) {
  struct Case {
    int contraction;
    int code;
    int back;
  };
  const Case cases[] = {
      {kContractMean, 1, kContractMean},       {kContractSum, 2, kContractSum},
      {kContractFirst, 3, kContractFirst},     {kContractLast, 4, kContractLast},
      {kContractMax, 5, kContractMax},         {kContractMin, 6, kContractMin},
      {kContractNone, 7, kContractNotAllowed}, {kContractNotAllowed, 7, kContractNotAllowed},
      {kContractSplit, 8, kContractSplit},     {kContractSplitLast, 9, kContractSplitLast},
      {kContractMedian, 0, kContractDefault},  {kContractDefault, 0, kContractDefault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contraction_to_conversion(c.contraction), c.code) << c.contraction;
    EXPECT_EQ(conversion_to_contraction(c.code), c.back) << c.code;
  }
  // Only the low 16 bits of a registry code count.
  EXPECT_EQ(conversion_to_contraction(0x10002), kContractSum);
}

TEST(ConversionCodes, ExpansionToConversionAndBack) {
  // Pairs of expansion method and registry code. The code sits in the high byte, so method 8 is 7
  // * 256 = 1792.
  const int pairs[][2] = {{4, 256},   {5, 512},   {10, 768},  {11, 1024}, {6, 1280},
                          {7, 1536},  {8, 1792},  {9, 2048},  {2, 2304},  {3, 2560}};
  for (const auto& p : pairs) {
    EXPECT_EQ(expansion_to_conversion(p[0]), p[1]);
    EXPECT_EQ(conversion_to_expansion(p[1]), p[0]);
    // The same number shifted down is accepted too: 1792 >> 8 = 7 gives method 8 again.
    EXPECT_EQ(conversion_to_expansion(p[1] >> 8), p[0]) << "high byte alone";
  }
  // Methods without a registry code give 0, and so does a number past the last method.
  EXPECT_EQ(expansion_to_conversion(0), 0);
  EXPECT_EQ(expansion_to_conversion(1), 0);
  EXPECT_EQ(expansion_to_conversion(12), 0);
  // With an empty high byte the low byte is read as the expansion number. The same 7 means "not
  // allowed" to conversion_to_contraction, so the caller must know which kind of code it holds.
  EXPECT_EQ(conversion_to_expansion(7), kExpandCubicFirst);
  // Once the high byte is set, the contraction bits 0x85 below it are ignored.
  EXPECT_EQ(conversion_to_expansion(1792 | 0x85), kExpandCubicFirst);
  EXPECT_EQ(conversion_to_expansion(0), 0);
}

TEST(ConversionCodes, StoredCodeOfImportOptions) {
  // The three parts share one number: expansion in the high byte, contraction in the low bits, and
  // 0x80 for NA propagation, here 1536 + 2 + 128 = 1666.
  EXPECT_EQ(import_conversion_code(kExpandLinearLast, kContractSum, kContractNAPropagate), 1536 | 2 | 0x80);
  // Skip sets no bit and a median has no code, so this choice is stored as 0 and cannot be told
  // from the default.
  EXPECT_EQ(import_conversion_code(0, kContractMedian, kContractNASkip), 0);
}

TEST(ConversionCodes, ContractionWords) {
  EXPECT_EQ(contraction_keyword(kContractMedian), "med");
  EXPECT_EQ(contraction_keyword(kContractUnique), "unique");
  EXPECT_EQ(contraction_keyword(kContractNone), "none");
  EXPECT_EQ(contraction_keyword(kContractNotAllowed), "none");
  // The default and the split methods have no option word and give an empty string, though the
  // default does have a long name.
  EXPECT_EQ(contraction_keyword(kContractDefault), "");
  EXPECT_EQ(contraction_keyword(kContractSplit), "");
  EXPECT_EQ(contraction_long_name(kContractVar), "Variance (population)");
  EXPECT_EQ(contraction_long_name(kContractDefault), "Default");
}

// Stand in for the registry. They answer only the bare codes 1 and 1792, so a lookup succeeds only
// if the caller has stripped or shifted the code first.
std::string FakeHighToLow(int code, bool na) {
  if (code == 1) return na ? "an" : "average";
  return {};
}
std::string FakeLowToHigh(int code) { return code == 1792 ? "cubicf" : std::string(); }

TEST(ConversionCodes, RegistryWordsThroughTheInstalledSource) {
  // Without an installed source every lookup gives an empty word.
  set_conversion_keyword_source({});
  EXPECT_EQ(high_to_low_keyword(1, 0), "");
  set_conversion_keyword_source({FakeHighToLow, FakeLowToHigh});
  EXPECT_EQ(high_to_low_keyword(1, 0), "average");
  EXPECT_EQ(high_to_low_keyword(1, 1), "an");
  // With -1 the NA choice is read from bit 0x80 of the code; 0 or 1 overrides that bit, as the
  // next line shows.
  EXPECT_EQ(high_to_low_keyword(0x81, -1), "an");
  EXPECT_EQ(high_to_low_keyword(0x81, 0), "average");
  EXPECT_EQ(high_to_low_keyword(0x301, 0), "average") << "only the low four bits name the method";
  // 7 is moved into the high byte before the source is asked, so it finds the same word as 1792.
  EXPECT_EQ(low_to_high_keyword(7), "cubicf");
  EXPECT_EQ(low_to_high_keyword(1792), "cubicf");
  EXPECT_EQ(low_to_high_keyword(256), "");
  // The installed source stays in force after the test, so it is removed again.
  set_conversion_keyword_source({});
}

}  // namespace
