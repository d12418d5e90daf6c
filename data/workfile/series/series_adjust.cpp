/*
 * Changes the values of a series over a sample in one pass of parsing, reading, computing and
 * storing. series_adjust splits the text at "@", parse_adjustment_spec reads the operator and
 * values, and apply_adjustment works on plain vectors gathered from the included observations.
 * Results are stored in ascending observation order, after which carry_forward may move the later
 * levels. Every refusal comes before the first store, so a rejected command leaves the values as
 * they were.
 */
#include "data/workfile/series/series_adjust.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_values.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

// The whole word has to be a number: "5x" fails on the leftover text. strtod also accepts "inf"
// and "nan", which the finite test turns away, so NA can be entered only by its own word, in
// either case.
bool read_value(const std::string& word, double& v) {
  std::string upper = word;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper == "NA") {
    v = dNA;
    return true;
  }
  char* end = nullptr;
  v = std::strtod(word.c_str(), &end);
  return end && end != word.c_str() && *end == '\0' && std::isfinite(v);
}

double adjusted(char op, double x, double v) {
  // Assignment comes before the NA test so that a missing value can be replaced and a present one
  // set to NA. The other operators give NA when either side is missing.
  if (op == '=') return v;
  if (IsNA(x) || IsNA(v)) return dNA;
  double r = dNA;
  switch (op) {
    case '+': r = x + v; break;
    case '-': r = x - v; break;
    case '*': r = x * v; break;
    case '/': r = v == 0 ? dNA : x / v; break;
    case '^': r = std::pow(x, v); break;
    default: break;
  }
  // Overflow and undefined powers end as NA: -8 ^ 0.5 has no real result.
  return std::isfinite(r) ? r : dNA;
}

// The "_" forms: the change at observation last carries on to the later observations.
void carry_forward(series& s, const AdjustmentSpec& spec, int last, double before, double after) {
  // Assignment carries on as a difference: a level set from 10 to 12 adds 2 to later ones. With
  // "*", 10 becoming 15 gives the ratio 1.5, so a later 20 becomes 30.
  const bool additive = spec.op == '=' || spec.op == '+' || spec.op == '-';
  if (IsNA(before) || IsNA(after) || (!additive && before == 0)) return;
  const double change = additive ? after - before : after / before;
  workfile* page = s.Page();
  // HasObs is asked for the whole distance from last, and the loop ends at the first step the page
  // refuses, which keeps the change from reaching another cross-section.
  for (int i = last + 1; i < s.Length() && (!page || page->HasObs(last, i - last)); ++i) {
    const double x = s.Value(i);
    if (IsNA(x)) continue;
    const double moved = additive ? x + change : x * change;
    s.SetValue(i, std::isfinite(moved) ? moved : dNA);
  }
}

}  // namespace

bool parse_adjustment_spec(const vstring& text, AdjustmentSpec& spec) {
  std::string t = trim_spaces_and_tabs(text.str());
  // Clears values left from an earlier use, so the caller's spec is overwritten even when parsing
  // fails.
  spec = AdjustmentSpec{};
  if (t.empty() || std::string("=+-*/^").find(t[0]) == std::string::npos) return false;
  spec.op = t[0];
  t = t.substr(1);
  // The order of the marks is fixed: "+_%5" is read, but in "+%_5" the underscore stays in the
  // value word, which then fails as a number.
  if (!t.empty() && t[0] == '_') {
    spec.carry = true;
    t = t.substr(1);
  }
  if (!t.empty() && t[0] == '%') {
    spec.transform = 3;
    t = t.substr(1);
  }
  // Commas become blanks, so empty items vanish: "1,,2" gives two values, not three.
  for (char& ch : t)
    if (ch == ',') ch = ' ';
  size_t pos = 0;
  while (pos < t.size()) {
    const size_t start = t.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    const size_t end = t.find_first_of(" \t", start);
    double v = 0;
    if (!read_value(t.substr(start, end == std::string::npos ? std::string::npos : end - start), v)) return false;
    spec.values.push_back(v);
    pos = end == std::string::npos ? t.size() : end;
  }
  return !spec.values.empty();
}

