/*
 * Brings series, groups and other objects into a page from another page or from a text database
 * file, fitting series values to the target's rows. Series from both origins pass through
 * store_series_by_dates, which converts into a new series first and then replaces the old object.
 * The conversion copies row by row between identical panels, looks up text by date, expands a
 * lower frequency, and contracts or looks up the rest with value_for. The file reader puts its
 * values on a temporary page to take that same path. Errors are kept in the global error state, so
 * the order of the ErrorCode() tests matters.
 */
#include "data/workfile/page_fetch.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"
#include "core/base/name_rules.h"
#include "core/base/number_text.h"
#include "core/objects/vstring_tb.h"
#include "data/workfile/match_merge/contraction.h"
#include "data/workfile/match_merge/conversion_codes.h"
#include "data/workfile/match_merge/match_merge.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/link_match_plan.h"
#include "data/workfile/series/link_spec.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/series/temporal_disaggregation.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_structure.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_blanks_and_line_ends;

namespace {

constexpr int kNoUpConversion = 23;        // bits 8-12 of "No up conversions"
constexpr int kLastPlainUpMethod = 10;     // the up methods 1 to 10 need no indicator

// The source observations a target observation covers: those whose periods start inside it,
// or else the one whose period holds its start.
double value_for(const workfile& target, int i, const workfile& source, const series& s, int conversion) {
  const WFStructure& from = *source.Structure();
  const WFStructure& to = *target.Structure();
  const int n = source.ObsCount();
  // With an undated page on either side there are no dates to compare, so rows are matched by
  // position.
  if (to.IsUndatedFrequency() || from.IsUndatedFrequency()) return i < n ? s.Value(i) : dNA;
  const DatePair start = to.ObsDate(i, false), end = to.ObsDate(i, true);
  // With a monthly source starting in January, a first-quarter target row gives a = 0 and b = 2,
  // and three months are contracted. With a quarterly source and a February target row, a = 1
  // exceeds b = 0: no source period starts inside February, and the quarter holding its start
  // supplies the value.
  const int a = from.ObsOfDate(start, true);
  const int b = from.ObsOfDate(end, false);
  if (a > b) {
    const int holder = from.ObsOfDate(start, false);
    return holder >= 0 && holder < n ? s.Value(holder) : dNA;
  }
  // A higher-frequency source contracts its observations by the series' own conversion method.
  const int first = std::max(a, 0), last = std::min(b, n - 1);
  // The range was clipped to the source, so a quarter of which the source has two months is
  // contracted from those two; with no overlap the result is NA.
  if (first > last) return dNA;
  ContractSpec spec;
  // The low four bits carry the contraction method and bit 0x80 the treatment of NA. An error from
  // the lookup is dropped, and a default method becomes the mean, so this step does not stop a
  // fetch.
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
  // The method and its NA bit are replaced together, and only when a method is given; 0x80 alone
  // changes nothing. For example, own 0x0302 with given 0x0081 becomes 0x0381: the low-to-high
  // part is taken over separately below.
  if (given & 0x0F) code = (code & ~0x8F) | (given & 0x8F);
  if (given & kConvLowToHighMask) code = (code & ~kConvLowToHighMask) | (given & kConvLowToHighMask);
  return code;
}

// Whether target rows first..last are exactly the target periods inside source observation k's
// period: the first starts with it, and they are consecutive up to the one holding its end.
bool holds_whole_period(const workfile& target, const workfile& from, int k, int first, int last) {
  const WFStructure& to = *target.Structure();
  const WFStructure& src = *from.Structure();
  // Rounding up gives k only if the first row starts together with the source period. Monthly rows
  // that begin in February round up to the next quarter and fail here.
  if (src.ObsOfDate(to.ObsDate(first, false), true) != k) return false;
  const int periodFirst = freq_period_of(to.Frequency(), src.ObsDate(k, false), true, nullptr);
  const int periodLast = freq_period_of(to.Frequency(), src.ObsDate(k, true), false, nullptr);
  // Comparing the row count with the period numbers finds gaps: rows for January and March alone
  // span 1 row but 2 periods, so the quarter is not whole.
  return to.ObsPeriod(first) == periodFirst && to.ObsPeriod(last) == periodLast &&
         last - first == periodLast - periodFirst;
}

bool indicators_known(const std::vector<const series*>& indicators, int first, int last) {
  for (const series* s : indicators)
    for (int r = first; r <= last; ++r)
      if (!std::isfinite(s->Value(r))) return false;
  return true;
}

// The indicator methods (Denton, Chow-Lin, Litterman) over target rows firstRow..lastRow: each
// run of consecutive source observations whose periods these rows hold whole and whose values
// (and the indicators' over their rows) are known is distributed over its periods; the other
// rows, and a run whose fit fails, stay NA.
void disaggregate_blocks(const workfile& target, const workfile& from, const series& source,
                         const DisaggregationRequest& request, const std::vector<const series*>& indicators,
                         const std::vector<int>& keys, int firstRow, int lastRow, double* values) {
  std::vector<double> low, out;
  std::vector<int> lengths;
  int runStart = firstRow, previous = -2;
  // Distributes the run collected so far, rows runStart to end - 1, and starts an empty one at
  // end. The indicator columns cover exactly those rows, which keeps them in step with lengths.
  auto flush = [&](int end) {
    if (!low.empty()) {
      std::vector<std::vector<double>> columns;
      for (const series* s : indicators) {
        std::vector<double>& column = columns.emplace_back();
        for (int r = runStart; r < end; ++r) column.push_back(s->Value(r));
      }
      if (disaggregate_by_indicators(low, lengths, columns, request, out))
        std::copy(out.begin(), out.end(), values + runStart);
    }
    low.clear();
    lengths.clear();
    runStart = end;
  };
  for (int r = firstRow; r <= lastRow;) {
    const int k = keys[static_cast<size_t>(r)];
    int last = r;
    while (last < lastRow && keys[static_cast<size_t>(last + 1)] == k) ++last;
    // Take keys 0,0,0,1,1,1,2,2,2 with source value 1 unknown. Rows 0 to 2 form a run, which is
    // flushed at row 3; rows 3 to 5 stay NA; a new run starts at row 6 and is flushed after the
    // loop.
    const bool usable = k >= 0 && k < from.ObsCount() && std::isfinite(source.Value(k)) &&
                        indicators_known(indicators, r, last) && holds_whole_period(target, from, k, r, last);
    // The old run has to be flushed before this observation is added, otherwise the fit would join
    // values that are not consecutive.
    if (!usable || k != previous + 1) flush(r);
    if (usable) {
      low.push_back(source.Value(k));
      lengths.push_back(last - r + 1);
      previous = k;
    } else {
      // With -2, previous + 1 is -1, which no usable key equals, so the next usable observation
      // starts a new run.
      previous = -2;
      runStart = last + 1;
    }
    r = last + 1;
  }
  // The last run has no later row to end it, so it is distributed here.
  flush(lastRow + 1);
}

// The disaggregation request of an indicator method with the marker and rho of the indicator
// spec; false with the error set when they do not fit the method.
bool indicator_request(int up, const IndicatorSpec& indicator, DisaggregationRequest& request) {
  disaggregation_request_of_method(up, request);
  // Checked before the method is looked at, so a rho outside 0 to 1 is an error for Denton too,
  // although that method does not read it. The negated test also refuses a NaN, and NA means that
  // no rho was given.
  if (!IsNA(indicator.rho) && !(indicator.rho >= 0.0 && indicator.rho <= 1.0)) {
    SetError(kErrRhoOutOfRange);
    return false;
  }
  if (request.method == DisaggMethod::Denton) {
    if (indicator.indicators.size() > 1) {
      SetError(kErrDentonOneIndicator);
      return false;
    }
    // Only the plus marker changes the request; with "*" or no marker, proportional keeps the
    // setting that came with the method.
    if (indicator.marker == '+') request.proportional = false;
    return true;
  }
  if (!IsNA(indicator.rho)) {
    // A given rho is used as it stands in place of an estimate.
    request.estimateRho = false;
    request.rho = indicator.rho;
  }
  return true;
}

// A source of a lower frequency expanded over the target's periods by the low-to-high method
// (constant by default), through the match plan and kernel that links by date use, or by
// disaggregation for the indicator methods; each cross-section of a panel target on its own.
// False when the frequencies make it a high-to-low conversion.
bool expand_lower_frequency(const workfile& target, const workfile& from, const series& source, int conversion,
                            const IndicatorSpec& indicator, series& out) {
  // False sends the caller to value_for row by row. True means that the values were settled here,
  // possibly as NA or with an error pending.
  if (!target.IsDated() || !from.IsDated() || link_is_high_to_low(from, target)) return false;
  int up = (conversion & kConvLowToHighMask) >> 8;
  if (up == 0) up = 1;
  const int n = target.ObsCount();
  double* values = out.MutableValues();
  // Starting from NA gives rows without a source period, and disaggregation runs that fail, their
  // final value without further steps.
  std::fill(values, values + n, dNA);
  if (up == kNoUpConversion) return true;
  DisaggregationRequest request;
  const bool distribute = up > kLastPlainUpMethod;
  // Returns true although the request failed, so that the caller does not fall back to value_for;
  // it finds the failure in the error state.
  if (distribute && !indicator_request(up, indicator, request)) return true;
  ContractSpec contract;
  contract.method = kContractMean;
  std::vector<double> part(static_cast<size_t>(n));
  for (const auto& [first, last] : cross_section_rows(target)) {
    std::vector<int> sourceKeys, destinationKeys;
    // Keys are made for one section's rows at a time, because the same dates occur again in the
    // next section.
    link_date_keys(from, target, sourceKeys, destinationKeys, first, last);
    if (distribute) {
      disaggregate_blocks(target, from, source, request, indicator.indicators, destinationKeys, first, last, values);
      continue;
    }
    // Each section expands into a scratch column, leaving the sections already done alone.
    const LinkMatchPlan plan(sourceKeys, destinationKeys);
    std::fill(part.begin(), part.end(), dNA);
    // The method was shifted down by 8 bits for the comparisons above and is shifted back to its
    // place in the conversion code here.
    MergeNumericToNumeric(part.data(), n, source.Values(), plan.Plan(), conversion_to_expansion(up << 8), contract);
    for (int r = first; r <= last; ++r)
      values[r] = plan.Matched()[static_cast<size_t>(r)] ? part[static_cast<size_t>(r)] : dNA;
  }
  return true;
}

// Whether two pages have the same rows: as many observations, each of the same date and section.
bool same_rows(const workfile& a, const workfile& b) {
  if (a.ObsCount() != b.ObsCount()) return false;
  const WFStructure& x = *a.Structure();
  const WFStructure& y = *b.Structure();
  for (int i = 0; i < a.ObsCount(); ++i) {
    // Comparing start dates and section numbers is enough for a panel, where a date alone would
    // not identify a row.
    const DatePair p = x.ObsDate(i, false), q = y.ObsDate(i, false);
    if (p.day != q.day || p.ms != q.ms || x.SectionOf(i) != y.SectionOf(i)) return false;
  }
  return true;
}

// The source observation whose period holds the start of target row i (by position when either
// page is undated); -1 when none does.
int source_row_of(const workfile& target, int i, const workfile& from) {
  const WFStructure& to = *target.Structure();
  const WFStructure& src = *from.Structure();
  if (to.IsUndatedFrequency() || src.IsUndatedFrequency()) return i < from.ObsCount() ? i : -1;
  const DatePair start = to.ObsDate(i, false);
  const int k = src.ObsOfDate(start, false);
  if (k < 0 || k >= from.ObsCount()) return -1;
  auto before = [](const DatePair& a, const DatePair& b) { return a.day != b.day ? a.day < b.day : a.ms < b.ms; };
  // The observation found for a date may not contain it, as when the date falls in a gap between
  // observations, so both ends of its period are checked.
  if (before(start, src.ObsDate(k, false)) || before(src.ObsDate(k, true), start)) return -1;
  return k;
}

// Makes the name free, which includes deleting an existing object of the same type; call it only
// when the replacement is ready. An object of another type is kept and reported as an error.
bool replaceable(workfile& target, const vstring& name, int typeCode) {
  nobject* existing = target.FindObject(name, 0, false);
  if (!existing) return true;
  if (existing->TypeCode() != typeCode) {
    SetErrorText(kErrOtherType, name, vstring());
    return false;
  }
  return target.DeleteObject(name, 0, true) == 1;
}

}  // namespace

