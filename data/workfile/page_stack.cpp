/*
 * Reshapes a page between a wide layout, with one series per identifier, and a long one, with one
 * block of observations per identifier. Stacking resolves the identifiers and the series text into
 * entries of source series, creates an undated page, copies values row by row and structures the
 * result as a panel where that applies. Unstacking checks that the identifiers mark each
 * observation uniquely, builds a page from the observation identifiers and spreads every series
 * over one column per unstacking value. Both settle their series lists on the source's own objects
 * first and only then swap links for value copies, which live until the function returns. Failures
 * are reported through the shared error state together with a null result.
 */
#include "data/workfile/page_stack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "core/base/wildcard.h"
#include "core/base/word_lists.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_from_ids.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_restructure_checks.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_create.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Upper case matters because the words are later compared with object names by plain equality.
// Only blanks and tabs separate words here; a comma stays inside its word.
std::vector<std::string> upper_words(const vstring& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text.str()) {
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

bool has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// Only the first mark is replaced, and text without the mark comes back unchanged: "GDP?" with
// "US" gives "GDPUS".
std::string replaced(std::string text, char mark, const std::string& by) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, 1, by);
  return text;
}

bool matches(const std::string& name, const std::string& pattern) { return match_text(name.c_str(), pattern.c_str(), true); }

// The series of a page that stacking and unstacking may use: every series but the built-in ones.
std::vector<series*> page_series(workfile& page) {
  std::vector<series*> out;
  for (const auto& obj : page.Objects()) {
    if (!obj->IsSeries() || obj.get() == page.ConstantSeries() || obj.get() == page.ResidSeries()) continue;
    // A series called RESID is left out by name as well, even when it is not the page's own
    // residual series.
    if (obj->GetName() == "RESID") continue;
    out.push_back(static_cast<series*>(obj.get()));
  }
  return out;
}

// An object of another kind under that name gives null just like an absent one, so callers treat
// both as not found.
series* find_series(workfile& page, const std::string& name) {
  nobject* obj = page.FindObject(vstring(name), 0, false);
  return obj && obj->IsSeries() ? static_cast<series*>(obj) : nullptr;
}

// A link holds no values of its own: it is read through a copy of what it computes, kept in held
// while the operation runs.
series* readable(series* s, std::vector<std::unique_ptr<series>>& held) {
  // The returned pointer may belong to held, so held has to outlive its use. Growing the vector
  // does not move the copies, since it stores only owning pointers. If no copy can be made, the
  // link itself is returned.
  if (!s || s->TypeCode() != kTypeLinkObject) return s;
  std::unique_ptr<series> values = link_values_copy(*static_cast<seriesLink*>(s));
  if (!values) return s;
  values->CopyLabelFrom(*s, false);
  held.push_back(std::move(values));
  return held.back().get();
}

// The class decides how stack_page stores the identifiers: as text, as plain numbers, or as
// numbers shown as days.
enum IdClass { kIdText, kIdNumber, kIdDate };