// Positions count sample observations, not page observations. For current values 10, NA, 30, "+5"
// gives 15, NA, 35, while "=1 2" gives 1, 2, 30 because the list ends before the third.
std::vector<double> apply_adjustment(const AdjustmentSpec& spec, const std::vector<double>& current) {
  std::vector<double> out(current);
  const bool single = spec.values.size() == 1;
  for (size_t i = 0; i < out.size(); ++i) {
    if (!single && i >= spec.values.size()) break;
    out[i] = adjusted(spec.op, current[i], single ? spec.values[0] : spec.values[i]);
  }
  return out;
}

bool series_adjust(series& s, const vstring& text, const sample* smpl) {
  if (ErrorCode()) return false;
  if (!s.CanModify() || s.IsAlpha() || !s.OwnsValues()) {
    SetErrorText(kErrMayNotModify, s.GetName(), vstring());
    return false;
  }
  // The first "@" that does not lead the text starts a sample specification.
  const std::string& full = text.str();
  const size_t lead = full.find_first_not_of(" \t");
  const size_t at = lead == std::string::npos ? std::string::npos : full.find('@', lead + 1);
  const std::string specText = trim_spaces_and_tabs(full.substr(0, at));
  std::string sampleText = at == std::string::npos ? std::string() : trim_spaces_and_tabs(full.substr(at + 1));
  AdjustmentSpec spec;
  if (!parse_adjustment_spec(vstring(specText), spec)) {
    SetErrorText(kErrAdjustmentSpec, vstring(), vstring(specText));
    return false;
  }
  workfile* page = s.Page();
  std::unique_ptr<sample> own;
  if (!sampleText.empty()) {
    // A single start observation runs to the end of the page.
    if (sampleText.find_first_of(" \t") == std::string::npos) sampleText += " @last";
    // Kept in own until the function returns, because smpl points to it from here on.
    own = std::make_unique<sample>(page);
    if (!own->Set(vstring(sampleText), 0, false)) return false;
    smpl = own.get();
  }
  if (!smpl) smpl = page ? page->CurrentSample() : nullptr;
  if (!smpl) {
    SetError(kErrIllegalSample);
    return false;
  }
  std::vector<int> obs;
  std::vector<double> current;
  // Bounded by both lengths, as the sample and the series need not cover the same number of
  // observations. obs and current grow together, so index k means the same observation in both and
  // in next.
  for (int i = 0; i < s.Length() && i < smpl->Obs(); ++i) {
    if (!smpl->IsIncluded(i)) continue;
    obs.push_back(i);
    current.push_back(series_transformed_value(s, i, 0, spec.transform));
  }
  // All values were read before any is stored. Storing a percentage change moves later levels, so
  // each result must rest on the series as it stood at the start.
  const std::vector<double> next = apply_adjustment(spec, current);
  for (size_t k = 0; k < obs.size(); ++k) {
    // An unchanged value is not stored: a missing % change over a level would wipe the level.
    const bool same = IsNA(next[k]) ? IsNA(current[k]) : !IsNA(current[k]) && next[k] == current[k];
    if (!same) series_store_transformed(s, next[k], obs[k], 0, spec.transform);
  }
  // Under "%" the later levels follow already: they keep their own percentage changes.
  if (spec.carry && spec.transform == 0 && !obs.empty())
    carry_forward(s, spec, obs.back(), current.back(), s.Value(obs.back()));
  s.MarkModified();
  std::string logged = trim_spaces_and_tabs(full);
  for (char& ch : logged) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The log receives the sample really used: the one from the text, with "@last" already added, or
  // else the specification of the sample chosen above.
  s.LogCommand(vstring("adjust " + logged), sampleText.empty() ? smpl->Spec() : vstring(sampleText));
  return true;
}
