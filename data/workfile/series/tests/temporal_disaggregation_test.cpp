/*
 * Checks the splitting of block values into finer periods, first against a table of known
 * solutions and then on edge cases. The table rows share eight block values, three periods per
 * block and one 24-value indicator, and differ in the request, which sets the method, how a block
 * relates to its periods, and whether rho is given or estimated. One loop runs each row through
 * disaggregate and compares both the path and rho. The remaining tests cover a run without an
 * indicator, the upper bound of rho, refused input, and the translation of numeric method codes
 * into requests.
 */
#include "data/workfile/series/temporal_disaggregation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Reference values computed separately in R: Denton from the KKT system of the constrained
// least-squares problem, Chow-Lin and Litterman from the GLS formula with the aggregated
// covariance inverted directly, and rho from optimize() on the concentrated likelihood.
namespace {

const std::vector<double> kLow = {10, 12.5, 16, 17, 16.5, 19, 23, 24.5};
// Parentheses make eight blocks of length 3; braces would make a vector of the two elements 8 and
// 3. The lengths add up to 24, the size the indicator must have.
const std::vector<int> kLengths(8, 3);
// One value per period and none of them zero, since a proportional request refuses an indicator
// that contains a zero.
const std::vector<double> kIndicator = {3.0, 3.2, 3.1, 3.5, 3.9, 4.0, 4.6, 5.0, 5.1, 5.3, 5.2, 5.8,
                                        5.9, 5.7, 5.5, 6.0, 6.4, 6.6, 7.1, 7.3, 7.7, 7.9, 8.2, 8.1};

// One row of the table. For Denton rows rho is a filler, as that method is not checked for it.
struct Case {
  std::string name;
  DisaggregationRequest request;
  double rho;  // the rho expected back (given or estimated)
  std::vector<double> expected;
};

// Builds a request in one expression so that each table row stays readable. A row with a given rho
// passes estimate as false and the value last.
DisaggregationRequest request(DisaggMethod method, DisaggMatch match, bool proportional, bool estimate,
                              double rho = 0.0) {
  DisaggregationRequest r;
  r.method = method;
  r.match = match;
  r.proportional = proportional;
  r.estimateRho = estimate;
  r.rho = rho;
  return r;
}

// The table is built on the first call and lives until the program ends, so callers can hold
// references to its rows.
const std::vector<Case>& cases() {
  using M = DisaggMethod;
  using A = DisaggMatch;
  // Each row can be checked by hand against the first block value, 10. For Average, 9.6121 +
  // 10.0280 + 10.3599 = 30, which is 3 * 10; for Sum, 3.2118 + 3.4369 + 3.3513 = 10. For First the
  // value 10 stands at period 0 and 12.5 at period 3, and for Last they stand at periods 2 and 5.
  static const std::vector<Case> table = {
      {"DentonAdditiveAverage", request(M::Denton, A::Average, false, false), 0,
       {9.6120740055, 10.0280185014, 10.3599074931, 11.4077409807, 12.5638936171, 13.5283654023,
        15.1011563363, 16.1934868176, 16.7053568462, 17.0367664221, 16.8420439995, 17.1211895784,
        16.6742031588, 16.3568041848, 16.4689926564, 17.7107685738, 19.0131361228, 20.2760953035,
        21.9996461159, 23.0557992321, 23.9445546520, 24.2659123757, 24.6468175249, 24.5872700994}},
      {"DentonAdditiveFirst", request(M::Denton, A::First, false, false), 0,
       {10.0, 10.8666666667, 11.4333333333, 12.5, 13.7, 14.6, 16.0, 16.5, 16.7, 17.0, 16.5333333333,
        16.7666666667, 16.5, 17.1, 17.7, 19.0, 20.3666666667, 21.5333333333, 23.0, 23.4333333333,
        24.0666666667, 24.5, 24.8, 24.7}},
      {"DentonProportionalSum", request(M::Denton, A::Sum, true, false), 0,
       {3.2118379856, 3.4368655953, 3.3512964191, 3.8206967913, 4.2817941813, 4.3975090274, 5.0413647121,
        5.4485408552, 5.5100944327, 5.6603746673, 5.4428327199, 5.8967926128, 5.7640589829, 5.4606655811,
        5.2752754359, 5.8778588263, 6.3973114003, 6.7248297733, 7.3671401900, 7.6263136818, 8.0065461283,
        8.0761845066, 8.2861684617, 8.1376470317}},
      {"DentonProportionalLast", request(M::Denton, A::Last, true, false), 0,
       {9.6774193548, 10.3225806452, 10.0, 11.1727150538, 12.3185483871, 12.5, 14.3937908497, 15.6658496732,
        16.0, 16.2631282398, 15.5988280370, 17.0, 17.4287356322, 16.9689655172, 16.5, 17.7575757576,
        18.6828282828, 19.0, 20.6955266955, 21.5418470418, 23.0, 23.6966223077, 24.6994815884, 24.5}},
      {"ChowLinAverageEstimatedRho", request(M::ChowLin, A::Average, false, true), 0.51463403,
       {9.6626719032, 10.2600850674, 10.0772430293, 11.4839596340, 12.7976852680, 13.2183550979,
        15.1264634482, 16.3266120027, 16.5469245491, 16.9158194876, 16.3746835341, 17.7094969783,
        17.2534538659, 16.3892850680, 15.8572610661, 17.7100556391, 19.1780313076, 20.1119130533,
        22.1240621333, 22.8991365022, 23.9768013645, 24.1588421600, 24.8440157402, 24.4971420998}},
      {"ChowLinSumEstimatedRho", request(M::ChowLin, A::Sum, false, true), 0.51463400,
       {3.2208906353, 3.4200283556, 3.3590810091, 3.8279865457, 4.2658950893, 4.4061183650, 5.0421544829,
        5.4422040010, 5.5156415162, 5.6386064934, 5.4582278447, 5.9031656619, 5.7511512873, 5.4630950228,
        5.2857536899, 5.9033518827, 6.3926771025, 6.7039710148, 7.3746873780, 7.6330455007, 7.9922671214,
        8.0529473855, 8.2813385802, 8.1657140343}},
      {"ChowLinLastGivenRho", request(M::ChowLin, A::Last, false, false, 0.5), 0.5,
       {9.6095493762, 10.2115413130, 10.0, 11.0755785549, 12.1943000368, 12.5, 14.2403970607, 15.4830585213,
        16.0, 16.2188706481, 15.6552698218, 17.0, 17.5165441023, 17.0501383454, 16.5, 17.8490076862,
        18.8059548611, 19.0, 20.8394404422, 21.6587489709, 23.0, 23.5961267073, 24.5504646338, 24.5}},
      {"LittermanAverageEstimatedRho", request(M::Litterman, A::Average, false, true), 0.52612901,
       {9.6099688490, 10.3289805793, 10.0610505717, 11.4781284592, 12.8551782201, 13.1666933207,
        15.1077794552, 16.3481556341, 16.5440649107, 16.9987097427, 16.2703236333, 17.7309666240,
        17.4578323785, 16.3940707878, 15.6480968337, 17.5452098970, 19.2224565328, 20.2323335701,
        22.1589442179, 22.8565919191, 23.9844638630, 24.2679418399, 24.9120595663, 24.3199985938}},
      {"LittermanLastGivenRho", request(M::Litterman, A::Last, false, false, 0.5), 0.5,
       {9.7400959277, 10.2750993426, 10.0, 11.0634319532, 12.1513772072, 12.5, 14.3378382275, 15.6407789472,
        16.0, 16.2830775361, 15.6563107639, 17.0, 17.3211223918, 16.9403912286, 16.5, 17.6881633275,
        18.5534030195, 19.0, 20.6056533750, 21.5402092790, 23.0, 23.7543473235, 24.6904053928, 24.5}},
  };
  return table;
}

TEST(TemporalDisaggregation, MatchesIndependentSolutions) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::vector<double> out;
    // Starts at a value no row expects, so a Chow-Lin or Litterman run that leaves rho unwritten
    // fails the comparison.
    double rho = -1;
    ASSERT_TRUE(disaggregate(kLow, kLengths, kIndicator, c.request, out, &rho));
    // Stops the test on a wrong length, because the loop below indexes both vectors by the same t.
    ASSERT_EQ(out.size(), c.expected.size());
    if (c.request.method != DisaggMethod::Denton) EXPECT_NEAR(rho, c.rho, 2e-6);
    for (size_t t = 0; t < out.size(); ++t) EXPECT_NEAR(out[t], c.expected[t], 2e-6) << "period " << t;
  }
}

