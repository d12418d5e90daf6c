#include "data/workfile/page_fetch.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_settings.h"
#include "core/base/error_state.h"
#include "core/base/name_rules.h"
#include "data/merge/contraction.h"
#include "data/merge/conversion_codes.h"
#include "data/merge/match_merge.h"
#include "data/sample/calendar_base.h"
#include "data/series/link_match_plan.h"
#include "data/series/link_spec.h"
#include "data/series/alpha_series.h"
#include "data/series/series.h"
#include "data/series/temporal_disaggregation.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_structure.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kNoUpConversion = 23;        // bits 8-12 of "No up conversions"
constexpr int kLastPlainUpMethod = 10;     // the up methods 1 to 10 need no indicator

// The source observations a target observation covers: those whose periods start inside it,
// or else the one whose period holds its start.
double value_for(const workfile& target, int i, const workfile& source, const series& s, int conversion) {
  const WFStructure& from = *source.Structure();
  const WFStructure& to = *target.Structure();
  const int n = source.ObsCount();
  if (to.IsUndatedFrequency() || from.IsUndatedFrequency()) return i < n ? s.Value(i) : dNA;
  const DatePair start = to.ObsDate(i, false), end = to.ObsDate(i, true);
  const int a = from.ObsOfDate(start, true);
  const int b = from.ObsOfDate(end, false);
  if (a > b) {
    const int holder = from.ObsOfDate(start, false);
    return holder >= 0 && holder < n ? s.Value(holder) : dNA;
  }
  // A higher-frequency source contracts its observations by the series' own conversion method.
  const int first = std::max(a, 0), last = std::min(b, n - 1);
  if (first > last) return dNA;
  ContractSpec spec;
  spec.method = link_contraction_of_conversion(conversion & 0x0F);
  if (ErrorCode()) ClearError();
  spec.naHandling = (conversion & 0x80) ? kContractNAPropagate : kContractNASkip;
  if (spec.method == kContractDefault) spec.method = kContractMean;
  const int count = last - first + 1;
  std::vector<int> scratch(static_cast<size_t>(count));
  return ContractNumeric(count, s.Values(), nullptr, spec, first, scratch.data(), false);
}

// The conversion a fetch uses: the given parts, else the series' own.
int conversion_for(const series& s, int given) {
  int code = s.ConversionMethods();
  if (given & 0x0F) code = (code & ~0x8F) | (given & 0x8F);
  if (given & kConvLowToHighMask) code = (code & ~kConvLowToHighMask) | (given & kConvLowToHighMask);
  return code;
}

// Whether target observations first..last hold the whole period of source observation k.
bool holds_whole_period(const workfile& target, const workfile& from, int k, int first, int last) {
  const WFStructure& to = *target.Structure();
  const WFStructure& src = *from.Structure();
  return src.ObsOfDate(to.ObsDate(first, false), true) == k && to.ObsOfDate(src.ObsDate(k, true), false) == last;
}

// The indicator methods (Denton, Chow-Lin, Litterman) with a constant in place of an indicator:
// each run of consecutive source observations whose periods the page holds whole and whose
// values are known is distributed over its periods; the other periods stay NA.
void disaggregate_blocks(const workfile& target, const workfile& from, const series& source, int up,
                         const std::vector<int>& keys, double* values) {
  DisaggregationRequest request;
  if (!disaggregation_request_of_method(up, request)) return;
  const int n = target.ObsCount();
  std::vector<double> low, out;
  std::vector<int> lengths;
  int runStart = 0, previous = -2;
  auto flush = [&](int end) {
    if (!low.empty() && disaggregate(low, lengths, {}, request, out))
      std::copy(out.begin(), out.end(), values + runStart);
    low.clear();
    lengths.clear();
    runStart = end;
  };
  for (int r = 0; r < n;) {
    const int k = keys[static_cast<size_t>(r)];
    int last = r;
    while (last + 1 < n && keys[static_cast<size_t>(last + 1)] == k) ++last;
    const bool usable = k >= 0 && k < from.ObsCount() && std::isfinite(source.Value(k)) &&
                        holds_whole_period(target, from, k, r, last);
    if (!usable || k != previous + 1) flush(r);
    if (usable) {
      low.push_back(source.Value(k));
      lengths.push_back(last - r + 1);
      previous = k;
    } else {
      previous = -2;
      runStart = last + 1;
    }
    r = last + 1;
  }
  flush(n);
}

