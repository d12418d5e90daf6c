#pragma once
// Identifiers of the summary statistics an estimator stores with its estimates.
#include <array>

enum SummaryStatId : int {
  kStatRSquared = 0,
  kStatMeanDependent = 1,
  kStatAdjRSquared = 2,
  kStatSDDependent = 3,
  kStatSERegression = 4,
  kStatAkaike = 5,
  kStatSSR = 6,
  kStatSchwarz = 7,
  kStatLogLikelihood = 8,
  kStatHannanQuinn = 9,
  kStatFStatistic = 10,
  kStatDurbinWatson = 11,
  kStatProbF = 12,
  kStatJStatistic = 13,
  kStatUnconditionalVar = 14,
  kStatCoefficients = 15,
  kStatObservations = 16,
  kStatSecondStageSSR = 17,
  kStatSampleAdjusted = 18,
  kStatWeightScale = 123,
  kStatInstrumentRank = 107,
  kStatNumberOfCases = 124,
  kStatHacBandwidth = 127,
  kStatLongRunVariance = 130,
  kStatProbJ = 131,
  kStatWeightedMeanDependent = 132,
  kStatWaldF = 138,
  kStatProbWaldF = 139,
  kStatRootMSE = 404,
};

// The statistics 0 to 18 are computed into one array indexed by identifier.
inline constexpr int kRegStatCount = 19;
using RegStatArray = std::array<double, kRegStatCount>;

// The display label of a statistic; empty for identifiers without one.
const char* SummaryStatLabel(int id);