bool fetch_conversion_of(const CommandOptions& options, int& code) {
  code = 0;
  const std::string method = options.Value("c");
  // Without the option the code stays 0 and the call succeeds; conversion_for then keeps the
  // series' own methods.
  if (method.empty()) return !ErrorCode();
  code = parse_freq_method(vstring(method), 0);
  if (ErrorCode()) return false;
  if (code == 0) {
    SetErrorText(kErrFreqConvOption, vstring(), vstring(method));
    return false;
  }
  return true;
}

bool resolve_indicator_series(workfile& target, const vstring& text, IndicatorSpec& out) {
  out.indicators.clear();
  out.marker = 0;
  // A leading "+" or "*" is taken off as the marker and the rest is split at blanks and tabs: "+ X
  // Y" gives the marker "+" and the series X and Y. The pointers stored belong to the target page
  // and must not outlive its series. The rho in out is left as it was.
  std::string names = trim_blanks_and_line_ends(text.str());
  if (!names.empty() && (names[0] == '+' || names[0] == '*')) {
    out.marker = names[0];
    names = trim_blanks_and_line_ends(names.substr(1));
  }
  size_t at = 0;
  while (at < names.size()) {
    const size_t stop = std::min(names.find_first_of(" \t", at), names.size());
    const vstring name(names.substr(at, stop - at));
    at = names.find_first_not_of(" \t", stop);
    if (at == std::string::npos) at = names.size();
    const auto* s = dynamic_cast<const series*>(target.FindObject(name, 0, false));
    if (!s || !s->IsNumeric()) {
      SetErrorText(kErrBadIndicatorSeries, name, vstring());
      return false;
    }
    out.indicators.push_back(s);
  }
  if (out.indicators.empty()) {
    SetError(kErrBadIndicatorSeries);
    return false;
  }
  return true;
}