// A date text; plain digits count as numbers or texts, never as dates.
bool parses_as_date(const std::string& text, double& value) {
  // An empty text also passes this test and is therefore no date.
  if (std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return false;
  DatePair d;
  int unit = 0, count = 0, used = 0;
  // The whole text must be consumed, so a date followed by other characters is refused.
  const bool ok = d.Parse(unit, count, text.c_str(), static_cast<int>(text.size()), &used, false, nullptr,
                          CurrentDateSettings().dateOrder) &&
                  used == static_cast<int>(text.size()) && !d.IsMissing() && d.day >= 0;
  // A failed parse is an ordinary outcome here; an error left behind would stop the stacking that
  // is only trying out the text.
  ClearError();
  // Days are whole numbers and the time of day is the fraction: 43200000 milliseconds add 0.5. A
  // negative millisecond count adds nothing.
  if (ok) value = d.day + std::max(d.ms, 0) / 86400000.0;
  return ok;
}

// One class holds for the whole list: all numbers, else all dates, else text. A leading zero rules
// out numbers, since 01 and 1 would become the same value; "01" and "02" are not dates either,
// being plain digits, and so stay text. The numbers array is meaningful only when the result is
// not kIdText.
IdClass classify_ids(const std::vector<std::string>& ids, std::vector<double>& numbers) {
  numbers.assign(ids.size(), dNA);
  bool digits = true;
  for (const std::string& id : ids) {
    digits = digits && !id.empty() && (id.size() == 1 || id[0] != '0') &&
             std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  }
  if (digits) {
    for (size_t i = 0; i < ids.size(); ++i) numbers[i] = std::strtod(ids[i].c_str(), nullptr);
    return kIdNumber;
  }
  for (size_t i = 0; i < ids.size(); ++i)
    if (!parses_as_date(ids[i], numbers[i])) return kIdText;
  return kIdDate;
}

// What one name of the series text makes in the new page.
struct StackEntry {
  std::string name;      // the new series' name (or template with "?")
  bool stacked = false;  // one source per identifier
  std::vector<series*> sources;
};

// Only the split into text and numbers is kept: any numeric model gives a plain series. A text
// width below 1 is raised to 1.
std::unique_ptr<series> same_kind(workfile& page, const series& model, int width) {
  if (model.IsAlpha()) return std::make_unique<seriesAlpha>(page, std::max(width, 1));
  return std::make_unique<series>(page);
}

// Without a source the target keeps the value it was created with. The casts are unchecked, so
// target and source must both be text or both numeric; callers establish this before copying.
void copy_value(series& target, int row, const series* source, int obs) {
  if (!source) return;
  if (target.IsAlpha())
    static_cast<seriesAlpha&>(target).SetText(row, static_cast<const seriesAlpha*>(source)->GetText(obs));
  else
    target.SetValue(row, source->Value(obs));
}

// The widest text source sets the width, so that no source's text needs more room than the target
// has; null and numeric sources are passed over.
int width_of(const std::vector<series*>& sources) {
  int width = 1;
  for (series* s : sources)
    if (s && s->IsAlpha()) width = std::max(width, static_cast<const seriesAlpha*>(s)->Width());
  return width;
}

// A value map is referred to by name, so the map object is brought along too, unless the new page
// already has an object of that name.
void finish_copy(workfile& page, series& target, const series& model) {
  copy_series_attributes(target, model);
  if (!model.ValueMapName().isNull()) {
    target.SetValueMapName(model.ValueMapName());
    if (!page.FindObject(model.ValueMapName(), 0, false) && model.Page())
      if (nobject* map = model.Page()->FindObject(model.ValueMapName(), 0, false))
        copy_object_into(page, *map, map->GetName());
  }
}

}  // namespace

