/*
 * Reads one numeric grouping key per estimation row from a cluster series, numbering the texts of
 * an alpha series as they appear.
 */
#include "estimation/engine/cluster_keys.h"

#include <map>
#include <string>

#include "core/matrix/na.h"
#include "data/workfile/series/alpha_series.h"

std::vector<double> cluster_keys(const series& s, int lag, const std::vector<int>& obs) {
  std::vector<double> keys(obs.size(), na_value());
  const auto* alpha = s.IsAlpha() ? dynamic_cast<const seriesAlpha*>(&s) : nullptr;
  std::map<std::string, double> numbers;
  for (size_t i = 0; i < obs.size(); ++i) {
    const long t = static_cast<long>(obs[i]) + lag;
    if (t < 0 || t >= (alpha ? alpha->Count() : s.Length())) continue;
    // emplace leaves an existing entry alone, so a repeated text gets its first number back: "a",
    // "b", "a" give 0, 1, 0.
    if (alpha)
      keys[i] = numbers.emplace(alpha->GetText(static_cast<int>(t)).str(), static_cast<double>(numbers.size())).first->second;
    else
      keys[i] = s.Value(static_cast<int>(t));
  }
  return keys;
}