bool convert_series_by_dates(const workfile& target, const series& source, int conversion,
                             const IndicatorSpec& indicator, series& out) {
  if (ErrorCode()) return false;
  const workfile* from = source.Page();
  if (!from) {
    SetError(kErrInternal);
    return false;
  }
  const int n = target.ObsCount();
  if (from->Structure()->IsPanel()) {
    // Dates repeat across the sections of a panel source, so a date would match several rows;
    // identical rows are the one case that can be copied without matching.
    if (!same_rows(target, *from)) {
      SetErrorText(kErrNamedMessage,
                   vstring(source.GetName().str() + " is in a panel page, whose dates repeat: it cannot be matched by date"),
                   vstring());
      return false;
    }
    for (int i = 0; i < n; ++i) {
      // The type of out decides how source is read, so an alpha out needs an alpha source.
      if (auto* texts = dynamic_cast<seriesAlpha*>(&out))
        texts->SetText(i, static_cast<const seriesAlpha&>(source).GetText(i));
      else
        out.SetValue(i, source.Value(i));
    }
    return true;
  }
  if (source.IsAlpha()) {
    auto* texts = dynamic_cast<seriesAlpha*>(&out);
    if (!texts) {
      SetError(kErrInternal);
      return false;
    }
    const auto& alpha = static_cast<const seriesAlpha&>(source);
    for (int i = 0; i < n; ++i) {
      const int k = source_row_of(target, i, *from);
      // Text cannot be averaged or interpolated, so a row takes the text of the source period
      // holding its start; without one it keeps the text it was created with.
      if (k >= 0) texts->SetText(i, alpha.GetText(k));
    }
    return true;
  }
  // The series' own methods and the given ones are merged once, so expansion and contraction
  // follow the same code, which is also stored in the result below.
  const int code = conversion_for(source, conversion);
  if (!expand_lower_frequency(target, *from, source, code, indicator, out))
    for (int i = 0; i < n; ++i) out.SetValue(i, value_for(target, i, *from, source, code));
  if (ErrorCode()) return false;
  out.SetConversionMethods(static_cast<uint16_t>(code));
  return true;
}