// Builds count * n rows, one for each pair of identifier and source observation. Series names that
// are not found do not fail the call but go to missingOut, which is written only once the copying
// loop has ended; the earlier error returns leave it untouched.
workfile* stack_page(workfile& source, const StackRequest& request, workbook& destination, vstring* missingOut) {
  if (ErrorCode()) return nullptr;
  vstring idText(request.ids), seriesText(request.series);
  idText.trim();
  seriesText.trim();
  if (idText.isNull() || seriesText.isNull()) {
    SetError(kErrWaldIncomplete);
    return nullptr;
  }
  // The identifiers: listed, or the parts of series names that a "?" pattern stands for.
  std::vector<std::string> ids;
  const std::vector<std::string> idWords = upper_words(idText);
  if (has(idText.str(), '?')) {
    if (has(idText.str(), '*')) {
      SetError(kErrInvalidIdList);
      return nullptr;
    }
    vstring found;
    for (const std::string& word : idWords) {
      // As soon as one identifier word has a "?", words without one contribute nothing.
      if (!has(word, '?')) continue;
      const size_t q = word.find('?');
      const std::string prefix = word.substr(0, q), suffix = word.substr(q + 1);
      int alpha = 0, numeric = 0;
      for (series* s : page_series(source)) {
        const std::string name = s->GetName().str();
        // The name must be longer than prefix and suffix together, so the part cut out is not
        // empty. With "GDP?_R" the name GDPUS_R has 7 characters; less 3 for the prefix and 2 for
        // the suffix, 2 remain: "US".
        if (!matches(name, replaced(word, '?', "*")) || name.size() <= prefix.size() + suffix.size()) continue;
        (s->IsAlpha() ? alpha : numeric)++;
        found = word_list_union(found.optr() ? found.optr() : "",
                                name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()).c_str(), ' ');
      }
      // The counts start anew for each word: one pattern may find text series and another numeric
      // ones, but a single pattern may not find both.
      if (alpha && numeric) {
        SetErrorText(kErrPatternMixedTypes, vstring(word), vstring());
        return nullptr;
      }
    }
    ids = upper_words(found);
  } else {
    ids = idWords;
  }
  // Tested before the count below, as a lone "*" would otherwise be reported as too few
  // identifiers.
  if (has(seriesText.str(), '*') && idText == "*") {
    SetErrorText(kErrInternal, vstring("the id list and copy list can not both be automatically specified"), vstring());
    return nullptr;
  }
  const int count = static_cast<int>(ids.size());
  if (count < 2) {
    SetError(kErrTwoIdsRequired);
    return nullptr;
  }
  std::vector<double> idNumbers;
  const IdClass idClass = classify_ids(ids, idNumbers);
  // This becomes the width of the text identifier series.
  size_t longest = 1;
  for (const std::string& id : ids) longest = std::max(longest, id.size());

  // The series text, the source's identifier series first; plain names, then "?" words, then
  // other patterns, then "*".
  // A page structured by identifiers hands its identifier series on to the new page.
  const bool sourceHasIds = source.Structure()->UseIrregular();
  const PageIdentifiers sourceIds = sourceHasIds ? page_identifiers(source, false) : PageIdentifiers();
  std::vector<std::string> words;
  for (const vstring& c : sourceIds.cross) words.push_back(c.str());
  if (!sourceIds.date.isNull()) words.push_back(sourceIds.date.str());
  // The order of the groups sets priority: a series named outright is taken before a wildcard can
  // claim it, and "*" gets only what is left.
  std::vector<std::string> plain, questions, patterns, stars;
  for (const std::string& w : upper_words(seriesText)) {
    if (w == "*")
      stars.push_back(w);
    else if (has(w, '?'))
      questions.push_back(w);
    else if (has(w, '*'))
      patterns.push_back(w);
    else
      plain.push_back(w);
  }
  for (auto* group : {&plain, &questions, &patterns, &stars}) words.insert(words.end(), group->begin(), group->end());

  // Wildcard words and plain names skip a series that is already in this set. Words with "?" alone
  // do not consult it, so a series named by itself can also feed a stacked one.
  std::set<const series*> selected;
  std::vector<StackEntry> entries;
  std::vector<std::string> missing;
  auto stacked_sources = [&](const std::string& templ) {
    // The result runs parallel to ids, with null where an identifier has no series; the copying
    // loop indexes it by identifier number, so the gaps must stay.
    std::vector<series*> sources;
    for (const std::string& id : ids) sources.push_back(find_series(source, replaced(templ, '?', id)));
    return sources;
  };
  for (const std::string& word : words) {
    if (std::count(word.begin(), word.end(), '?') > 1) {
      SetErrorText(kErrBadNamePattern, vstring(word), vstring());
      return nullptr;
    }
    if (word == "*") {
      for (series* s : page_series(source))
        if (!selected.count(s)) {
          selected.insert(s);
          entries.push_back({s->GetName().str(), false, {s}});
        }
    } else if (has(word, '?') && !has(word, '*')) {
      std::vector<series*> sources = stacked_sources(word);
      // One existing source is enough for a stacked series; identifiers without one leave their
      // rows at the initial value.
      if (std::none_of(sources.begin(), sources.end(), [](series* s) { return s != nullptr; })) {
        missing.push_back(word);
        continue;
      }
      for (series* s : sources) selected.insert(s);
      entries.push_back({word, true, sources});
    } else if (has(word, '?')) {
      const size_t star = word.find('*');
      // For example, "*_?" with identifiers US and UK meets GDP_US through "*_US", takes the stem
      // GDP and forms the template "GDP_?", whose sources are GDP_US and GDP_UK. Marking both as
      // selected keeps GDP_UK from starting a second entry.
      for (series* s : page_series(source)) {
        if (selected.count(s)) continue;
        const std::string name = s->GetName().str();
        for (const std::string& id : ids) {
          const std::string pattern = replaced(word, '?', id);
          if (!matches(name, pattern)) continue;
          const size_t before = star, after = pattern.size() - star - 1;
          if (name.size() < before + after) continue;
          const std::string stem = name.substr(before, name.size() - before - after);
          const std::string templ = replaced(word, '*', stem);
          std::vector<series*> sources = stacked_sources(templ);
          for (series* t : sources) selected.insert(t);
          entries.push_back({templ, true, sources});
          break;
        }
      }
    } else if (has(word, '*')) {
      for (series* s : page_series(source))
        if (!selected.count(s) && matches(s->GetName().str(), word)) {
          selected.insert(s);
          entries.push_back({s->GetName().str(), false, {s}});
        }
    } else {
      series* s = find_series(source, word);
      if (!s || s->GetName() == "RESID") {
        missing.push_back(word);
        continue;
      }
      // The insertion fails for a series already taken, so a name given twice makes one entry.
      if (selected.insert(s).second) entries.push_back({word, false, {s}});
    }
  }
  // Links are swapped for copies only now, because the selection above recognises series by their
  // original pointers. The copies must last until the values have been written.
  std::vector<std::unique_ptr<series>> linkValues;
  for (StackEntry& e : entries)
    for (series*& from : e.sources) from = readable(from, linkValues);
  // A stacked series is either text or numeric, and copy_value casts each source to the target's
  // kind without checking.
  for (const StackEntry& e : entries) {
    if (!e.stacked) continue;
    int alpha = 0, numeric = 0;
    for (series* s : e.sources)
      if (s) (s->IsAlpha() ? alpha : numeric)++;
    if (alpha && numeric) {
      SetErrorText(kErrMixedSeriesTypes, vstring(e.name), vstring());
      return nullptr;
    }
  }

  const int n = source.ObsCount();
  vstring pageName(request.pageName);
  pageName.trim();
  if (pageName.isNull()) pageName = source.Name() + "_STK";
  workfile* page = add_undated_page(destination, pageName, count * n);
  if (!page) return nullptr;
  // Row of identifier j and source observation k, both from 0. With 3 identifiers, 4 observations,
  // j = 1 and k = 2, interleaving gives 2 * 3 + 1 = 7 and blocks give 1 * 4 + 2 = 6.
  auto row = [&](int j, int k) { return request.interleave ? k * count + j : j * n + k; };

  // The cross-section identifier, and an observation identifier for a page without identifiers.
  const vstring crossName = source.LookupName("VAR");
  std::unique_ptr<series> cross;
  if (idClass == kIdText) {
    auto alpha = std::make_unique<seriesAlpha>(*page, static_cast<int>(longest));
    for (int j = 0; j < count; ++j)
      for (int k = 0; k < n; ++k) alpha->SetText(row(j, k), vstring(ids[j]));
    cross = std::move(alpha);
  } else {
    cross = std::make_unique<series>(*page);
    if (idClass == kIdDate) cross->SetFormatCode(kFormatKindDay);
    for (int j = 0; j < count; ++j)
      for (int k = 0; k < n; ++k) cross->SetValue(row(j, k), idNumbers[j]);
  }
  cross->SetName(crossName, false);
  // The identifier series enter the page before the stacked ones, so a stacked series whose name
  // collides with theirs is the one to be renamed.
  page->AddObject(std::move(cross));
  vstring obsIdName;
  if (!sourceHasIds) {
    obsIdName = free_object_name(*page, "ID", false);
    auto obs = std::make_unique<series>(*page);
    // An unstructured source has no dates to offer, so its observations are numbered from 1;
    // otherwise each row receives the date value of its source observation.
    const bool numbered = source.Structure()->IsUnstructured();
    if (!numbered) obs->SetFormatCode(kFormatKindDay);
    for (int j = 0; j < count; ++j)
      for (int k = 0; k < n; ++k) obs->SetValue(row(j, k), numbered ? k + 1 : observation_date_value(source, k));
    obs->SetName(obsIdName, false);
    page->AddObject(std::move(obs));
  }

  // The new page becomes a panel when stacked over dated (or singly identified) observations.
  const WFIrregular* sourceIrr = sourceHasIds ? source.Structure()->Irregular() : nullptr;
  // Interleaved rows are never made into a panel. A source with an identifier structure qualifies
  // by the second condition if it has exactly one identifier and no date.
  const bool willBePanel = !request.interleave &&
                           ((!source.Structure()->IsUndatedFrequency() && n > 1) ||
                            (sourceIrr && sourceIrr->IdCount() == 1 && !sourceIrr->HasDateId()));
  // Series repeated in every block of such a panel stay linked to the source page (matched by its
  // identifiers or its dates), when the panel lies in the source's workbook.
  const bool linkRepeated = willBePanel && source.Workbook() == &destination;
  // The key by which a link finds its source observation: the date by default, or the source's
  // identifiers in order, cross-sections first and the date last.
  std::string linkIds = "@DATE";
  if (sourceHasIds) {
    linkIds.clear();
    for (const vstring& c : sourceIds.cross) linkIds += (linkIds.empty() ? "" : " ") + c.str();
    if (!sourceIds.date.isNull()) linkIds += (linkIds.empty() ? "" : " ") + sourceIds.date.str();
  }
  // Identifiers must be copied as real values, never linked, because the restructuring at the end
  // builds the panel from them.
  auto is_source_id = [&](const vstring& name) {
    return name == sourceIds.date || std::find(sourceIds.cross.begin(), sourceIds.cross.end(), name) != sourceIds.cross.end();
  };
  for (const StackEntry& e : entries) {
    if (ErrorCode()) break;
    // The first source present supplies the kind and the attributes of the whole new series.
    const series* model = nullptr;
    for (series* s : e.sources)
      if (s && !model) model = s;
    if (!model) continue;
    if (linkRepeated && !e.stacked && !is_source_id(model->GetName()) && !page->FindObject(model->GetName(), 0, false)) {
      page->AddObject(make_match_link(*page, source.Name(), *model, vstring(linkIds)));
      continue;
    }
    // The "?" gives way to the replacement text, or vanishes if that is blank, so "GDP?" becomes
    // "GDP". A name that is empty, not permitted or already in use is exchanged for a free one
    // below.
    vstring name(e.stacked ? replaced(e.name, '?', upper_words(request.replacement).empty()
                                                         ? std::string()
                                                         : request.replacement.str())
                           : e.name);
    name.upr();
    if (name.isNull() || check_object_name(name.optr(), false) != 0 || page->FindObject(name, 0, false))
      name = free_object_name(*page, name, false);
    std::unique_ptr<series> target = same_kind(*page, *model, width_of(e.sources));
    for (int j = 0; j < count; ++j) {
      // An unstacked series has a single source, which is repeated for every identifier.
      const series* from = e.stacked ? e.sources[j] : model;
      for (int k = 0; k < n; ++k) copy_value(*target, row(j, k), from, k);
    }
    target->SetName(name, false);
    finish_copy(*page, *target, *model);
    page->AddObject(std::move(target));
  }
  if (missingOut) {
    std::string text;
    for (const std::string& m : missing) text += (text.empty() ? "" : " ") + m;
    *missingOut = vstring(text);
  }
  if (ErrorCode()) return nullptr;
  // Structuring comes last: row() describes the layout as created, and the identifier series must
  // be filled before the page is ordered by them.
  if (willBePanel) {
    std::string crossText = crossName.str();
    vstring dateText = obsIdName;
    // The source's cross-section identifiers follow the new one, and its date identifier, if there
    // is one, replaces the generated observation identifier, which does not exist in this case.
    if (sourceIrr) {
      for (const vstring& c : sourceIds.cross) crossText += " " + c.str();
      dateText = sourceIds.date;
    }
    restructure_page_by_ids(*page, vstring(crossText), dateText, nullptr);
  }
  return ErrorCode() ? nullptr : page;
}

