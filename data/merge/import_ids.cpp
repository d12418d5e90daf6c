/*
 * Parses and writes the id and frequency texts of an import, reads dates out of series, and finds
 * the series that identify the rows of a source page. Id texts are split into words and at most
 * one "@date" term, whose arguments name the series holding the date or its parts. detect_date_ids
 * answers from the page structure when there is one; otherwise it tries a single date series, a
 * date built from parts, and a date beside a cross-section id. Each of these three trials ends in
 * date_id_series, which demands readable dates, unique within their group, with a detectable
 * frequency.
 */
#include "data/merge/import_ids.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/date_parse.h"
#include "core/base/date_settings.h"
#include "core/errors/error_state.h"
#include "core/base/freq_detect.h"
#include "data/merge/id_grouping.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "libs/common/calendar/date_repr.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;

namespace {

// Words separated by blanks outside parentheses.
std::vector<std::string> SplitWords(const std::string& text) {
  // "firm @date(yr, mo)" gives two words, because the blank after the comma is at depth 1. A
  // parenthesis left open takes in the rest of the text.
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  for (char c : text) {
    if ((c == ' ' || c == '\t') && depth == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A prefix test in any case, so "@dates" passes here too; parse_import_ids then rejects it for
// lacking "(" after the prefix.
bool StartsDate(const std::string& word) { return word.size() >= 5 && lower_ascii(word.substr(0, 5)) == "@date"; }

bool ReadTextDate(const vstring& text, double& out) {
  const std::string t = trim_spaces_and_tabs(text.str());
  if (t.empty()) return false;
  int day = 0, ms = 0, used = 0;
  // The order of day and month in ambiguous texts follows the current date settings.
  if (!date_parse(&day, &ms, t.c_str(), static_cast<int>(t.size()), &used, false, false, nullptr,
                  DateHintFromOrder(CurrentDateSettings().dateOrder)))
    return false;
  // The whole text must be a date; trailing characters reject it. out is written only on success.
  if (used != static_cast<int>(t.size())) return false;
  // The time becomes a fraction of the day: 21600000 ms, six hours, adds 0.25.
  out = day + ms / 86400000.0;
  return true;
}

// A whole number in lo..hi, or none.
bool WholeIn(double v, double lo, double hi) { return v == std::floor(v) && v >= lo && v <= hi; }

// Runs of equal consecutive values of a series, in page order.
std::vector<int> RunsOfSeries(const series& s) {
  // 2001 2001 2002 gives runs 2 1. The lengths add up to the series length, as the grouping
  // functions expect. A numeric NA never equals its neighbour, so each one forms a run of its own.
  std::vector<int> runs;
  for (int i = 0; i < s.Length(); ++i) {
    const bool same = i > 0 && (s.IsAlpha() ? static_cast<const seriesAlpha&>(s).Get(i).str() ==
                                                  static_cast<const seriesAlpha&>(s).Get(i - 1).str()
                                            : s.Value(i) == s.Value(i - 1));
    if (same)
      ++runs.back();
    else
      runs.push_back(1);
  }
  return runs;
}

// Whether partner's values recur across the runs of first's values like an inner key.
bool RecursWithin(const series& first, const series& partner) {
  const std::vector<int> runs = RunsOfSeries(first);
  // With a single run there is nothing for the partner's values to recur in.
  if (runs.size() < 2) return false;
  std::vector<int> groups, order;
  const int n = partner.Length();
  if (partner.IsAlpha()) {
    const auto& a = static_cast<const seriesAlpha&>(partner);
    // Zero-filled, so shorter texts end at a zero byte. texts points into this buffer, which must
    // outlive the call below.
    std::vector<char> bytes(static_cast<size_t>(n) * static_cast<size_t>(std::max(a.Width(), 1)) + 1, '\0');
    StrnVector texts;
    texts.width = std::max(a.Width(), 1);
    texts.count = n;
    texts.data = bytes.data();
    for (int i = 0; i < n; ++i) {
      const std::string t = a.Get(i).str();
      // Longer texts are cut at the slot width so that they cannot run into the next slot.
      std::copy(t.begin(), t.begin() + std::min<long>(static_cast<long>(t.size()), texts.width), texts.Slot(i));
    }
    // The limit n can never be exceeded by n rows, so only the order within runs and the 0.3
    // recurrence can reject. Quarters 1 2 3 4 under two years of four rows each score 1 and pass.
    // A partner with a single group is refused by the test for more than 1.
    return group_key_candidate(n, IdKeys{nullptr, &texts}, nullptr, runs, 0.3, groups, order, nullptr, n) > 1;
  }
  return group_key_candidate(n, IdKeys{partner.Values(), nullptr}, nullptr, runs, 0.3, groups, order, nullptr, n) > 1;
}

// Takes the dates by value because it sorts them and drops duplicates; the same date may occur in
// several groups. freq is written only on success.
bool DetectFrequency(std::vector<double> dates, ImportFrequency& freq) {
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  if (dates.empty()) return false;
  FreqSpec spec;
  bool regular = false;
  if (!freq_detect(spec, static_cast<int>(dates.size()), dates.data(), nullptr, nullptr, &regular, nullptr, nullptr,
                   nullptr, nullptr, false))
    return false;
  if (spec.GetCode(nullptr) == kFreqCodeNone) return false;
  freq.spec = spec;
  freq.hasStart = true;
  return true;
}

}  // namespace

// An empty text is valid and leaves out empty, so callers must test IsEmpty() and not only the
// result.
bool parse_import_frequency(const vstring& text, ImportFrequency& out) {
  out.Clear();
  const std::string t = trim_spaces_and_tabs(text.str());
  if (t.empty()) return true;
  FreqSpec spec;
  const size_t blank = t.find_first_of(" \t");
  // Text after the first blank, as in "m 2001", counts as a start date.
  const bool withStart = blank != std::string::npos && !trim_spaces_and_tabs(t.substr(blank)).empty();
  int end = 0;
  if (!spec.Parse(t.c_str(), -1, &end, withStart ? t.c_str() : nullptr, 2, true, 0) || spec.unit == FreqNone) {
    out.Clear();
    return false;
  }
  out.spec = spec;
  out.hasStart = withStart;
  return true;
}

vstring import_frequency_text(const ImportFrequency& freq) {
  if (freq.IsEmpty()) return vstring();
  char buffer[128] = {};
  int length = 0;
  if (!freq.spec.ToText(buffer, sizeof buffer, &length, false, false)) return vstring();
  std::string text(buffer, static_cast<size_t>(length));
  if (freq.hasStart) {
    // The start is written as the label of the first observation of a one-row structure built on
    // the frequency.
    WFStructure grid(nullptr, freq.spec, 1);
    text += " " + grid.ObsLabel(0, 0).str();
  }
  return vstring(text);
}

// "firm @date(yr, mo)" gives the name firm, date position 1 and the arguments yr and mo. When the
// result is false, out may be partly filled.
bool parse_import_ids(const vstring& text, ParsedImportIds& out) {
  out = ParsedImportIds{};
  const std::vector<std::string> words = SplitWords(text.str());
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (!StartsDate(w)) {
      out.nameList.emplace_back(w);
      continue;
    }
    // A second date term makes the text invalid.
    if (out.datePosition >= 0) return false;
    if (w.size() > 5) {
      if (w[5] != '(' || w.back() != ')') return false;
      // Drops the six characters "@date(" and the closing one: for "@date(y,m)" this is substr(6,
      // 3), "y,m". The check above ensures at least seven characters, so the length cannot wrap.
      std::string inner = w.substr(6, w.size() - 7);
      size_t pos = 0;
      // pos may equal the size, after a trailing comma or with empty parentheses; the empty
      // argument is then skipped.
      while (pos <= inner.size()) {
        const size_t comma = inner.find(',', pos);
        const std::string arg = trim_spaces_and_tabs(inner.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (!arg.empty()) out.argumentList.emplace_back(arg);
        if (comma == std::string::npos) break;
        pos = comma + 1;
      }
    }
    // Counts all words, which equals the number of names before the date term.
    out.datePosition = static_cast<int>(i);
  }
  std::string names, args;
  for (const vstring& n : out.nameList) names += (names.empty() ? "" : " ") + n.str();
  for (const vstring& a : out.argumentList) args += (args.empty() ? "" : " ") + a.str();
  out.names = vstring(names);
  out.dateArguments = vstring(args);
  out.nameCount = static_cast<int>(out.nameList.size());
  return true;
}

// Only the sign of datePosition matters: the date term goes last, so "@date firm" is rebuilt as
// "firm @date". Arguments separated by blanks come out separated by commas, "yr mo" as
// "@date(yr,mo)".
vstring join_import_ids(const vstring& names, int datePosition, const vstring& dateArguments) {
  std::string text = trim_spaces_and_tabs(names.str());
  if (datePosition >= 0) {
    if (!text.empty()) text += " ";
    text += "@date";
    const std::vector<std::string> args = SplitWords(dateArguments.str());
    if (!args.empty()) {
      text += "(";
      for (size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + args[i];
      text += ")";
    }
  }
  return vstring(text);
}

// True for an empty text or a bare "@date" in any case. "@date(yr)" names its series and is not
// date-only.
bool is_date_only_ids(const vstring& text) {
  const std::string t = lower_ascii(trim_spaces_and_tabs(text.str()));
  return t.empty() || t == "@date";
}

// The classes are bits, so that classify_date_values can collect them in one mask. NaN is tested
// first, before the value is split into day and time.
int classify_date_value(double v) {
  if (std::isnan(v)) return kDateClassNA;
  const tabrix::cal::CalDate d = tabrix::cal::date_split_ms(v);
  if (d.day >= kFirstDay1800 && d.day <= kLastDay2099) return kDateClassDate;
  if (d.day >= -49 && d.day <= -1 && d.ms >= 0 && d.ms < 86400000) return kDateClassUndated;
  return kDateClassOther;
}

// Returns the union of the classes found. The scan ends at the first value that brings in a class
// of stopMask, so the result may then be incomplete; a mask of 0 reads the whole series.
int classify_date_values(const series& s, int stopMask) {
  int classes = 0;
  if (s.IsAlpha()) {
    const auto& a = static_cast<const seriesAlpha&>(s);
    for (int i = 0; i < a.Count(); ++i) {
      double v = dNA;
      if (a.IsEmptyAt(i))
        classes |= kDateClassNA;
      else
        classes |= ReadTextDate(a.Get(i), v) ? classify_date_value(v) : kDateClassOther;
      if (classes & stopMask) break;
    }
    return classes;
  }
  const double* v = s.Values();
  for (int i = 0; i < s.Length(); ++i) {
    classes |= classify_date_value(v[i]);
    if (classes & stopMask) break;
  }
  return classes;
}

// An undated frequency refuses calendar dates, a dated one refuses undated values, and no
// frequency refuses both. NA is never refused, so a series of nothing but NA fits any frequency.
bool series_fits_frequency(const series& s, const FreqSpec& freq) {
  int rejected = kDateClassDate | kDateClassUndated | kDateClassOther;
  if (freq.unit == FreqUndated)
    rejected = kDateClassDate | kDateClassOther;
  else if (freq.unit != FreqNone)
    rejected = kDateClassUndated | kDateClassOther;
  return (classify_date_values(s, 0) & rejected) == 0;
}

// Unreadable and empty texts become NA, but only the unreadable ones lower the share: with four
// texts, one empty and two readable, it is 2/3. Numbers are taken as they are, and a series
// without any value has share 0.
std::vector<double> series_date_values(const series& s, double* readShare) {
  std::vector<double> out(static_cast<size_t>(s.Length()), dNA);
  int texts = 0, read = 0;
  if (s.IsAlpha()) {
    const auto& a = static_cast<const seriesAlpha&>(s);
    for (int i = 0; i < a.Count() && i < s.Length(); ++i) {
      if (a.IsEmptyAt(i)) continue;
      ++texts;
      double v = dNA;
      if (ReadTextDate(a.Get(i), v)) {
        out[static_cast<size_t>(i)] = v;
        ++read;
      }
    }
  } else {
    const double* v = s.Values();
    for (int i = 0; i < s.Length(); ++i) {
      out[static_cast<size_t>(i)] = v[i];
      if (!std::isnan(v[i])) ++texts, ++read;
    }
  }
  if (readShare) *readShare = texts ? static_cast<double>(read) / texts : 0.0;
  return out;
}

bool detect_date_frequency(const std::vector<double>& dates, ImportFrequency& freq) {
  freq.Clear();
  if (dates.empty() || std::any_of(dates.begin(), dates.end(), [](double v) { return std::isnan(v); })) return false;
  // Checking the two ends is enough: each accepted class covers an unbroken range, so everything
  // between two values of the same class belongs to it too.
  const auto [lo, hi] = std::minmax_element(dates.begin(), dates.end());
  const int a = classify_date_value(*lo), b = classify_date_value(*hi);
  if (a != b || (a != kDateClassDate && a != kDateClassUndated)) return false;
  return DetectFrequency(dates, freq);
}

// Accepts s as a date identifier when it has no NA, no date twice in the same group and a
// detectable frequency. Firms A and B that both hold 2001 and 2002 pass when grouped by firm and
// fail without groupBy. first and last are written only on success.
bool date_id_series(ImportFrequency& freq, const series& s, const series* groupBy, double* first, double* last) {
  freq.Clear();
  double share = 0;
  const std::vector<double> dates = series_date_values(s, &share);
  // One unreadable text is enough to refuse the series; empty ones are caught as NA in the loop
  // below.
  if (s.IsAlpha() && share < 1.0) return false;
  const int n = static_cast<int>(dates.size());
  // Ordered within each group of equal groupBy values (one group without it).
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  // Rows in group order, by date within a group: the file's row order does not matter.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (groupBy != nullptr) {
      const series& g = *groupBy;
      if (g.IsAlpha()) {
        const std::string x = static_cast<const seriesAlpha&>(g).Get(a).str();
        const std::string y = static_cast<const seriesAlpha&>(g).Get(b).str();
        if (x != y) return x < y;
      } else if (g.Value(a) != g.Value(b)) {
        return g.Value(a) < g.Value(b);
      }
    }
    return dates[static_cast<size_t>(a)] < dates[static_cast<size_t>(b)];
  });
  double lo = dNA, hi = dNA;
  for (int k = 0; k < n; ++k) {
    const int i = order[static_cast<size_t>(k)];
    const double v = dates[static_cast<size_t>(i)];
    if (std::isnan(v)) return false;
    // After the sort, equal dates of a group are neighbours, so comparing each row with the one
    // before it finds every duplicate.
    if (k > 0) {
      const int j = order[static_cast<size_t>(k - 1)];
      bool sameGroup = groupBy == nullptr;
      if (groupBy != nullptr)
        sameGroup = groupBy->IsAlpha() ? static_cast<const seriesAlpha*>(groupBy)->Get(i).str() ==
                                             static_cast<const seriesAlpha*>(groupBy)->Get(j).str()
                                       : groupBy->Value(i) == groupBy->Value(j);
      if (sameGroup && v == dates[static_cast<size_t>(j)]) return false;
    }
    lo = std::isnan(lo) ? v : std::min(lo, v);
    hi = std::isnan(hi) ? v : std::max(hi, v);
  }
  if (n == 0 || !detect_date_frequency(dates, freq)) return false;
  if (first) *first = lo;
  if (last) *last = hi;
  return true;
}

// Up to three numeric parts are read as year, month and day in that order; other sets are joined
// into one text per row and parsed. parts must not be empty if there are rows. Rows that give no
// date stay NA and lower the share.
std::vector<double> dates_from_parts(const std::vector<const series*>& parts, int rows, double* share) {
  std::vector<double> out(static_cast<size_t>(rows), dNA);
  int read = 0;
  const bool numeric = std::none_of(parts.begin(), parts.end(), [](const series* s) { return s->IsAlpha(); });
  for (int i = 0; i < rows; ++i) {
    if (numeric && parts.size() <= 3) {
      const double y = parts[0]->Value(i);
      // A missing month or day counts as 1, so year 2001 with month 3 gives 1 March 2001.
      const double m = parts.size() > 1 ? parts[1]->Value(i) : 1;
      const double d = parts.size() > 2 ? parts[2]->Value(i) : 1;
      // A NaN fails these tests as well, because it does not equal its own floor.
      if (WholeIn(y, 1800, 2099) && WholeIn(m, 1, 12) && WholeIn(d, 1, 31)) {
        DatePair p;
        if (date_from_ymd(p, static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), false)) {
          out[static_cast<size_t>(i)] = p.day;
          ++read;
        }
      }
      // Numeric parts are not retried as text, so month before year leaves the row NA.
      continue;
    }
    std::string text;
    for (const series* s : parts) text += (text.empty() ? "" : " ") + trim_spaces_and_tabs(s->DisplayText(i).str());
    double v = dNA;
    if (ReadTextDate(vstring(text), v)) {
      out[static_cast<size_t>(i)] = v;
      ++read;
    }
  }
  if (share) *share = rows > 0 ? static_cast<double>(read) / rows : 0.0;
  return out;
}