// A source of a lower frequency expanded over the target's periods by the low-to-high method
// (constant by default), through the match plan and kernel that links by date use, or by
// disaggregation for the indicator methods. False when the frequencies make it a high-to-low
// conversion.
bool expand_lower_frequency(const workfile& target, const workfile& from, const series& source, int conversion,
                            series& out) {
  std::vector<int> sourceKeys, destinationKeys;
  if (!target.IsDated() || !from.IsDated() || link_date_keys(from, target, sourceKeys, destinationKeys)) return false;
  int up = (conversion & kConvLowToHighMask) >> 8;
  if (up == 0) up = 1;
  const int n = target.ObsCount();
  double* values = out.MutableValues();
  std::fill(values, values + n, dNA);
  if (up == kNoUpConversion) return true;
  if (up > kLastPlainUpMethod) {
    disaggregate_blocks(target, from, source, up, destinationKeys, values);
    return true;
  }
  const LinkMatchPlan plan(sourceKeys, destinationKeys);
  ContractSpec contract;
  contract.method = kContractMean;
  MergeNumericToNumeric(values, n, source.Values(), plan.Plan(), conversion_to_expansion(up << 8), contract);
  for (int r = 0; r < n; ++r)
    if (!plan.Matched()[static_cast<size_t>(r)]) values[r] = dNA;
  return true;
}

bool replaceable(workfile& target, const vstring& name, int typeCode) {
  nobject* existing = target.FindObject(name, 0, false);
  if (!existing) return true;
  if (existing->TypeCode() != typeCode) {
    SetErrorText(kErrDifferentType, name, vstring());
    return false;
  }
  return target.DeleteObject(name, 0, true) == 1;
}

