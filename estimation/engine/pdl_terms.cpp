/*
 * Turns a polynomial lag term into ordinary regressors, and the fitted coefficients back into lag
 * coefficients. ParsePdlTerm fills the term from its text; AddPdlRegressors and PdlLagDistribution
 * then both rely on PdlLagWeights, so the constructed series and the reported lags share one
 * polynomial basis. Failures go through the shared error state, and parsing and building return at
 * once when an error is already pending.
 */
#include "estimation/engine/pdl_terms.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

namespace {

using tabrix::common::trim_white_space;

// The comma-separated arguments, commas inside parentheses kept.
std::vector<std::string> split_arguments(const std::string& text) {
  // An empty text still gives one empty argument, and "x(-1,2), 4, 2" gives three because its
  // first comma sits at depth 1.
  std::vector<std::string> out;
  std::string part;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      out.push_back(trim_white_space(part));
      part.clear();
    } else {
      part += c;
    }
  }
  out.push_back(trim_white_space(part));
  return out;
}

bool whole(const std::string& text, int& value) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The floor test refuses 2.5 and NaN, and the 1e6 limit refuses infinity and keeps the cast
  // within int; 4.0 passes as 4.
  if (text.empty() || !end || *end != '\0' || v != std::floor(v) || std::fabs(v) > 1e6) return false;
  value = static_cast<int>(v);
  return true;
}

bool incomplete() {
  SetError(kErrIncompletePdl);
  return false;
}

// The index layout of a term: lag indices m run from first to first + L with lag(m) = m + c - o.
struct Layout {
  int offset, centre, firstPower, g, highestPower;
};

Layout layout_of(const PdlTerm& t) {
  Layout l{};
  const bool nearEnd = t.constraint == 1 || t.constraint == 3;
  const bool farEnd = t.constraint == 2 || t.constraint == 3;
  l.offset = nearEnd ? 1 : 0;
  // Centring keeps the powers small: with 4 lags and no near-end constraint m runs from -2 to 2.
  // With that constraint m is 1 at lag 0, so m = 0 lies one period before it, where a polynomial
  // without a constant is zero.
  l.centre = nearEnd ? 0 : t.lags / 2;
  l.firstPower = nearEnd ? 1 : 0;
  // g is the index of lag L + 1, one past the last m: 3 for 4 lags centred at 2, and 6 for 4 lags
  // with a near-end constraint.
  l.g = l.firstPower + t.lags - l.centre + 1;
  l.highestPower = farEnd ? t.degree - 1 : t.degree;
  return l;
}

}  // namespace

std::vector<std::vector<double>> PdlLagWeights(const PdlTerm& t) {
  const Layout l = layout_of(t);
  const bool farEnd = t.constraint == 2 || t.constraint == 3;
  std::vector<std::vector<double>> w;
  for (int p = l.firstPower; p <= l.highestPower; ++p) {
    std::vector<double> row(static_cast<size_t>(t.lags + 1), 0.0);
    for (int m = l.firstPower - l.centre; m <= l.g - 1; ++m) {
      double e = std::pow(m, p);
      // Requiring the polynomial to vanish at g fixes its highest coefficient from the others, and
      // this substitutes it: with 4 lags, degree 2 and constraint 2, power 0 at m = 2 gets 1 - 4 *
      // 1 / 9 = 5/9.
      if (farEnd) e -= std::pow(m, t.degree) * std::pow(l.g, p) / std::pow(l.g, t.degree);
      row[static_cast<size_t>(m + l.centre - l.offset)] = e;
    }
    w.push_back(std::move(row));
  }
  return w;
}

bool ParsePdlTerm(const std::string& arguments, PdlTerm& term) {
  if (ErrorCode() != 0) return false;
  const std::vector<std::string> args = split_arguments(arguments);
  if (args.size() < 3 || args.size() > 4 || args[0].empty()) return incomplete();
  term = PdlTerm();
  term.seriesText = args[0];
  if (!whole(args[1], term.lags) || !whole(args[2], term.degree)) return incomplete();
  if (args.size() == 4 && (!whole(args[3], term.constraint) || term.constraint < 0 || term.constraint > 3))
    return incomplete();
  if (term.lags < 1 || term.degree < 1) return incomplete();
  return true;
}

bool AddPdlRegressors(workfile& page, const PdlTerm& term, int firstNumber, series_list& list) {
  if (ErrorCode() != 0) return false;
  series_list source(&page);
  ListParseOptions options;
  if (source.AddSpec(vstring(term.seriesText), options) < 0 || ErrorCode() != 0) return false;
  const int rows = page.ObsCount();
  // x_{t-l} for l = 0 .. L at every row, NA when a lag is missing.
  std::vector<double> x(static_cast<size_t>(rows));
  for (int t = 0; t < rows; ++t) x[static_cast<size_t>(t)] = source.ValueAt(0, t);
  const std::vector<std::vector<double>> weights = PdlLagWeights(term);
  for (size_t p = 0; p < weights.size(); ++p) {
    auto z = std::make_unique<series>(page);
    for (int t = 0; t < rows; ++t) {
      double v = 0;
      // The first L rows lack a full set of lags; starting at t = L also keeps the index t - l
      // from going below zero.
      bool complete = t >= term.lags;
      for (int l = 0; complete && l <= term.lags; ++l) {
        const double value = x[static_cast<size_t>(t - l)];
        if (is_na(value)) complete = false;
        else v += weights[p][static_cast<size_t>(l)] * value;
      }
      z->SetValue(t, complete ? v : na_value());
    }
    const vstring name("PDL0" + std::to_string(firstNumber + static_cast<int>(p)));
    z->SetNameOverride(name);
    list.Add(z.release(), 0, name, true, -1, true);
    if (ErrorCode() != 0) return false;
  }
  return true;
}

std::vector<PdlLagCoef> PdlLagDistribution(const PdlTerm& term, const std::vector<double>& coefs,
                                           const SymmMatrix& cov, int first) {
  const std::vector<std::vector<double>> w = PdlLagWeights(term);
  const int n = static_cast<int>(w.size());
  auto combine = [&](const std::vector<double>& a, PdlLagCoef& out) {
    double b = 0, var = 0;
    for (int p = 0; p < n; ++p) {
      b += a[static_cast<size_t>(p)] * coefs[static_cast<size_t>(first + p)];
      for (int q = 0; q < n; ++q) var += a[static_cast<size_t>(p)] * a[static_cast<size_t>(q)] * cov(first + p, first + q);
    }
    out.coef = b;
    out.stdError = is_na(var) ? na_value() : std::sqrt(var > 0 ? var : 0);
  };
  std::vector<PdlLagCoef> rows;
  // The sum gets its own weight vector, so its standard error includes the covariances between
  // lags. With 2 lags, degree 1 and no constraint the weight rows are {1, 1, 1} and {-1, 0, 1}:
  // lag 0 is b0 - b1 and the sum is 3 b0.
  std::vector<double> total(static_cast<size_t>(n), 0.0);
  for (int l = 0; l <= term.lags; ++l) {
    std::vector<double> a(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
      a[static_cast<size_t>(p)] = w[static_cast<size_t>(p)][static_cast<size_t>(l)];
      total[static_cast<size_t>(p)] += a[static_cast<size_t>(p)];
    }
    PdlLagCoef row;
    row.lag = l;
    combine(a, row);
    rows.push_back(row);
  }
  PdlLagCoef sum;
  sum.lag = -1;
  combine(total, sum);
  rows.push_back(sum);
  return rows;
}