bool store_series_by_dates(workfile& target, const series& source, const vstring& name, int conversion) {
  if (ErrorCode()) return false;
  std::unique_ptr<series> made;
  if (source.IsAlpha())
    made = std::make_unique<seriesAlpha>(target, std::max(static_cast<const seriesAlpha&>(source).Width(), 1));
  else
    made = std::make_unique<series>(target);
  // The object that held the name goes only once the conversion succeeded.
  if (!convert_series_by_dates(target, source, conversion, IndicatorSpec(), *made)) return false;
  // The old object must have the type of the source: a numeric series does not replace an alpha
  // series of that name.
  if (!replaceable(target, name, source.TypeCode())) return false;
  made->SetName(name, false);
  copy_series_attributes(*made, source);
  target.AddObject(std::move(made));
  return ErrorCode() == 0;
}

void ask_legal_name(workfile& target, vstring& name) {
  // A usable name is left unchanged, which lets the caller see by comparison whether a new one was
  // made.
  if (!is_unusable_name(name.str().c_str())) return;
  CurrentWorkfileScope scope(&target);
  name = vstring_tb(name.str().c_str()).MakeValidName(true, false, kMaxObjectNameLength);
}

namespace {

// A fetched series under a usable name: a name that had to change is kept in its history.
bool store_fetched_series(workfile& target, const series& source, int conversion) {
  vstring name = source.GetName();
  ask_legal_name(target, name);
  if (!store_series_by_dates(target, source, name, conversion)) return false;
  if (name.str() != source.GetName().str())
    if (nobject* made = target.FindObject(name, 0, false))
      made->AddHistory(vstring("Original name: " + source.GetName().str()), false);
  return true;
}

// A group travels with its member series (expression members are recomputed in the target).
bool fetch_group(workfile& target, const workfile& source, var_list& group, const vstring& name, int conversion) {
  for (int i = 0; i < group.Count(); ++i) {
    const ListMember& member = group.Entry(i);
    auto* values = dynamic_cast<const series*>(member.object);
    // Skips members the list owns itself, members that are not series and series of other pages;
    // the group's text still names them when it is parsed in the target.
    if (member.own || !values || values->Page() != &source) continue;
    if (!store_fetched_series(target, *values, conversion)) return false;
  }
  // The member series are stored before this point because the group's text is parsed in the
  // target and has to find them there.
  return replaceable(target, name, group.TypeCode()) && copy_object_into(target, group, name) != nullptr;
}

}  // namespace