// Without an indicator a flat series stays flat, and every method honours the block values.
TEST(TemporalDisaggregation, NoIndicatorKeepsBlockValues) {
  std::vector<double> out;
  // A block total of 6 spread evenly over three periods gives 2 in each.
  ASSERT_TRUE(disaggregate({6, 6, 6}, {3, 3, 3}, {}, request(DisaggMethod::Denton, DisaggMatch::Sum, false, false), out));
  for (double v : out) EXPECT_NEAR(v, 2.0, 1e-12);
  for (DisaggMethod method : {DisaggMethod::Denton, DisaggMethod::ChowLin, DisaggMethod::Litterman}) {
    // The same out still holds nine values from the call above. A size of 24 afterwards shows that
    // results replace the old content and are not appended to it.
    ASSERT_TRUE(disaggregate(kLow, kLengths, {}, request(method, DisaggMatch::Average, false, true), out));
    ASSERT_EQ(out.size(), 24u) << static_cast<int>(method);
    // Block b covers periods 3b to 3b + 2, and their mean has to return the block value whichever
    // method filled them in.
    for (size_t b = 0; b < kLow.size(); ++b)
      EXPECT_NEAR((out[3 * b] + out[3 * b + 1] + out[3 * b + 2]) / 3, kLow[b], 1e-9) << static_cast<int>(method);
  }
}

