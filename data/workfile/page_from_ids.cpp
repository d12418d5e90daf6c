/*
 * Builds a new page with one observation per distinct identifier key. The create functions share
 * one path: find_keys turns names into series, sample_tuples reads their values as rows of
 * KeyValue, the rows are sorted and stripped of duplicates, and build_page makes an undated page,
 * fills one key series per column and structures the page by them. A date key must be the last
 * column, because build_page looks for it there.
 */
#include "data/workfile/page_from_ids.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/base/date_settings.h"
#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_restructure_checks.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_create.h"
#include "platform/tabrixcommon/na.h"

namespace {

// One identifier value: a number (NA sorting last) or a text.
struct KeyValue {
  bool alpha = false;
  bool missing = false;
  double number = 0;
  std::string text;
  // Numbers sort before texts, and a missing number after the present ones. The missing flag is
  // compared before number because key_at stores 0 for NA, so an NA never equals a real 0.
  bool operator<(const KeyValue& o) const {
    if (alpha != o.alpha) return alpha < o.alpha;
    if (alpha) return text < o.text;
    if (missing != o.missing) return missing < o.missing;
    return number < o.number;
  }
  bool operator==(const KeyValue& o) const { return !(*this < o) && !(o < *this); }
};
using KeyTuple = std::vector<KeyValue>;

KeyValue key_at(const series& s, int i) {
  KeyValue k;
  if (s.IsAlpha()) {
    k.alpha = true;
    // The text is kept as stored and only a copy is trimmed for the blank test, so "A" and " A"
    // are two different keys.
    k.text = static_cast<const seriesAlpha&>(s).GetText(i).str();
    vstring t(k.text);
    t.trim();
    k.missing = t.isNull();
  } else {
    k.number = s.Value(i);
    k.missing = IsNA(k.number);
    if (k.missing) k.number = 0;
  }
  return k;
}

std::vector<std::string> words_of(const vstring& text) {
  std::vector<std::string> words;
  std::string t = text.str(), word;
  for (char c : t) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool find_keys(workfile& page, const std::vector<std::string>& names, std::vector<series*>& out) {
  out.clear();
  for (const std::string& name : names) {
    // A parenthesis marks a lag such as "ID(-1)", which cannot serve as an identifier; it gets its
    // own error instead of being reported as an undefined name.
    if (name.find('(') != std::string::npos) {
      SetError(kErrLagsInIds);
      return false;
    }
    nobject* obj = page.FindObject(vstring(name), 0, false);
    if (!obj || !obj->IsSeries()) {
      SetErrorText(kErrNotDefined, vstring(name), vstring());
      return false;
    }
    out.push_back(static_cast<series*>(obj));
  }
  return true;
}

// The key tuples of the sample's observations whose keys are all present.
bool sample_tuples(workfile& page, const std::vector<series*>& keys, const vstring& sampleText,
                   std::vector<KeyTuple>& tuples, int& sampled) {
  std::vector<int> obs;
  if (!sample_observations(page, sampleText, obs)) return false;
  // Counted before tuples with missing keys are dropped, so that create_page_from_ids can tell an
  // empty sample from one whose identifiers are all missing.
  sampled = static_cast<int>(obs.size());
  tuples.clear();
  for (int i : obs) {
    KeyTuple t;
    bool missing = false;
    for (series* s : keys) {
      t.push_back(key_at(*s, i));
      missing = missing || t.back().missing;
    }
    if (!missing) tuples.push_back(std::move(t));
  }
  return true;
}

vstring key_name(workfile& page, const vstring& name, bool date) {
  // A name that is empty, not legal or RESID falls back to DATEID or ID as the base for a free
  // name.
  if (name.isNull() || check_object_name(name.optr(), false) != 0 || name == "RESID")
    return free_object_name(page, date ? vstring("DATEID") : vstring("ID"), date);
  return free_object_name(page, name, true);
}

// A key series of the new page filled from the tuples' column.
series* make_key_series(workfile& page, const vstring& name, const series& model, const std::vector<KeyTuple>& rows,
                        size_t column) {
  std::unique_ptr<series> s;
  if (model.IsAlpha()) {
    // The alpha series gets its width at construction, so the longest text is measured first; the
    // minimum is 1.
    int width = 1;
    for (const KeyTuple& t : rows) width = std::max(width, static_cast<int>(t[column].text.size()));
    auto alpha = std::make_unique<seriesAlpha>(page, width);
    for (size_t i = 0; i < rows.size(); ++i) alpha->SetText(static_cast<int>(i), vstring(rows[i][column].text));
    s = std::move(alpha);
  } else {
    s = std::make_unique<series>(page);
    for (size_t i = 0; i < rows.size(); ++i) s->SetValue(static_cast<int>(i), rows[i][column].number);
  }
  s->SetName(name, false);
  copy_series_attributes(*s, model);
  s->SetValueMapName(model.ValueMapName());
  series* raw = s.get();
  page.AddObject(std::move(s));
  return raw;
}

// Builds the page over the rows and structures it by its keys (the date key last).
workfile* build_page(workbook& book, const vstring& pageName, const std::vector<KeyTuple>& rows,
                     const std::vector<series*>& models, const std::vector<vstring>& names, bool dated) {
  // An intersection without common values or a cross with an empty side arrives here as no rows,
  // and ends with an error before a page is added to the book.
  if (rows.empty()) {
    SetError(kErrNoOutputObservations);
    return nullptr;
  }
  workfile* page = add_undated_page(book, pageName, static_cast<int>(rows.size()));
  if (!page) return nullptr;
  std::string cross;
  vstring date;
  for (size_t k = 0; k < models.size(); ++k) {
    // Only the last column of a dated page is the date key; the others are joined with blanks.
    // Names are read back from the new series since key_name may have changed them. If all names
    // are free, keys ID, FIRM and DATEID give the cross-section list "ID FIRM" and the date
    // "DATEID".
    const bool isDate = dated && k + 1 == models.size();
    series* s = make_key_series(*page, key_name(*page, names[k], isDate), *models[k], rows, k);
    if (isDate)
      date = s->GetName();
    else
      cross += (cross.empty() ? "" : " ") + s->GetName().str();
  }
  restructure_page_by_ids(*page, vstring(cross), date, nullptr);
  return ErrorCode() ? nullptr : page;
}

}  // namespace

workfile* create_page_from_ids(workbook& book, workfile& source, const vstring& dateSpec, const vstring& ids,
                               const vstring& sampleText, const vstring& pageName) {
  if (ErrorCode()) return nullptr;
  if (!pageName.isNull() && validate_page_name(pageName, true)) return nullptr;
  std::vector<std::string> names = words_of(ids);
  vstring dateName(dateSpec);
  dateName.trim();
  dateName.upr();
  bool created = false;
  if (!dateName.isNull() && !resolve_date_spec(source, dateName, created)) return nullptr;
  // A date series that resolve_date_spec created in source is temporary, so the exits that can
  // follow its creation call this.
  auto drop_created = [&]() {
    if (!created) return;
    ErrorHolder keep;
    source.DeleteObject(dateName, 0, false);
    ClearError();
  };
  if (!dateName.isNull()) names.push_back(dateName.str());
  if (names.empty()) {
    SetError(kErrBadIdSpec);
    return nullptr;
  }
  std::vector<series*> keys;
  std::vector<KeyTuple> tuples;
  int sampled = 0;
  if (!find_keys(source, names, keys) || !sample_tuples(source, keys, sampleText, tuples, sampled)) {
    drop_created();
    return nullptr;
  }
  if (sampled == 0 || tuples.empty()) {
    SetErrorText(kErrEmptySample, sampled == 0 ? vstring() : vstring("after NA's are excluded"), vstring());
    drop_created();
    return nullptr;
  }
  // std::unique removes only equal neighbours, so sorting must come first: (2,B), (1,A), (2,B)
  // becomes (1,A), (2,B).
  std::sort(tuples.begin(), tuples.end());
  tuples.erase(std::unique(tuples.begin(), tuples.end()), tuples.end());
  std::vector<vstring> keyNames;
  for (series* s : keys) keyNames.push_back(s->GetName());
  if (created) keyNames.back() = vstring("DATEID");
  workfile* page = build_page(book, pageName, tuples, keys, keyNames, !dateName.isNull());
  // Deleted only now because keys still points to the temporary series while build_page reads it
  // as a model.
  drop_created();
  return page;
}

workfile* create_page_from_common_ids(workbook& book, const std::vector<workfile*>& pages, const vstring& ids,
                                      const vstring& sampleText, const vstring& pageName, bool intersect) {
  if (ErrorCode()) return nullptr;
  if (pages.empty()) {
    SetError(kErrBadSourcePages);
    return nullptr;
  }
  const std::vector<std::string> names = words_of(ids);
  if (names.empty()) {
    SetError(kErrBadIdSpec);
    return nullptr;
  }
  std::map<KeyTuple, int> seen;  // tuple -> number of pages holding it
  std::vector<series*> models;
  for (workfile* page : pages) {
    std::vector<series*> keys;
    std::vector<KeyTuple> tuples;
    int sampled = 0;
    if (!find_keys(*page, names, keys) || !sample_tuples(*page, keys, sampleText, tuples, sampled)) return nullptr;
    if (tuples.empty()) {
      SetErrorText(kErrNoValidIds, page->Name(), vstring());
      return nullptr;
    }
    // The first page supplies the models whose type, attributes and names the new series take;
    // later pages must agree in type, or numbers and texts would mix in one column.
    if (models.empty()) models = keys;
    for (size_t k = 0; k < keys.size(); ++k)
      if (keys[k]->IsAlpha() != models[k]->IsAlpha()) {
        SetErrorText(kErrIdTypesDiffer, vstring("- series:") + models[k]->GetName(), vstring());
        return nullptr;
      }
    // Duplicates within a page go first, so that a tuple adds at most 1 per page to its count.
    std::sort(tuples.begin(), tuples.end());
    tuples.erase(std::unique(tuples.begin(), tuples.end()), tuples.end());
    for (const KeyTuple& t : tuples) ++seen[t];
  }
  std::vector<KeyTuple> rows;
  // The map is already sorted. With 3 pages, a tuple held by two of them has count 2: the union
  // takes it, the intersection, which asks for 3, does not.
  for (const auto& [tuple, count] : seen)
    if (!intersect || count == static_cast<int>(pages.size())) rows.push_back(tuple);
  std::vector<vstring> keyNames;
  for (series* s : models) keyNames.push_back(s->GetName());
  const bool dated = !models.back()->IsAlpha() && models.back()->HoldsDates();
  return build_page(book, pageName, rows, models, keyNames, dated);
}

workfile* create_page_from_id_cross(workbook& book, workfile& first, const vstring& firstId, workfile& second,
                                    const vstring& secondId, const vstring& sampleText, const vstring& pageName) {
  if (ErrorCode()) return nullptr;
  std::vector<series*> a, b;
  std::vector<KeyTuple> ta, tb;
  int sampled = 0;
  if (!find_keys(first, words_of(firstId), a) || !find_keys(second, words_of(secondId), b)) return nullptr;
  // Both sides must be one identifier, since the cross below reads just the first value of a
  // tuple.
  if (a.size() != 1 || b.size() != 1) {
    SetError(kErrBadIdSpec);
    return nullptr;
  }
  if (!sample_tuples(first, a, sampleText, ta, sampled) || !sample_tuples(second, b, sampleText, tb, sampled))
    return nullptr;
  for (auto* t : {&ta, &tb}) {
    std::sort(t->begin(), t->end());
    t->erase(std::unique(t->begin(), t->end()), t->end());
  }
  // The first key varies slowest.
  std::vector<KeyTuple> rows;
  // Values 1, 2 and A, B give (1,A), (1,B), (2,A), (2,B).
  for (const KeyTuple& x : ta)
    for (const KeyTuple& y : tb) rows.push_back({x[0], y[0]});
  vstring nameA = a[0]->GetName(), nameB = b[0]->GetName();
  if (nameA == nameB) {
    nameA += "1";
    nameB += "2";
  }
  const bool dated = !a[0]->IsAlpha() && a[0]->HoldsDates();
  if (!dated) return build_page(book, pageName, rows, {a[0], b[0]}, {nameA, nameB}, false);
  // A date first key: a dated panel with the second key as the cross-section.
  for (KeyTuple& r : rows) std::swap(r[0], r[1]);
  return build_page(book, pageName, rows, {b[0], a[0]}, {nameB, nameA}, true);
}

workfile* create_page_from_id_range(workbook& book, workfile& source, const vstring& id, int freqCode,
                                    const vstring& startText, const vstring& endText, const vstring& sampleText,
                                    const vstring& pageName) {
  if (ErrorCode()) return nullptr;
  vstring start(startText), end(endText);
  start.trim();
  end.trim();
  FreqSpec probe;
  // probe has no real start date and serves to check the code and parse the texts; the spec used
  // for counting is built afterwards from the parsed start.
  if (start.isNull() || end.isNull() || !freq_spec_for_code(probe, freqCode, DatePair())) {
    SetError(kErrBadDateRange);
    return nullptr;
  }
  const int order = CurrentDateSettings().dateOrder;
  const DatePair first = parse_date_text(probe, start, true, order);
  const DatePair last = parse_date_text(probe, end, false, order);
  if (ErrorCode()) return nullptr;
  FreqSpec freq;
  freq_spec_for_code(freq, freqCode, first);
  // Periods count from 0 at the start date, so a monthly range from January to March ends in
  // period 2 and has 3 periods; an end in an earlier period gives less than 1 and is refused.
  const int periods = freq_period_of(freq, last, false, nullptr) + 1;
  if (periods < 1) {
    SetError(kErrBadDateRange);
    return nullptr;
  }
  std::vector<series*> keys;
  std::vector<KeyTuple> tuples;
  int sampled = 0;
  if (!find_keys(source, words_of(id), keys) || !sample_tuples(source, keys, sampleText, tuples, sampled)) return nullptr;
  // An empty id text passes find_keys with no keys, so the count is checked before t[0] is read.
  if (keys.size() != 1) {
    SetError(kErrBadIdSpec);
    return nullptr;
  }
  std::sort(tuples.begin(), tuples.end());
  tuples.erase(std::unique(tuples.begin(), tuples.end()), tuples.end());
  // Each identifier value once per period, the dates running through the range.
  std::vector<KeyTuple> rows;
  for (const KeyTuple& t : tuples)
    for (int p = 0; p < periods; ++p) {
      KeyValue date;
      date.number = date_number(freq_date_of(freq, p, false));
      rows.push_back({t[0], date});
    }
  vstring idName = keys[0]->GetName(), dateName("DATEID");
  if (idName == "DATEID") {
    idName = "DATEID1";
    dateName = "DATEID2";
  }
  // A local model that is never added to source: make_key_series takes type and attributes from it
  // while the values come from the rows. It has to live until build_page returns.
  series dateModel(source);
  dateModel.SetFormatCode(kFormatKindDay);
  return build_page(book, pageName, rows, {keys[0], &dateModel}, {idName, dateName}, true);
}