bool fetch_from_page(workfile& target, workfile& source, const std::vector<vstring>& names, int conversion) {
  if (ErrorCode()) return false;
  for (const vstring& pattern : names) {
    std::vector<nobject*> found;
    source.SelectObjects(found, pattern, vstring("*"), false);
    // A pattern without a match ends the fetch, while objects stored for earlier patterns remain
    // in the target.
    if (found.empty()) {
      SetErrorText(kErrNotFound, pattern, vstring());
      return false;
    }
    for (nobject* obj : found) {
      if (ErrorCode()) return false;
      if (obj->IsSeries()) {
        // The result is not tested here: a failure leaves an error pending, which stops the loop
        // at the next object or makes the final return false.
        store_fetched_series(target, *static_cast<series*>(obj), conversion);
        continue;
      }
      vstring name = obj->GetName();
      ask_legal_name(target, name);
      if (obj->TypeCode() == kTypeGroupObject) fetch_group(target, source, *static_cast<var_list*>(obj), name, conversion);
      else if (replaceable(target, name, obj->TypeCode())) copy_object_into(target, *obj, name);
    }
  }
  return ErrorCode() == 0;
}

bool fetch_db_file(workfile& target, const vstring& pathText) {
  if (ErrorCode()) return false;
  std::string path = trim_blanks_and_line_ends(pathText.str());
  if (std::filesystem::path(path).extension().empty()) path += ".DB";
  std::ifstream in(path);
  if (!in) {
    SetErrorText(kErrNotFound, vstring(path), vstring());
    return false;
  }
  std::string line, headerName, description;
  std::time_t updated = 0;
  // Header: comments ("Last updated" gives the update time), quoted lines unquoted, "NAME:";
  // then the frequency number.
  long frequency = 0;
  bool haveFrequency = false;
  while (!haveFrequency && std::getline(in, line)) {
    std::string t = trim_blanks_and_line_ends(line);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    if (t.empty()) continue;
    // A "c" counts as a comment mark only when it stands alone or before a blank. "c Last updated:
    // ..." sets the time, and other comments are joined with blanks into the label text.
    if (t[0] == 'c' || t[0] == 'C') {
      if (t.size() == 1 || t[1] == ' ') {
        const std::string comment = trim_blanks_and_line_ends(t.substr(1));
        static const std::string kUpdated = "Last updated";
        if (comment.rfind(kUpdated, 0) == 0) {
          std::string when = trim_blanks_and_line_ends(comment.substr(kUpdated.size()));
          if (!when.empty() && when[0] == ':') when = trim_blanks_and_line_ends(when.substr(1));
          updated = parse_time_words(when.c_str());
        } else {
          description += (description.empty() ? "" : " ") + comment;
        }
        continue;
      }
    }
    if (t.rfind("NAME:", 0) == 0) {
      headerName = trim_blanks_and_line_ends(t.substr(5));
      continue;
    }
    char* end = nullptr;
    frequency = std::strtol(t.c_str(), &end, 10);
    // The first line that is neither a comment nor a name must be a number from end to end; "12x"
    // is refused.
    if (!end || *end) {
      SetError(kErrWrongFrequencyInFile);
      return false;
    }
    haveFrequency = true;
  }
  int code = 0;
  // A negative number selects a dated frequency from this list. A positive one means undated and
  // gives the first observation, counted from 1. Zero and unlisted negative numbers get -1 and are
  // refused below.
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
  startText = trim_blanks_and_line_ends(startText);
  if (frequency < 0) {
    std::getline(in, endText);
    endText = trim_blanks_and_line_ends(endText);
  }
  // The probe knows the frequency but no start date, which is enough to read the two date texts;
  // the real grid can be set up only once the start is known.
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
    // The grid begins at the start date, so first stays 0 and last is the period number of the
    // stop date: twelve periods give last = 11.
    freq_spec_for_code(grid, code, start);
    last = freq_period_of(grid, stop, false, nullptr);
  }
  // The values: one per line, a number or NA.
  std::vector<double> values;
  while (std::getline(in, line)) {
    std::string t = trim_blanks_and_line_ends(line);
    if (t.empty()) continue;
    std::string upper = t;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "NA") {
      values.push_back(dNA);
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // A line that is not wholly a number ends the read; the target has not been touched yet, so it
    // keeps its old series.
    if (!end || *end) {
      SetError(kErrInputRead);
      return false;
    }
    values.push_back(v);
  }
  // An undated file has no stop date, so the number of values sets the end. First observation 5
  // with three values gives first = 4 and last = 6 on a host page of seven rows, the first four
  // left unfilled.
  if (frequency > 0) last = first + static_cast<int>(values.size()) - 1;
  // A host page with the file's own grid carries the series to the target.
  workfile host;
  if (!host.Initialize(grid, last + 1)) return false;
  auto s = std::make_unique<series>(host);
  // Both limits are needed: values past the stop date are ignored, and rows for which the file has
  // no value stay as created.
  for (int i = first; i <= last && i - first < static_cast<int>(values.size()); ++i) s->SetValue(i, values[i - first]);
  std::string name = std::filesystem::path(path).stem().string();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The file name without its extension is preferred; the name in the header is used only when
  // that is not a legal object name.
  if (check_object_name(name.c_str(), false) != 0 && !headerName.empty()) name = headerName;
  if (check_object_name(name.c_str(), true) != 0) return false;
  s->SetName(vstring(name), false);
  if (!description.empty()) s->SetLabelText(vstring(description));
  series* raw = s.get();
  host.AddObject(std::move(s));
  // The host page is destroyed on return, and raw with it, so the values have to be copied into
  // the target here.
  if (!store_series_by_dates(target, *raw, vstring(name))) return false;
  // The stored series is a new object, so the file's update time is set on it and not on the
  // host's series; a time of 0 leaves its own.
  if (updated > 0)
    if (nobject* stored = target.FindObject(vstring(name), 0, false)) stored->SetUpdateTime(updated);
  return true;
}