// Turns the arguments of a date term into one date per row, trying the cases from the surest to
// the loosest: a date series, a day with a time, a text, day or year numbers, and finally parts.
// own marks values that are the series' own, and share tells how far the reading succeeded.
DateArgumentValues date_argument_values(const std::vector<const series*>& args, int rows) {
  DateArgumentValues out;
  out.values.assign(static_cast<size_t>(std::max(rows, 0)), dNA);
  if (args.empty()) return out;
  const series& first = *args.front();
  const auto ownValues = [&]() {
    out.own = true;
    out.share = 1;
    for (int i = 0; i < rows && i < first.Length(); ++i) out.values[static_cast<size_t>(i)] = first.Value(i);
    return out;
  };
  // A numeric series already shown as dates needs no check of its values.
  if (args.size() == 1 && !first.IsAlpha() && first.HoldsDates()) return ownValues();
  if (args.size() == 2 && !first.IsAlpha() && !args[1]->IsAlpha() && first.HoldsDates() && args[1]->HoldsDates()) {
    // Whole numbers (days) with fractions of [0, 1) (times of day), zeros and NAs aside.
    const auto kind = [](const series& s) {
      bool whole = true, fraction = true;
      for (int i = 0; i < s.Length(); ++i) {
        const double v = s.Value(i);
        if (std::isnan(v) || v == 0) continue;
        if (v != std::floor(v)) whole = false;
        if (v < 0 || v >= 1) fraction = false;
      }
      // Whole is tested first, so a series of only zeros and NAs counts as days. Values such as
      // 5.5 are neither kind and give 0.
      return whole ? 1 : (fraction ? 2 : 0);
    };
    const int k0 = kind(first), k1 = kind(*args[1]);
    // Either order is accepted: day 5 and time 0.25 give 5.25. Rows with an NA on either side stay
    // NA, but the share is still 1. Any other pairing falls through to the parts.
    if ((k0 == 1 && k1 == 2) || (k0 == 2 && k1 == 1)) {
      for (int i = 0; i < rows; ++i) {
        const double a = first.Value(i), b = args[1]->Value(i);
        if (!std::isnan(a) && !std::isnan(b)) out.values[static_cast<size_t>(i)] = a + b;
      }
      out.share = 1;
      return out;
    }
  }
  if (args.size() == 1 && first.IsAlpha()) {
    out.values = series_date_values(first, &out.share);
    // Brings the values to the requested number of rows, filling up with NA.
    out.values.resize(static_cast<size_t>(rows), dNA);
    return out;
  }
  if (args.size() == 1) {
    // Day numbers as they are; year numbers (which never reach the day numbers) as years.
    int days = 0, years = 0, valid = 0;
    for (int i = 0; i < first.Length(); ++i) {
      const double v = first.Value(i);
      if (std::isnan(v)) continue;
      ++valid;
      // Counted separately so that the series is accepted only if all its values agree on one
      // reading.
      if (classify_date_value(v) == kDateClassDate) ++days;
      if (WholeIn(v, 1800, 2099)) ++years;
    }
    if (valid > 0 && days == valid) {
      // Too few dates to be sure of an identifier: the values stay, unclaimed.
      if (days > 1 && days > 0.9 * first.Length()) return ownValues();
      for (int i = 0; i < rows && i < first.Length(); ++i) out.values[static_cast<size_t>(i)] = first.Value(i);
      return out;
    }
    // A mixture of kinds, or no value at all, leaves every row NA.
    if (valid == 0 || years != valid) return out;
  }
  // Also reached by a single series of years, where each becomes 1 January of its year.
  out.values = dates_from_parts(args, rows, &out.share);
  return out;
}