std::string trimmed(const std::string& t) {
  const size_t a = t.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

bool store_series_by_dates(workfile& target, const series& source, const vstring& name, int conversion) {
  if (ErrorCode()) return false;
  workfile* from = source.Page();
  if (!from) {
    SetError(kErrInternal);
    return false;
  }
  if (!replaceable(target, name, source.TypeCode())) return false;
  const int n = target.ObsCount();
  std::unique_ptr<series> made;
  const bool sameGrid = from->FrequencyCode() == target.FrequencyCode() && !from->Structure()->UseIrregular() &&
                        !target.Structure()->UseIrregular();
  if (source.IsAlpha()) {
    const auto& alpha = static_cast<const seriesAlpha&>(source);
    auto copy = std::make_unique<seriesAlpha>(target, std::max(alpha.Width(), 1));
    for (int i = 0; i < n; ++i) {
      const int k = sameGrid ? from->Structure()->ObsOfDate(target.Structure()->ObsDate(i, false), true) : i;
      if (k >= 0 && k < from->ObsCount()) copy->SetText(i, alpha.GetText(k));
    }
    made = std::move(copy);
  } else {
    made = std::make_unique<series>(target);
    const int code = conversion_for(source, conversion);
    if (!expand_lower_frequency(target, *from, source, code, *made))
      for (int i = 0; i < n; ++i) made->SetValue(i, value_for(target, i, *from, source, code));
    if (ErrorCode()) return false;
  }
  made->SetName(name, false);
  copy_series_attributes(*made, source);
  target.AddObject(std::move(made));
  return ErrorCode() == 0;
}

bool fetch_from_page(workfile& target, workfile& source, const std::vector<vstring>& names, int conversion) {
  if (ErrorCode()) return false;
  for (const vstring& pattern : names) {
    std::vector<nobject*> found;
    source.SelectObjects(found, pattern, vstring("*"), false);
    if (found.empty()) {
      SetErrorText(kErrObjectNotFound, pattern, vstring());
      return false;
    }
    for (nobject* obj : found) {
      if (ErrorCode()) return false;
      const vstring name = obj->GetName();
      if (obj->IsSeries()) {
        store_series_by_dates(target, *static_cast<series*>(obj), name, conversion);
      } else if (replaceable(target, name, obj->TypeCode())) {
        copy_object_into(target, *obj, name);
      }
    }
  }
  return ErrorCode() == 0;
}

bool fetch_db_file(workfile& target, const vstring& pathText) {
  if (ErrorCode()) return false;
  std::string path = trimmed(pathText.str());
  if (std::filesystem::path(path).extension().empty()) path += ".DB";
  std::ifstream in(path);
  if (!in) {
    SetErrorText(kErrObjectNotFound, vstring(path), vstring());
    return false;
  }
  std::string line, headerName, description;
  // Header: comments, quoted lines unquoted, "NAME:"; then the frequency number.
  long frequency = 0;
  bool haveFrequency = false;
  while (!haveFrequency && std::getline(in, line)) {
    std::string t = trimmed(line);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    if (t.empty()) continue;
    if (t[0] == 'c' || t[0] == 'C') {
      if (t.size() == 1 || t[1] == ' ') {
        description += (description.empty() ? "" : " ") + trimmed(t.substr(1));
        continue;
      }
    }
    if (t.rfind("NAME:", 0) == 0) {
      headerName = trimmed(t.substr(5));
      continue;
    }
    char* end = nullptr;
    frequency = std::strtol(t.c_str(), &end, 10);
    if (!end || *end) {
      SetError(kErrWrongFrequencyInFile);
      return false;
    }
    haveFrequency = true;
  }
  int code = 0;
  switch (frequency) {
    case -1: code = 10; break;
    case -4: code = 12; break;
    case -12: code = 13; break;
    case -52: code = 17; break;
    case -5: code = 18; break;
    case -7: code = 19; break;
    default: code = frequency > 0 ? kFreqUndatedCode : -1;
  }
  if (!haveFrequency || code < 0) {
    SetError(kErrWrongFrequencyInFile);
    return false;
  }
  std::string startText, endText;
  std::getline(in, startText);
  startText = trimmed(startText);
  if (frequency < 0) {
    std::getline(in, endText);
    endText = trimmed(endText);
  }
  FreqSpec probe;
  freq_spec_for_code(probe, code, DatePair());
  const DateSettings& ds = CurrentDateSettings();
  int first = 0, last = 0;
  FreqSpec grid;
  if (frequency > 0) {
    freq_spec_for_code(grid, kFreqUndatedCode, DatePair());
    first = static_cast<int>(frequency) - 1;
    last = first;
  } else {
    const DatePair start = parse_date_text(probe, vstring(startText), true, ds.dateOrder);
    const DatePair stop = parse_date_text(probe, vstring(endText), false, ds.dateOrder);
    if (ErrorCode()) return false;
    freq_spec_for_code(grid, code, start);
    last = freq_period_of(grid, stop, false, nullptr);
  }
  // The values: one per line, a number or NA.
  std::vector<double> values;
  while (std::getline(in, line)) {
    std::string t = trimmed(line);
    if (t.empty()) continue;
    std::string upper = t;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "NA") {
      values.push_back(dNA);
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (!end || *end) {
      SetError(kErrReadingFile);
      return false;
    }
    values.push_back(v);
  }
  if (frequency > 0) last = first + static_cast<int>(values.size()) - 1;
  // A host page with the file's own grid carries the series to the target.
  workfile host;
  if (!host.Initialize(grid, last + 1)) return false;
  auto s = std::make_unique<series>(host);
  for (int i = first; i <= last && i - first < static_cast<int>(values.size()); ++i) s->SetValue(i, values[i - first]);
  std::string name = std::filesystem::path(path).stem().string();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (check_object_name(name.c_str(), false) != 0 && !headerName.empty()) name = headerName;
  if (check_object_name(name.c_str(), true) != 0) return false;
  s->SetName(vstring(name), false);
  if (!description.empty()) s->SetLabelText(vstring(description));
  series* raw = s.get();
  host.AddObject(std::move(s));
  return store_series_by_dates(target, *raw, vstring(name));
}
