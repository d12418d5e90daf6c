// The influence statistics view of an equation: the table of leave-one-out diagnostics of the
// observations with the largest statistics, and the series stored under the names given.
#include <algorithm>

#include "libs/common/text/text_helpers.h"
#include <cctype>
#include <cmath>
#include <numeric>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "estimation/engine/eq_handler.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_weights.h"
#include "estimation/equation/influence_stats.h"
#include "estimation/equation/influence_table.h"

namespace {

using tabrix::common::equal_ignoring_case;
using tabrix::common::split_words;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

// Reads the options (filled against kInfluenceOptions), the statistic keywords before "@" and the
// storage names after it (by keyword position). Graphs are not drawn in this build: the view is
// always the table.
void parse_request(const std::string& text, const CommandOptions& options, bool dfbetas, InfluenceRequest& r) {
  r.dfbetas = dfbetas;
  const std::string rows = options.Value("rows");
  if (!rows.empty()) r.rowLimit = std::stoi(rows);
  static const char* const sortKeys[] = {"R", "RS", "DF", "DR", "COV", "H"};
  const std::string sort = options.Value("sort");
  // The position in sortKeys becomes the sort key, from R as 0 to H as 5; a missing or unknown
  // sort word leaves the default of InfluenceRequest in place.
  for (int i = 0; i < 6; ++i)
    if (equal_ignoring_case(sort, sortKeys[i])) r.sortKey = i;
  r.observationOrder = !options.Has("sortdisp");
  const std::string t = upper_ascii(trim_white_space(text));
  // For DFBETAS the whole text is the suffix of the series names, so no keywords are looked for.
  if (dfbetas) {
    r.dfbetasSuffix = t;
    return;
  }
  if (t.empty()) {
    r.want = {true, true, true, true, true};
    return;
  }
  const size_t at = t.find('@');
  const std::vector<std::string> keys = split_words(t.substr(0, at));
  const std::vector<std::string> names =
      at == std::string::npos ? std::vector<std::string>() : split_words(t.substr(at + 1));
  static const char* const keywords[] = {"RSTUDENT", "DFFITS", "DRRESID", "COVRATIO", "HATMATRIX"};
  // Names pair with keywords by the order typed, while want and names are filled in the fixed
  // order of keywords, which the store calls in InfluenceView rely on. "COVRATIO RSTUDENT @ CV RS"
  // puts CV in names[3] and RS in names[0]. An unknown word still takes up a position, and of a
  // repeated keyword the last one counts.
  for (int s = 0; s < 5; ++s) {
    int position = -1;
    for (size_t p = 0; p < keys.size(); ++p)
      if (keys[p] == keywords[s]) position = static_cast<int>(p);
    r.want[static_cast<size_t>(s)] = position >= 0;
    if (position >= 0 && position < 5 && static_cast<size_t>(position) < names.size())
      r.names[static_cast<size_t>(s)] = names[static_cast<size_t>(position)];
  }
  // With no known keyword the choice falls back to RSTUDENT, DRRESID and COVRATIO.
  if (std::none_of(r.want.begin(), r.want.end(), [](bool b) { return b; })) r.want = {true, false, true, true, false};
}

}  // namespace

