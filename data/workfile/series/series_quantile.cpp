/*
 * Gathers the values of a series at the observations a sample includes, going through a temporary
 * shifted copy when a shift is given, and passes them to the shared quantile routine.
 */
#include "data/workfile/series/series_quantile.h"

#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/sorting.h"
#include "core/distributions/dist_checks.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "platform/tabrixcommon/na.h"

double series_quantile(const series& s, double q, const sample* smpl, int shift, int method) {
  if (!smpl) {
    SetError(kErrIllegalSample);
    return dNA;
  }
  if (ErrorCode() || IsNA(q) || dist_check_prob(q) != 0) return dNA;
  // A shifted copy applies the page's lag test (panel pages never cross units).
  std::unique_ptr<series> shifted;
  if (shift != 0) shifted = std::make_unique<series>(s, shift);
  const series& source = shifted ? *shifted : s;
  std::vector<double> values;
  // Stops at the shorter of sample and series, so neither is read past its end. NA values are
  // collected too.
  for (int i = 0; i < smpl->Obs() && i < source.Length(); ++i)
    if (smpl->IsIncluded(i)) values.push_back(source.Value(i));
  return dquantile_na(static_cast<int>(values.size()), values.data(), q, method, nullptr);
}
