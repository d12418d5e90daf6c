/*
 * Copies series values through a list of row numbers, so that row i of the destination holds
 * source row observations[i]; sample_observations makes such a list from a sample text. The
 * identifier functions name the series that describe a page's rows: page_identifiers may add one
 * to the page, and varying_identifiers then drops those that hold a single value. New pages and
 * objects are built under unique_ptr and handed to their workbook or page, so the raw pointers
 * returned are not the caller's to delete. Failures stay in the global error state.
 */
#include "data/workfile/page_copy_support.h"

#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/page_restructure_checks.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "platform/tabrixcommon/na.h"

bool sample_observations(workfile& page, const vstring& text, std::vector<int>& out) {
  // Cleared before the error test, so a failed call leaves no rows of an earlier sample behind.
  out.clear();
  if (ErrorCode()) return false;
  vstring spec(text);
  spec.trim();
  if (spec.isNull()) spec = "@ALL";
  spec.uprnq();
  sample smpl(&page, spec);
  if (ErrorCode()) return false;
  for (int i = 0; i < page.ObsCount(); ++i)
    if (smpl.IsIncluded(i)) out.push_back(i);
  return true;
}

std::vector<std::pair<int, int>> cross_section_rows(const workfile& page) {
  const WFStructure& layout = *page.Structure();
  // A page without observations gives {0, -1}, over which a loop from first to last runs zero
  // times.
  if (!layout.IsPanel()) return {{0, page.ObsCount() - 1}};
  std::vector<std::pair<int, int>> rows;
  for (int k = 0; k < layout.SectionCount(); ++k) {
    int first = 0, last = 0;
    // A section without a range is left out, so a position in the result need not be the section
    // number.
    if (layout.SectionRange(k, first, last)) rows.emplace_back(first, last);
  }
  return rows;
}

double observation_date_value(workfile& page, int i) { return date_number(page.Structure()->ObsDate(i, false)); }

vstring free_object_name(workfile& page, const vstring& base, bool keepIfFree) {
  vstring name(base);
  name.upr();
  if (keepIfFree && !name.isNull() && !page.FindObject(name, 0, false)) return name;
  return page.LookupName(name);
}

PageIdentifiers page_identifiers(workfile& page, bool reuseDateSeries) {
  PageIdentifiers ids;
  WFStructure* structure = page.Structure();
  if (structure->UseIrregular() && structure->Irregular()) {
    const WFIrregular* irr = structure->Irregular();
    // Walked from the last identifier to the first to put the outermost name first: with three
    // identifiers and the date at index 0, cross receives name 2 and then name 1.
    for (int k = irr->IdCount() - 1; k >= 0; --k) {
      if (k == irr->TimeIndex())
        ids.date = irr->IdName(k);
      else
        ids.cross.push_back(irr->IdName(k));
    }
    return ids;
  }
  if (structure->IsUnstructured()) return ids;
  if (reuseDateSeries)
    if (series* existing = page.FindDateSeries()) {
      ids.date = existing->GetName();
      return ids;
    }
  auto s = std::make_unique<series>(page);
  s->SetName(free_object_name(page, "OBSID", true), false);
  for (int i = 0; i < page.ObsCount(); ++i) s->SetValue(i, observation_date_value(page, i));
  ids.date = s->GetName();
  ids.created = true;
  page.AddObject(std::move(s));
  return ids;
}

bool series_is_constant(workfile& page, const vstring& name) {
  nobject* obj = page.FindObject(name, 0, false);
  if (!obj || !obj->IsSeries()) return true;
  const auto* s = static_cast<const series*>(obj);
  const int n = page.ObsCount();
  if (s->IsAlpha()) {
    const auto* alpha = static_cast<const seriesAlpha*>(s);
    for (int i = 1; i < n; ++i)
      if (!(alpha->GetText(i) == alpha->GetText(0))) return false;
    return true;
  }
  // Starts at row 0, unlike the text loop, so that an NA in the first row is caught: a one-row
  // page holding NA is not constant, while a page without rows is.
  for (int i = 0; i < n; ++i)
    if (IsNA(s->Value(i)) || s->Value(i) != s->Value(0)) return false;
  return true;
}