namespace {

// A comparable text of an identifier value at an observation.
std::string key_text(const series& s, int i) {
  // The leading letter keeps a text "1" apart from the number 1. For numbers, 17 significant
  // digits are enough to tell any two different doubles apart, so equal keys mean equal values.
  if (s.IsAlpha()) return "A" + static_cast<const seriesAlpha&>(s).GetText(i).str();
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "N%.17g", s.Value(i));
  return buffer;
}

// The text an unstacking value adds to series names.
std::string column_text(const series& s, int i) {
  // Unlike key_text this is meant to be read: a value-map label comes first, then a date as year,
  // month and day (5 March 2020 gives 20200305), then the number with up to 15 digits.
  if (s.IsAlpha()) {
    vstring t = static_cast<const seriesAlpha&>(s).GetText(i);
    t.trim();
    return t.str();
  }
  const double v = s.Value(i);
  vstring label;
  if (s.ValueMap() && s.ValueMap()->LabelOf(v, label)) return label.str();
  if (s.HoldsDates()) {
    int y = 0, m = 0, d = 0;
    date_ymd(date_of_value(v).day, y, m, d);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", y, m, d);
    return buffer;
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

// Each mark may occur once at most, and the remaining characters must be fit for a name; digits
// and "$" may not stand first. "*_?" passes, "1*" does not.
bool valid_pattern(const std::string& pattern) {
  if (pattern.empty() || std::count(pattern.begin(), pattern.end(), '*') > 1 ||
      std::count(pattern.begin(), pattern.end(), '?') > 1)
    return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(pattern[i]);
    const bool ok = std::isalpha(c) || c == '_' || c == '*' || c == '?' || (i > 0 && (std::isdigit(c) || c == '$'));
    if (!ok) return false;
  }
  return true;
}

// The value 2020 can follow a series name, as in GDP2020, but cannot open one; first says that the
// value opens the name.
bool usable_in_name(const std::string& text, bool first) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(std::isalnum(c) || c == '_' || c == '$')) return false;
  }
  const unsigned char c0 = static_cast<unsigned char>(text[0]);
  return !first || std::isalpha(c0) || c0 == '_';
}

}  // namespace