// A likelihood rising to the upper bound of rho keeps the bound rather than stepping past it.
TEST(TemporalDisaggregation, EstimatedRhoStaysInsideItsRange) {
  std::vector<double> out;
  double rho = -1;
  // Three blocks of four periods matched on the first period, so the block values must reappear at
  // periods 0, 4 and 8. The estimate is expected to end exactly on the bound 0.999.
  ASSERT_TRUE(disaggregate({10, 15, 22}, {4, 4, 4}, {}, request(DisaggMethod::Litterman, DisaggMatch::First, false, true),
                           out, &rho));
  EXPECT_DOUBLE_EQ(rho, 0.999);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_NEAR(out[0], 10, 1e-9);
  EXPECT_NEAR(out[4], 15, 1e-9);
  EXPECT_NEAR(out[8], 22, 1e-9);
}

// One out vector is passed to each refused call, so the final check shows that none of them has
// left values in it.
TEST(TemporalDisaggregation, RefusesUnusableInput) {
  std::vector<double> out;
  const DisaggregationRequest denton = request(DisaggMethod::Denton, DisaggMatch::Sum, true, false);
  EXPECT_FALSE(disaggregate({1, 2}, {3}, {}, denton, out));                      // sizes disagree
  EXPECT_FALSE(disaggregate({1, 2}, {2, 2}, {1, 1, 1}, denton, out));            // indicator too short
  EXPECT_FALSE(disaggregate({1, 2}, {2, 2}, {1, 0, 1, 1}, denton, out));         // proportional by zero
  EXPECT_FALSE(disaggregate({1, std::nan("")}, {2, 2}, {}, denton, out));        // a missing value
  // A rho of exactly 1 is already outside the accepted range, although this request gives rho and
  // does not estimate it.
  EXPECT_FALSE(disaggregate({1, 2}, {2, 2}, {}, request(DisaggMethod::ChowLin, DisaggMatch::Sum, false, false, 1.0),
                            out));                                              // rho out of range
  EXPECT_TRUE(out.empty());
}

// The ends of the code range are tested from both sides: 10 and 23 are refused, 11 and 22
// accepted. The same request is reused, so each accepted code has to overwrite the method and
// match left by the one before.
TEST(TemporalDisaggregation, MethodCodesMapToRequests) {
  DisaggregationRequest r;
  EXPECT_FALSE(disaggregation_request_of_method(10, r));
  EXPECT_FALSE(disaggregation_request_of_method(23, r));
  ASSERT_TRUE(disaggregation_request_of_method(11, r));
  EXPECT_EQ(r.method, DisaggMethod::Denton);
  EXPECT_EQ(r.match, DisaggMatch::First);
  ASSERT_TRUE(disaggregation_request_of_method(17, r));
  EXPECT_EQ(r.method, DisaggMethod::ChowLin);
  EXPECT_EQ(r.match, DisaggMatch::Average);
  ASSERT_TRUE(disaggregation_request_of_method(22, r));
  EXPECT_EQ(r.method, DisaggMethod::Litterman);
  EXPECT_EQ(r.match, DisaggMatch::Sum);
}

}  // namespace