void varying_identifiers(workfile& page, const PageIdentifiers& ids, vstring& crossText, vstring& dateText) {
  std::string cross;
  // The names are joined by single blanks: A, B and C with B constant give "A C".
  for (const vstring& name : ids.cross)
    if (!series_is_constant(page, name)) cross += (cross.empty() ? "" : " ") + name.str();
  crossText = vstring(cross);
  dateText = !ids.date.isNull() && !series_is_constant(page, ids.date) ? ids.date : vstring();
}

void copy_series_attributes(series& target, const series& source) {
  target.SetFormatCode(source.FormatCode());
  target.CopyLabelFrom(source, false);
}

series* copy_series_values(workfile& destination, const series& source, const vstring& name,
                           const std::vector<int>& observations) {
  std::unique_ptr<series> copy;
  const int k = static_cast<int>(observations.size());
  if (source.IsAlpha()) {
    const auto& from = static_cast<const seriesAlpha&>(source);
    auto alpha = std::make_unique<seriesAlpha>(destination, std::max(from.Width(), 1));
    for (int i = 0; i < k && i < destination.ObsCount(); ++i) alpha->SetText(i, from.GetText(observations[i]));
    copy = std::move(alpha);
  } else {
    copy = std::make_unique<series>(destination);
    // Stops at the shorter of the list and the destination; destination rows past the list keep
    // the value they were created with.
    for (int i = 0; i < k && i < destination.ObsCount(); ++i) copy->SetValue(i, source.Value(observations[i]));
  }
  copy->SetName(name, false);
  copy_series_attributes(*copy, source);
  if (!source.ValueMapName().isNull()) {
    copy->SetValueMapName(source.ValueMapName());
    // The value map comes along only when the destination has no object of that name; one already
    // there is kept, even if its contents differ.
    if (!destination.FindObject(source.ValueMapName(), 0, false) && source.Page())
      if (nobject* map = source.Page()->FindObject(source.ValueMapName(), 0, false))
        if (nobject* mapCopy = map->Copy()) {
          mapCopy->SetName(map->GetName(), false);
          destination.AddObject(std::unique_ptr<nobject>(mapCopy));
        }
  }
  series* raw = copy.get();
  destination.AddObject(std::move(copy));
  return raw;
}

workfile* add_undated_page(workbook& book, const vstring& name, int count) {
  auto page = std::make_unique<workfile>(&book);
  if (!page->InitializeUndated(count)) return nullptr;
  workfile* raw = page.get();
  book.AddPage(std::move(page));
  book.AssignPageName(*raw, name.isNull() ? vstring("Untitled") : name);
  book.SetCurrentPage(raw);
  return raw;
}

nobject* copy_object_into(workfile& destination, nobject& source, const vstring& name) {
  if (ErrorCode()) return nullptr;
  std::unique_ptr<nobject> copy;
  if (source.TypeCode() == kTypeGroupObject) {
    auto group = std::make_unique<series_list>(&destination);
    // The group is rebuilt from its member text, because its members have to be found in the
    // destination, not in the source page.
    if (!group->ParseNames(static_cast<var_list&>(source).GetText(false, false), false, true, 0)) return nullptr;
    copy = std::move(group);
  } else if (source.TypeCode() == kTypeSampleObject) {
    auto smpl = std::make_unique<sample>(&destination, static_cast<sample&>(source).Spec());
    if (ErrorCode()) ClearError();  // a specification that does not apply here leaves the sample as it came out
    copy = std::move(smpl);
  } else {
    copy.reset(source.Copy());
    if (!copy) return nullptr;
  }
  copy->SetName(name, false);
  copy->CopyLabelFrom(source, false);
  nobject* raw = copy.get();
  destination.AddObject(std::move(copy));
  // The object already belongs to the destination here, even when a pending error makes the result
  // null.
  return ErrorCode() ? nullptr : raw;
}
