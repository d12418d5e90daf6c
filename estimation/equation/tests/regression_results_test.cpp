/*
 * Checks the least-squares results record: the values it derives from equation estimates, which
 * ways of building it share storage, and its byte form. One small two-coefficient fit feeds both
 * the derivation and the byte tests, with R-squared left to the caller. The byte test writes a
 * record, reads it back, then alters or shortens the bytes to see how Read responds.
 */
#include "estimation/equation/regression_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/matrix/na.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/eq_estimates.h"

namespace {

using ns_results_est_reg::ResultsLS;

EqEstimates TwoCoefficientEstimates(double r2) {
  EqEstimates e;
  e.coefs = {1.5, -0.25};
  e.labels = {"C", "X"};
  e.covariance = {0.04, 0.01, 0.01, 0.09};
  // Set takes the value first and the statistic's id second.
  e.summary.Set(12, kStatObservations);
  e.summary.Set(3.5, kStatMeanDependent);
  e.summary.Set(1.25, kStatSDDependent);
  e.summary.Set(2.0, kStatSSR);
  e.summary.Set(r2, kStatRSquared);
  return e;
}

TEST(ResultsLSTest, FromEstimates) {
  const ResultsLS r(TwoCoefficientEstimates(0.75));
  EXPECT_EQ(r.TypeCode(), 177);
  EXPECT_EQ(r.observations, 12);
  // With SSR 2 and R-squared 0.75 this is 2 / 0.25 = 8.
  EXPECT_DOUBLE_EQ(r.depTSS, 8.0);  // SSR / (1 - R^2)
  EXPECT_EQ(r.obsIndex.count, 12);
  ASSERT_EQ(r.coefs.count, 2);
  EXPECT_DOUBLE_EQ(r.coefs[1], -0.25);
  EXPECT_DOUBLE_EQ(r.cov(1, 0), 0.01);
  EXPECT_EQ(r.dofOverride, nullptr);
  // An exact fit gives an infinite total sum of squares rather than an error.
  EXPECT_TRUE(std::isinf(ResultsLS(TwoCoefficientEstimates(1.0)).depTSS));
  EXPECT_TRUE(is_na(ResultsLS().depMean));
}

TEST(ResultsLSTest, CopiesOwnTheirStorageValuesShareIt) {
  DblVector b(2);
  b[0] = 1;
  b[1] = 2;
  ResultsLS shared(5, 0, 1, 4, 2, IntVector(), b, SymmMatrix());
  b[1] = 7;
  EXPECT_DOUBLE_EQ(shared.coefs[1], 7);  // built from values: the same storage
  shared.dofOverride = std::make_unique<int>(3);
  ResultsLS copy(shared);
  // Writing 9 through the copy must leave the 7 in the original, which shows that copying
  // duplicates the storage.
  copy.coefs[1] = 9;
  EXPECT_DOUBLE_EQ(shared.coefs[1], 7);
  ASSERT_NE(copy.dofOverride, nullptr);
  EXPECT_EQ(*copy.dofOverride, 3);
  ResultsLS assigned;
  assigned = shared;
  assigned.dofOverride.reset();
  EXPECT_NE(shared.dofOverride, nullptr);
}

TEST(ResultsLSTest, MembersRoundTripAndTruncationFails) {
  ResultsLS r(TwoCoefficientEstimates(0.75));
  // Distinct values 3 to 14 make a lost or shifted index visible; the last, at position 11, is 14.
  for (int i = 0; i < r.obsIndex.count; ++i) r.obsIndex[i] = i + 3;
  record_bytes::Writer w;
  r.WriteMembers(w);
  const std::string bytes = w.Take();
  // Without an override: flag 0 and value -1 (bytes 4 and 5..8).
  EXPECT_EQ(bytes[4], 0);
  int32_t value = 0;
  // Copied bytewise because offset 5 need not be aligned for an int32_t.
  std::memcpy(&value, bytes.data() + 5, 4);
  EXPECT_EQ(value, -1);
  record_bytes::Reader in(bytes);
  ResultsLS back;
  ASSERT_TRUE(back.Read(in));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(back.observations, 12);
  EXPECT_EQ(back.obsIndex[11], 14);
  EXPECT_DOUBLE_EQ(back.cov(1, 1), 0.09);
  EXPECT_EQ(back.dofOverride, nullptr);
  // A stored flag of 0 with any value reads as no override; a set flag keeps the value.
  std::string flagged = bytes;
  // Only the flag changes and the value bytes still hold -1, so an override of -1 proves that the
  // flag decides, not the value.
  flagged[4] = 1;
  record_bytes::Reader in2(flagged);
  ASSERT_TRUE(back.Read(in2));
  ASSERT_NE(back.dofOverride, nullptr);
  EXPECT_EQ(*back.dofOverride, -1);
  // Tries prefixes of 0, 5, 10 and so on bytes, all shorter than the full record, the empty one
  // included; Read must report failure for each.
  for (size_t n = 0; n < bytes.size(); n += 5) {
    const std::string piece = bytes.substr(0, n);
    record_bytes::Reader r2(piece);
    ResultsLS partial;
    EXPECT_FALSE(partial.Read(r2)) << n;
  }
}

}  // namespace
