#include "analysis/tabulate/statistics_views.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "analysis/tabulate/correlation_table.h"
#include "analysis/tabulate/cross_correlogram.h"
#include "analysis/tabulate/descriptive_stats_table.h"
#include "analysis/tabulate/hist_graph.h"
#include "core/errors/error_state.h"
#include "core/options/command_options.h"
#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "output/tables/dense_table.h"


namespace {

// View numbers of the keyword tables.
constexpr int kSeriesHistView = 3;
constexpr int kSeriesStatsView = 24;
constexpr int kGroupCrossView = 6;
constexpr int kGroupStatsCommonView = 8;
constexpr int kGroupStatsIndividualView = 9;
constexpr int kGroupCorrelationView = 91;
constexpr int kGroupCovarianceView = 92;
constexpr int kVectorHistView = 3;
// The group's flag byte that keeps the cross correlogram's lag count.
constexpr int kCrossLagsFlagByte = 1;

// CROSS(lags): the number of lags, kept by the group for its next cross correlogram.
constexpr OptionSpec kCrossSpecs[] = {
    {.name = "lags", .form = OptionForm::Positional, .value = OptionValueKind::Number}};
constexpr OptionTable kCrossOptions{kCrossSpecs};
// STATS(i): statistics over each series' own sample; c (the default) over the common sample.
constexpr OptionSpec kGroupStatsSpecs[] = {{.name = "i", .match = OptionMatch::Initial},
                                           {.name = "c", .match = OptionMatch::Initial}};
constexpr OptionTable kGroupStatsOptions{kGroupStatsSpecs};

// The lags as a whole number from 0 to 255, or -1.
int lag_option(const CommandOptions& options) {
  const std::string word = options.Positional("lags");
  if (word.empty()) return -1;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  return end && *end == '\0' && v >= 0 && v <= 255 ? static_cast<int>(v) : -1;
}

object* series_view(series& s, int code) {
  if (code == kSeriesHistView) {
    auto graph = std::make_unique<HistGraph>(s, nullptr, nullptr, nullptr);
    if (ErrorCode()) return nullptr;
    return graph.release();
  }
  // A one-member group of the series, named after it.
  series_list list(s.Page());
  list.Add(&s, 0, s.GetName(), true, -1, false);
  return series_list_descriptive_stats(list, nullptr, false, nullptr, true).release();
}

object* group_view(series_list& list, int& code, const CommandOptions& options) {
  if (code == kGroupCrossView) {
    const int lags = lag_option(options);
    if (lags >= 0) list.SetFlagByte(kCrossLagsFlagByte, static_cast<uint8_t>(lags));
    return series_list_cross_correlogram(list, nullptr, list.GetFlagByte(kCrossLagsFlagByte), nullptr).release();
  }
  if (code == kGroupStatsCommonView && options.Has("i")) code = kGroupStatsIndividualView;
  return series_list_descriptive_stats(list, nullptr, code == kGroupStatsCommonView, nullptr, false).release();
}

// The views of this hook; null for a code that is not one of them.
const OptionTable* statistics_view_options(const nobject& obj, int code) {
  const int type = obj.TypeCode();
  const auto* s = dynamic_cast<const series*>(&obj);
  const bool numericSeries = type == kObjSeries && s && !s->IsAlpha();
  if (numericSeries && (code == kSeriesHistView || code == kSeriesStatsView)) return &kNoOptions;
  if (type == kObjGroup && code == kGroupCrossView) return &kCrossOptions;
  if (type == kObjGroup && (code == kGroupStatsCommonView || code == kGroupStatsIndividualView))
    return &kGroupStatsOptions;
  // COR and COV with arguments ask for the covariance analysis, which this build does not carry
  // out: its options are left to the object's table for methods it does not run.
  if ((type == kObjVector || type == kObjRowVector) && code == kVectorHistView) return &kNoOptions;
  return nullptr;
}

object* run_statistics_view(nobject& obj, int& code, const CommandOptions& options, const vstring& text, bool* handled) {
  const int type = obj.TypeCode();
  if (type == kObjSeries) {
    auto* s = dynamic_cast<series*>(&obj);
    if (!s || s->IsAlpha() || (code != kSeriesHistView && code != kSeriesStatsView)) return nullptr;
    *handled = true;
    return series_view(*s, code);
  }
  if (type == kObjGroup && (code == kGroupCorrelationView || code == kGroupCovarianceView)) {
    // With arguments the word asks for the covariance analysis, which this build does not carry out.
    auto* list = dynamic_cast<series_list*>(&obj);
    if (!list || (!text.isNull() && !text.str().empty())) return nullptr;
    *handled = true;
    return correlation_table_view(*list, code == kGroupCorrelationView).release();
  }
  if (type == kObjGroup) {
    auto* list = dynamic_cast<series_list*>(&obj);
    if (!list || (code != kGroupCrossView && code != kGroupStatsCommonView && code != kGroupStatsIndividualView))
      return nullptr;
    *handled = true;
    return group_view(*list, code, options);
  }
  if ((type == kObjVector || type == kObjRowVector) && code == kVectorHistView) {
    *handled = true;
    auto graph = std::make_unique<HistGraph>(obj, nullptr, nullptr, nullptr);
    if (ErrorCode()) return nullptr;
    return graph.release();
  }
  return nullptr;
}

}  // namespace

void register_statistics_views() {
  static const bool registered =
      (register_object_view_hook(ObjectViewHook{nullptr, statistics_view_options, run_statistics_view}), true);
  (void)registered;
}