// Both names are reset first, so a page without ids yields null texts.
void page_id_names(workfile& page, vstring& dateIds, vstring& otherIds) {
  dateIds = vstring();
  otherIds = vstring();
  WFStructure* s = page.Structure();
  if (s == nullptr || !s->UseIrregular() || s->Irregular() == nullptr) return;
  const WFIrregular& ir = *s->Irregular();
  std::string dates, others;
  // Runs from the last id to the first: ids 0 = year (the date id), 1 = id, 2 = sub give the date
  // year and the others "sub id".
  for (int k = ir.IdCount() - 1; k >= 0; --k) {
    std::string& target = (k == ir.TimeIndex()) ? dates : others;
    target += (target.empty() ? "" : " ") + ir.IdName(k).str();
  }
  dateIds = vstring(dates);
  otherIds = vstring(others);
}

// Fills answer and freq and returns true at the first trial that succeeds. argumentsForm asks for
// the bare argument names, to be placed inside "@date(...)" by the caller; otherwise the answer is
// a complete id text. If nothing is found, answer is null and freq is empty.
bool detect_date_ids(vstring& answer, ImportFrequency& freq, workfile& page, const std::vector<series*>& candidates,
                     bool argumentsForm) {
  answer = vstring();
  freq.Clear();
  WFStructure* structure = page.Structure();
  if (structure != nullptr && !structure->IsUnstructured()) {
    vstring dates, others;
    page_id_names(page, dates, others);
    // The 0 or -1 only says whether a date term is wanted; join_import_ids puts it last in either
    // case.
    answer = argumentsForm ? dates : join_import_ids(others, page.IsDated() ? 0 : -1, dates);
    freq.spec = page.Frequency();
    freq.hasStart = true;
    return true;
  }
  // Returns true so that a successful trial can end with return wrap(...).
  auto wrap = [&](const std::string& names) {
    answer = vstring(argumentsForm ? names : "@date(" + names + ")");
    return true;
  };
  // One numeric candidate shown as dates is the date id.
  series* found = nullptr;
  int dateFormatted = 0;
  for (series* c : candidates)
    if (c != nullptr && !c->IsAlpha() && c->HoldsDates()) ++dateFormatted, found = c;
  // Two or more date-formatted candidates are ambiguous, so none of them is preferred.
  if (dateFormatted != 1) found = nullptr;
  if (found == nullptr && !candidates.empty() && candidates[0] != nullptr) {
    series* c = candidates[0];
    // Stops at the first value that rules the series out, since both tests below fail on either of
    // these classes.
    const int classes = classify_date_values(*c, kDateClassUndated | kDateClassOther);
    // A numeric candidate must hold at least one date. An alpha one with only empty texts passes
    // here, but its share of 0 fails in date_id_series.
    if (c->IsAlpha() ? (classes & (kDateClassUndated | kDateClassOther)) == 0
                     : (classes & ~kDateClassNA) == kDateClassDate)
      found = c;
  }
  if (found != nullptr && date_id_series(freq, *found, nullptr, nullptr, nullptr))
    return wrap(lower_ascii(found->GetName().str()));
  freq.Clear();
  // A date made of parts (year and month, ...): the first candidates that can be parts, each
  // partner recurring within the runs of the first.
  std::vector<const series*> chosen;
  // The null naCount means that an NA disqualifies a part, unless the series is shown as dates.
  // The first part accepted becomes the outer key for the later ones.
  for (size_t k = 0; k < candidates.size() && k < 3; ++k) {
    const series* c = candidates[k];
    if (c == nullptr || !date_part_candidate(*c, nullptr, c->Length(), nullptr)) continue;
    // Years 2001 2001 2002 2002 with months 1 2 1 2 qualify: the months recur completely across
    // the two runs of years.
    if (chosen.empty() || RecursWithin(*chosen.front(), *c)) chosen.push_back(c);
  }
  if (chosen.size() >= 2) {
    double share = 0;
    const std::vector<double> dates = dates_from_parts(chosen, page.ObsCount(), &share);
    // A temporary series lets the combined dates go through the same tests for uniqueness and
    // frequency as a single date series.
    series combined(page);
    for (int i = 0; i < page.ObsCount(); ++i) combined.SetValue(i, dates[static_cast<size_t>(i)]);
    // Each row must yield a date; one that fails would be left without an identifier.
    if (share == 1.0 && date_id_series(freq, combined, nullptr, nullptr, nullptr)) {
      std::string names;
      for (const series* c : chosen) names += (names.empty() ? "" : ",") + lower_ascii(c->GetName().str());
      return wrap(names);
    }
    freq.Clear();
  }
  // A cross-section id with a date id: exactly one of the first two candidates passes as dates
  // within the groups of the other.
  if (!argumentsForm && candidates.size() >= 2 && candidates[0] != nullptr && candidates[1] != nullptr) {
    // Separate results, because both directions are tried before it is known which frequency to
    // keep.
    ImportFrequency f0, f1;
    const bool pass0 = date_id_series(f0, *candidates[0], candidates[1], nullptr, nullptr);
    const bool pass1 = date_id_series(f1, *candidates[1], candidates[0], nullptr, nullptr);
    // If both pass, either could be the date; if neither does, there is none. Otherwise firm and
    // day, with day passing, give "firm @date(day)".
    if (pass0 != pass1) {
      series* date = pass0 ? candidates[0] : candidates[1];
      series* other = pass0 ? candidates[1] : candidates[0];
      freq = pass0 ? f0 : f1;
      answer = vstring(lower_ascii(other->GetName().str()) + " @date(" + lower_ascii(date->GetName().str()) + ")");
      return true;
    }
  }
  // A failed trial may have left a frequency behind, and callers must not see one together with
  // false.
  freq.Clear();
  return false;
}