// Rebuilds the sample and regressors, computes the statistics, stores the requested series and
// then makes the table. Null means failure; otherwise the caller owns the returned object, since
// release gives it up.
nobject* Equation::InfluenceView(const CommandOptions& options, const vstring& text, bool dfbetas) {
  workfile* pagePtr = EstimatedListPage();
  if (!pagePtr) return nullptr;
  workfile& page = *pagePtr;
  InfluenceRequest request;
  parse_request(text.str(), options, dfbetas || options.Has("dodfbetas"), request);

  // The estimation sample and regressors again; the residuals from the stored coefficients.
  EqEstimates scratch;
  EqHandler handler(page, scratch);
  CommandOptions estimated;
  if (!EstimationOptions(estimated)) return nullptr;
  WeightChoice weights;
  weights.Read(estimated);
  std::unique_ptr<series> w;
  if (!weights.series.empty() && !(w = MakeWeightSeries(page, weights))) return nullptr;
  if (!handler.ParseListSpec(vstring(spec_)) || !handler.SetWeightSeries(w.get()) ||
      !handler.SetupSampleAndWeights(vstring(sampleText_)))
    return nullptr;
  const series_list& list = *handler.RegressorList();
  sample& est = const_cast<sample&>(*handler.EstimationSample());
  const std::vector<int> index = *est.GetIndex();
  const int rows = static_cast<int>(index.size());
  const int k = results_.CoefCount();
  // Column 0 is the dependent variable and column j + 1 the regressor of coefficient j. x is kept
  // by regressor, not by observation, because InfluenceInput takes one pointer per column.
  const std::vector<LaggedColumn> table = list.ColumnTable();
  std::vector<std::vector<double>> x(static_cast<size_t>(k), std::vector<double>(static_cast<size_t>(rows)));
  std::vector<double> resid(static_cast<size_t>(rows)), wt;
  for (int i = 0; i < rows; ++i) {
    const int t = index[static_cast<size_t>(i)];
    // With coefficients 2 and 0.5, regressor values 1 and 4 give a fit of 4, so a dependent value
    // of 5 leaves a residual of 1. No weight is applied here; weights travel separately in wt.
    double fit = 0;
    for (int j = 0; j < k; ++j) {
      x[static_cast<size_t>(j)][static_cast<size_t>(i)] = table[static_cast<size_t>(j + 1)].At(t);
      fit += results_.coefs[static_cast<size_t>(j)] * x[static_cast<size_t>(j)][static_cast<size_t>(i)];
    }
    resid[static_cast<size_t>(i)] = table[0].At(t) - fit;
    if (w) wt.push_back(w->Value(t));
  }
  InfluenceInput in;
  in.rows = rows;
  in.k = k;
  // The input borrows pointers into x, resid and wt, which must not be resized until
  // ComputeInfluenceStats returns.
  for (const auto& col : x) in.x.push_back(col.data());
  in.resid = resid.data();
  in.weights = w ? wt.data() : nullptr;
  in.ssr = results_.summary.Get(kStatSSR);
  in.n = results_.summary.Get(kStatObservations);
  std::vector<InfluenceRow> stats;
  if (!ComputeInfluenceStats(in, request.dfbetas, stats)) return nullptr;

  // Series under the names given: the statistic at the sample observations, NA elsewhere.
  auto store = [&](const std::string& name, auto value) -> bool {
    // A statistic without a name counts as success, so the chained calls below go on to the next
    // one.
    if (name.empty()) return true;
    auto s = std::make_unique<series>(page);
    for (int i = 0; i < rows; ++i) s->SetValue(index[static_cast<size_t>(i)], value(stats[static_cast<size_t>(i)]));
    // An existing series stays the same object and gets the new values; any other kind of object
    // under that name is an error and is left alone.
    if (nobject* old = page.FindObject(vstring(name), 0, false)) {
      auto* target = dynamic_cast<series*>(old);
      if (!target || !target->CopyValuesFrom(*s)) {
        SetErrorText(kErrMayNotModify, vstring(name), vstring());
        return false;
      }
      return true;
    }
    return s->SetName(vstring(name), true) && page.AddObject(std::move(s));
  };
  if (!request.dfbetas) {
    // The first failure ends the chain; series stored before it remain on the page.
    if (!store(request.names[0], [](const InfluenceRow& r) { return r.rstudent; }) ||
        !store(request.names[1], [](const InfluenceRow& r) { return r.dffits; }) ||
        !store(request.names[2], [](const InfluenceRow& r) { return r.droppedResid; }) ||
        !store(request.names[3], [](const InfluenceRow& r) { return r.covratio; }) ||
        !store(request.names[4], [](const InfluenceRow& r) { return r.hat; }))
      return nullptr;
  } else if (!request.dfbetasSuffix.empty()) {
    for (int j = 0; j < k; ++j) {
      std::string base = results_.labels[static_cast<size_t>(j)];
      base.erase(std::remove_if(base.begin(), base.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; }), base.end());
      // A label LOG(X) has been reduced to LOGX, and the suffix _D makes LOGX_D. The label gives
      // way to the suffix: a 10-character suffix leaves it 288 characters, and the min stops the
      // unsigned subtraction from wrapping when the suffix is longer than 298.
      const std::string name = upper_ascii(base.substr(0, 298 - std::min<size_t>(298, request.dfbetasSuffix.size())) + request.dfbetasSuffix);
      if (!store(name, [j](const InfluenceRow& r) { return r.dfbetas[static_cast<size_t>(j)]; })) return nullptr;
    }
  }
  std::vector<std::string> labels;
  for (int t : index) labels.push_back(page.ObsText(t).str());
  return MakeInfluenceTable(request, stats, resid, labels, results_.labels, results_, k, in.n).release();
}
