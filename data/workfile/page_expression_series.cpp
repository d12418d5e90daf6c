// The expression series of a page: series computed from a text such as LOG(X), made when a list,
// an estimation or a view names an expression where a series is expected.
#include <cctype>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/page.h"

namespace {

constexpr int kAlphaStartWidth = 40;

// Null until set_expression_series_filler installs the function that computes an expression into a
// series.
ExpressionSeriesFiller g_filler = nullptr;

// Upper case outside quotes, outer blanks trimmed, no blanks around "=".
std::string NormalisedText(const std::string& text) {
  // The result serves as the key of the expression series, so spellings that differ in case or in
  // repeated blanks share one entry. Text in quotes is kept as typed: log(x)  = "a b" becomes
  // LOG(X)="a b".
  std::string out;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '=') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += c;
      continue;
    }
    if (!quoted && c == ' ' && (out.empty() || out.back() == '=' || out.back() == ' ')) continue;
    out += quoted ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool Fill(workfile& page, const std::string& text, series& target) {
  // Without the language layer (unit tests of this layer) no expression can be computed.
  if (!g_filler) {
    SetErrorText(kErrNotDefined, vstring(text), vstring());
    return false;
  }
  return g_filler(page, text, target);
}

}  // namespace

void set_expression_series_filler(ExpressionSeriesFiller filler) { g_filler = filler; }

series* workfile::GetExprSeries(const vstring& text, bool create, bool report) {
  // Leaving here on an earlier error means that the ClearError at the end drops just the errors
  // raised by this lookup.
  if (ErrorCode()) return nullptr;
  series* result = nullptr;
  const std::string trimmed = NormalisedText(text.str());
  if (trimmed.empty()) {
    if (create) {
      result = MakeLink(text, report);
    } else if (report) {
      SetErrorText(kErrNotDefined, text, vstring());
    }
  } else if (nobject* found = FindObject(vstring(trimmed), 0, false)) {
    if (found->IsSeries()) {
      result = static_cast<series*>(found);
    } else if (create) {
      result = MakeLink(vstring(trimmed), report);
    } else if (report) {
      SetErrorText(kErrNotASeries, vstring(trimmed), vstring());
    }
  } else if (create && check_object_name(trimmed.c_str(), false) != 0) {
    // Reached when no object has this name. Text that is itself a legal object name is taken as a
    // missing object and reported below; other text is computed as an expression.
    result = MakeLink(vstring(trimmed), report);
  } else if (report) {
    SetErrorText(kErrNotDefined, vstring(trimmed), vstring());
  }
  if (!result && !report) ClearError();
  return result;
}

series* workfile::MakeLink(const vstring& text, bool report) {
  if (ErrorCode()) return nullptr;
  const std::string normalised = NormalisedText(text.str());
  if (normalised.empty()) return nullptr;
  // A legal object name is not an expression, except that the name of a sample object goes on to
  // be computed.
  if (check_object_name(normalised.c_str(), false) == 0) {
    nobject* named = FindObject(vstring(normalised), 0, false);
    if (!named || named->TypeCode() != kTypeSampleObject) return nullptr;
  }
  for (const auto& existing : autoSeries_) {
    if (existing->GetName().str() != normalised) continue;
    // A known expression is computed again at each request, in the same series object, so pointers
    // handed out earlier see the new values.
    existing->Rebase(observations_);
    if (Fill(*this, normalised, *existing)) {
      make_unnamed_formula(*existing, *this, normalised);
      return existing.get();
    }
    if (!report) ClearError();
    return nullptr;
  }
  auto made = std::make_unique<series>(*this, kSeriesExpression);
  made->SetUserVisible(false);
  std::unique_ptr<series> result;
  if (Fill(*this, normalised, *made)) {
    result = std::move(made);
  } else if (ErrorCode() == kErrStringToNumeric) {
    // The type is found by trying: a numeric series first, then an alpha series when the failure
    // was text in a numeric target. The error must go before the second attempt, or it would still
    // be pending during it.
    ClearError();
    auto alpha = std::make_unique<seriesAlpha>(*this, kAlphaStartWidth);
    alpha->SetUserVisible(false);
    if (Fill(*this, normalised, *alpha)) result = std::move(alpha);
  }
  if (!result) {
    if (!report) ClearError();
    return nullptr;
  }
  // Named and stored only after a successful fill, so a failed expression is not found by later
  // requests.
  result->SetNameOverride(vstring(normalised));
  make_unnamed_formula(*result, *this, normalised);
  autoSeries_.push_back(std::move(result));
  return autoSeries_.back().get();
}

bool workfile::RefillExprSeries(series& target) {
  const std::string text = target.GetName().str();
  // The text of an expression series sits in its name override and its own object name is null; a
  // series with an object name of its own is refused.
  if (text.empty() || !target.nobject::GetName().isNull()) return false;
  return Fill(*this, text, target);
}
