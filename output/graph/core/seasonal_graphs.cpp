// Seasonal graphs: one series rearranged by season, either all seasons side by side with their
// means, or one line per season over the years.
#include <algorithm>
#include <cstring>

#include "core/base/date_pair.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "platform/tabrixcommon/na.h"

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Any count other than 2 or 4 is taken as monthly, so s must then lie in 0 to 11.
std::string SeasonLabel(int periods, int s) {
  if (periods == 2) return "S" + std::to_string(s + 1);
  if (periods == 4) return "Q" + std::to_string(s + 1);
  return kMonths[s];
}

// Periods per year of a semi-annual, quarterly or monthly sample; 0 for any other.
int SeasonsPerYear(const vsample& sample) {
  const FreqSpec& f = sample.Origin();
  // Multiples of a unit, such as every second quarter, are refused because they do not fill the
  // seasons of a year.
  if (f.mult != 1) return 0;
  switch (f.unit) {
    case tabrix::cal::FreqSemiAnnual: return 2;
    case tabrix::cal::FreqQuarterly: return 4;
    case tabrix::cal::FreqMonthly: return 12;
    default: return 0;
  }
}

// The season counts from 0 and periods must divide 12: August in a quarterly sample gives (8 - 1)
// / 3 = 2, the third quarter.
void YearAndSeason(const vsample& sample, int obs, int periods, int* year, int* season) {
  int y = 0, m = 0, d = 0;
  date_ymd(sample.ObsDate(obs, false).day, y, m, d);
  *year = y;
  *season = (m - 1) / (12 / periods);
}

}  // namespace

// Returns null with the error set when the frequency has no seasons or the data are too short. The
// type word chooses between the two layouts.
GraphLayer* Graph::AddSeasonalLayers(std::uint64_t typeWord, const std::vector<double>& values, const vsample& sample,
                                     const std::string& name) {
  const int periods = SeasonsPerYear(sample);
  if (periods == 0) {
    SetError(kErrSeasonalFrequency);
    return nullptr;
  }
  const int n = std::min<int>(sample.Obs(), static_cast<int>(values.size()));
  // Two full cycles are required: 8 quarterly or 24 monthly observations.
  if (n < 2 * periods) {
    SetError(kErrSeasonalTooShort);
    return nullptr;
  }
  int firstYear = 0, lastYear = 0, season = 0;
  // Only the years are used from these two calls. Dates must ascend, so that each later year
  // offset falls in 0 to Y - 1.
  YearAndSeason(sample, 0, periods, &firstYear, &season);
  YearAndSeason(sample, n - 1, periods, &lastYear, &season);
  const int Y = lastYear - firstYear + 1;
  GraphData data;
  const std::uint64_t layerWord = kTypeLine | (TypeWordAt(0) & 0x7000000ULL);
  if (VariantOf(typeWord) == 0x30 || ((typeWord >> 24) & 0xF) == 3) {
    // G is the number of blank columns between seasons, growing with the years: 1 for 10 years, 3
    // for 30.
    const int G = Y / 15 + 1;
    // The last season needs no gap after it: 10 years of quarters take (10 + 1) * 4 - 1 = 43
    // columns.
    const int columns = (Y + G) * periods - G;
    data.columns.assign(2, std::vector<double>(columns, dNA));
    std::vector<double> sum(periods, 0);
    std::vector<int> count(periods, 0);
    for (int t = 0; t < n; ++t) {
      int y = 0, s = 0;
      YearAndSeason(sample, t, periods, &y, &s);
      // With Y = 10 and G = 1, the fourth year of the third season lands in column 2 * 11 + 3 =
      // 25.
      const int column = s * (Y + G) + (y - firstYear);
      data.columns[0][column] = values[t];
      if (!IsNA(values[t])) {
        sum[s] += values[t];
        ++count[s];
      }
    }
    // Each mean is repeated across its season's block, giving a flat segment; the gap columns stay
    // NA and separate the segments. A season without values has no mean.
    for (int s = 0; s < periods; ++s)
      for (int y = 0; y < Y; ++y) data.columns[1][s * (Y + G) + y] = count[s] ? sum[s] / count[s] : dNA;
    data.names = {std::string(), "Means by Season"};
    (void)name;
    GraphLayer* layer = NewLayer(kTypeLine, kAppendLayer);
    layer->BindData(data);
    GrAttributes& a = *GetAttributes();
    a.axes[kAxisBottom].ticks = 3;
    a.axes[kAxisBottom].angleSpec = 7;
    a.dates.method = 2;
    a.frame.indentH = a.frame.indentV = 0;
    obsLabels.assign(columns, std::string());
    for (int s = 0; s < periods; ++s) {
      // The label sits on the middle column of its block, or just left of the middle when Y is
      // even: Y = 10 gives column 4. In the even case leading blanks are added, 1 for Y = 10 and 7
      // for Y = 4.
      const int at = (Y - 1) / 2 + s * (Y + G);
      const std::string blanks = Y % 2 == 0 ? std::string(std::max(0, 11 - Y), ' ') : std::string();
      if (at < columns) obsLabels[at] = blanks + SeasonLabel(periods, s);
    }
    layer->SetLegendText(0, std::string(), 0);
    layer->TypeWord() = layerWord;
    return ErrorCode() ? nullptr : layer;
  }
  // One column per season and one row per year. Seasons before the first or after the last
  // observation stay NA.
  data.columns.assign(periods, std::vector<double>(Y, dNA));
  for (int t = 0; t < n; ++t) {
    int y = 0, s = 0;
    YearAndSeason(sample, t, periods, &y, &s);
    data.columns[s][y - firstYear] = values[t];
  }
  for (int s = 0; s < periods; ++s) data.names.push_back(SeasonLabel(periods, s));
  FreqSpec annual;
  int end = 0;
  std::unique_ptr<vsample> years;
  if (annual.Parse("A", 1, &end, nullptr, 0, true, 0))
    years = std::make_unique<vsample>(annual, sample.ObsDate(0, false), sample.ObsDate(n - 1, false));
  // The annual sample is attached only if it has exactly one observation per row; otherwise the
  // rows go without dates.
  if (years && years->Obs() == Y) data.sample = years.get();
  GraphLayer* layer = NewLayer(kTypeLine, kAppendLayer);
  layer->BindData(data);
  layer->TypeWord() = layerWord;
  return ErrorCode() ? nullptr : layer;
}