// Each distinct combination of observation identifiers becomes a row and each distinct unstacking
// value a column. The identifiers, the pattern and the name lengths are checked before the page is
// created.
workfile* unstack_page(workfile& source, const UnstackRequest& request, workbook& destination) {
  if (ErrorCode()) return nullptr;
  std::vector<std::string> obsIds = upper_words(request.observationIds);
  const std::vector<std::string> unstackWords = upper_words(request.unstackId);
  // The observation identifiers come first and the unstacking one last. Later code relies on this:
  // idSeries[k] belongs to obsIds[k], and the last element is the unstacking series.
  std::vector<std::string> all = obsIds;
  all.insert(all.end(), unstackWords.begin(), unstackWords.end());
  for (const std::string& w : all)
    if (has(w, '(')) {
      SetError(kErrLagsInIds);
      return nullptr;
    }
  // Exactly one unstacking identifier and at least one observation identifier are needed.
  if (all.size() < 2 || unstackWords.size() != 1) {
    SetError(kErrTwoIdsRequired);
    return nullptr;
  }
  std::vector<series*> idSeries;
  for (const std::string& w : all) {
    series* s = find_series(source, w);
    if (!s) {
      SetErrorText(kErrNotDefined, vstring(w), vstring());
      return nullptr;
    }
    idSeries.push_back(s);
  }
  series* unstackBy = idSeries.back();
  // The series to unstack: names and patterns, without the identifiers and RESID.
  std::vector<series*> list;
  // No series text means all series. A name or pattern that matches nothing is passed over without
  // an error, and a series matched twice is listed once.
  for (const std::string& w : upper_words(request.series.isNull() ? vstring("*") : request.series)) {
    if (has(w, '(')) {
      SetError(kErrLagsInIds);
      return nullptr;
    }
    for (series* s : page_series(source))
      if ((has(w, '*') || has(w, '?')) ? matches(s->GetName().str(), w) : s->GetName().str() == w)
        if (std::find(idSeries.begin(), idSeries.end(), s) == idSeries.end() &&
            std::find(list.begin(), list.end(), s) == list.end())
          list.push_back(s);
  }
  std::vector<std::unique_ptr<series>> linkValues;
  // This has to follow the matching, which compares pointers to the page's own series to leave out
  // identifiers and repeats.
  for (series*& s : list) s = readable(s, linkValues);
  const int n = source.ObsCount();
  std::set<std::string> combos;
  for (int i = 0; i < n; ++i) {
    std::string key;
    for (series* s : idSeries) {
      // Text made up of blanks counts as missing, because it would leave nothing to add to a name.
      // Stopping here also keeps missing values out of the sort below.
      if (s->IsAlpha() ? column_text(*s, i).empty() : IsNA(s->Value(i))) {
        SetError(kErrUnstackNA);
        return nullptr;
      }
      // The separator keeps the pairs "AB", "C" and "A", "BC" from forming the same key.
      key += key_text(*s, i) + '\x1f';
    }
    // Two observations with the same combination would compete for one cell of the new page.
    if (!combos.insert(key).second) {
      SetError(kErrUnstackNotUnique);
      return nullptr;
    }
  }
  // Only the first word of the pattern counts; the default puts the value after the series name.
  std::string pattern = upper_words(request.namePattern).empty() ? "*?" : upper_words(request.namePattern)[0];
  if (!valid_pattern(pattern)) {
    SetErrorText(kErrBadNamePattern, vstring(pattern), vstring());
    return nullptr;
  }
  // Missing marks are put in front, the star first and then the question mark: "_" becomes "*_"
  // and then "?*_".
  if (!has(pattern, '*')) pattern = "*" + pattern;
  if (!has(pattern, '?')) pattern = "?" + pattern;
  // The columns: distinct unstacking values in ascending order.
  std::map<std::string, int> columnOf;
  std::vector<std::pair<std::string, int>> valuesSeen;  // key, first observation
  {
    std::map<std::string, int> first;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[i] = i;
    // Numbers are ordered by value, so 2 precedes 10, which an ordering of their texts would
    // reverse. The sort is stable, so the earliest observation stands for each distinct value.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      if (unstackBy->IsAlpha()) return key_text(*unstackBy, a) < key_text(*unstackBy, b);
      return unstackBy->Value(a) < unstackBy->Value(b);
    });
    for (int i : order)
      if (first.emplace(key_text(*unstackBy, i), i).second) valuesSeen.push_back({key_text(*unstackBy, i), i});
  }
  std::vector<std::string> columns;
  size_t longestValue = 0, longestName = 0;
  const bool leadingValue = pattern[0] == '?';
  for (const auto& [key, obs] : valuesSeen) {
    std::string text = column_text(*unstackBy, obs);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!usable_in_name(text, leadingValue)) {
      SetError(kErrUnstackBadValues);
      return nullptr;
    }
    columnOf[key] = static_cast<int>(columns.size());
    columns.push_back(text);
    longestValue = std::max(longestValue, text.size());
  }
  for (series* s : list) longestName = std::max(longestName, s->GetName().str().size());
  // The two marks disappear from the finished name, hence the 2 taken off: with "*_?", a name of 4
  // and a value of 2 characters the longest result has 4 + 2 + 3 - 2 = 7.
  if (longestName + longestValue + pattern.size() - 2 > kMaxObjectNameLength) {
    SetError(kErrUnstackNamesTooLong);
    return nullptr;
  }
  // The new page: one observation per combination of the observation identifiers.
  // The last observation identifier dates the new page when it shows dates or is the source
  // page's own date identifier (which holds dates whatever its display).
  const WFStructure* sourceStructure = source.Structure();
  const WFIrregular* sourceIrr =
      sourceStructure && sourceStructure->IsDatedIrregular() ? sourceStructure->Irregular() : nullptr;
  const series* sourceDateId = sourceIrr ? sourceIrr->IdSeries(sourceIrr->TimeIndex()) : nullptr;
  std::string crossText;
  vstring dateSpec;
  for (size_t k = 0; k < obsIds.size(); ++k) {
    const bool last = k + 1 == obsIds.size();
    // Only the last observation identifier can serve as the date; dates in any other position are
    // treated as cross-section identifiers.
    if (last && !idSeries[k]->IsAlpha() && (idSeries[k]->HoldsDates() || idSeries[k] == sourceDateId))
      dateSpec = vstring(obsIds[k]);
    else
      crossText += (crossText.empty() ? "" : " ") + obsIds[k];
  }
  workfile* page = create_page_from_ids(destination, source, dateSpec, vstring(crossText), vstring("@ALL"),
                                        request.pageName);
  if (!page) return nullptr;
  // The new row of each combination of observation identifiers.
  std::map<std::string, int> rowOf;
  std::vector<series*> newIds;
  // The new page is expected to carry the observation identifiers under their old names; they are
  // read back to learn which row each combination received.
  for (size_t k = 0; k < obsIds.size(); ++k) newIds.push_back(find_series(*page, obsIds[k]));
  for (series* s : newIds)
    if (!s) {
      SetErrorText(kErrInternal, vstring("unstack identifiers"), vstring());
      return nullptr;
    }
  for (int r = 0; r < page->ObsCount(); ++r) {
    std::string key;
    // These keys must be put together exactly as those of the source observations below, in the
    // same order and with the same separator, or the lookup finds nothing.
    for (series* s : newIds) key += key_text(*s, r) + '\x1f';
    rowOf[key] = r;
  }
  std::vector<int> rowOfObs(static_cast<size_t>(n), -1), columnOfObs(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    std::string key;
    for (size_t k = 0; k < obsIds.size(); ++k) key += key_text(*idSeries[k], i) + '\x1f';
    const auto it = rowOf.find(key);
    // Observations whose combination has no row keep -1 and are left out of the comparison and the
    // copying.
    rowOfObs[i] = it == rowOf.end() ? -1 : it->second;
    columnOfObs[i] = columnOf[key_text(*unstackBy, i)];
  }
  const int rows = page->ObsCount();
  for (series* s : list) {
    if (ErrorCode()) break;
    // Whether the series takes one value in each row (then it stays one series).
    bool constant = request.consolidate;
    std::vector<int> firstObs(static_cast<size_t>(rows), -1);
    // Each value is compared with the first one seen in its row, and the loop ends at the first
    // difference. Two missing values count as equal. Without consolidation the loop does not run
    // at all.
    for (int i = 0; i < n && constant; ++i) {
      const int r = rowOfObs[i];
      if (r < 0) continue;
      if (firstObs[r] < 0) {
        firstObs[r] = i;
        continue;
      }
      const int j = firstObs[r];
      constant = s->IsAlpha() ? static_cast<seriesAlpha*>(s)->GetText(i) == static_cast<seriesAlpha*>(s)->GetText(j)
                              : (s->Value(i) == s->Value(j) || (IsNA(s->Value(i)) && IsNA(s->Value(j))));
    }
    const int width = s->IsAlpha() ? static_cast<seriesAlpha*>(s)->Width() : 1;
    if (constant) {
      std::unique_ptr<series> target = same_kind(*page, *s, width);
      for (int r = 0; r < rows; ++r) copy_value(*target, r, s, firstObs[r]);
      target->SetName(s->GetName(), false);
      finish_copy(*page, *target, *s);
      page->AddObject(std::move(target));
      continue;
    }
    // Runs parallel to columns, so that columnOfObs can index it directly when the values are
    // copied.
    std::vector<series*> made;
    for (size_t c = 0; c < columns.size(); ++c) {
      vstring name(replaced(replaced(pattern, '*', s->GetName().str()), '?', columns[c]));
      name.upr();
      if (nobject* existing = page->FindObject(name, 0, false)) {
        if (existing->TypeCode() != s->TypeCode()) {
          SetErrorText(kErrOtherType, name, vstring("already exists and is a different type"));
          return nullptr;
        }
        page->DeleteObject(name, 0, false);
      }
      if (check_object_name(name.optr(), false) != 0) {
        SetErrorText(kErrUnstackCreate, name, vstring());
        return nullptr;
      }
      std::unique_ptr<series> target = same_kind(*page, *s, width);
      target->SetName(name, false);
      finish_copy(*page, *target, *s);
      // The pointer stays good after the move, since only ownership passes to the page and the
      // series itself stays where it is.
      made.push_back(target.get());
      page->AddObject(std::move(target));
    }
    // Cells for which the source has no observation keep the value the new series started with.
    for (int i = 0; i < n; ++i)
      if (rowOfObs[i] >= 0) copy_value(*made[columnOfObs[i]], rowOfObs[i], s, i);
    // The original name then stands for a group of the new columns, so they can still be addressed
    // together; if a column or another object already has that name, no group is made.
    if (!page->FindObject(s->GetName(), 0, false)) {
      auto group = std::make_unique<series_list>(page);
      std::string names;
      for (series* m : made) names += m->GetName().str() + " ";
      group->ParseNames(vstring(names), false, true, 0);
      group->SetName(s->GetName(), false);
      page->AddObject(std::move(group));
    }
  }
  return ErrorCode() ? nullptr : page;
}
