/*
 * Refreshes, breaks, switches off and on, and lists the connections through which series get their
 * values: formulas, external sources and links to pages. refresh_links and break_links walk the
 * current page or the whole book, let scope_objects pick candidates and LinkScope::Applies filter
 * them, then handle the objects one by one. A switched-off link looks like a plain series but
 * keeps its text in the source record and its former kind in PreviousKind(); switch_link_on needs
 * both to bring it back.
 */
#include "data/workfile/page_links.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/series_source.h"
#include "data/workfile/page.h"
#include "data/workfile/page_recalculation.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::lower_outside_quotes;

namespace {

bool is_url(const std::string& path) {
  const std::string p = lower_ascii(path);
  return p.rfind("http:", 0) == 0 || p.rfind("https:", 0) == 0 || p.rfind("ftp:", 0) == 0;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);
}

series* as_series(nobject& obj) { return obj.TypeCode() == kTypeLinkObject ? nullptr : dynamic_cast<series*>(&obj); }

// Recognises a switched-off link: the series now has a plain numeric or text kind, while the kind
// it had before and its source record remain.
bool saved_kind_is(const nobject& obj, int kind) {
  auto* s = dynamic_cast<const series*>(&obj);
  return s && obj.TypeCode() != kTypeLinkObject && (s->Kind() == kSeriesNumeric || s->Kind() == kSeriesText) &&
         s->PreviousKind() == kind && series_source_of(obj);
}

bool current_formula(const nobject& obj) { return obj.TypeCode() != kTypeLinkObject && series_formula_of(obj); }

bool current_external(const nobject& obj) {
  auto* s = dynamic_cast<const series*>(&obj);
  return s && obj.TypeCode() != kTypeLinkObject && (s->Kind() == kSeriesDbLink || s->Kind() == kSeriesDsLink) &&
         series_source_of(obj);
}

// The objects of the scope on one page: every object, or those the listed names match.
std::vector<nobject*> scope_objects(workfile& page, const LinkScope& scope) {
  // The pointers are collected before any work starts, so the callers' loops do not run over
  // page.Objects() while links on the page are refreshed or broken.
  std::vector<nobject*> out;
  if (scope.scope == kLinkScopeListed) {
    page.SelectObjects(out, scope.listed, vstring("*"), false);
    return out;
  }
  for (const auto& obj : page.Objects())
    if (obj) out.push_back(obj.get());
  return out;
}

void refresh_page(workfile& page, const LinkScope& scope, std::string& failures) {
  bool formulas = false;
  for (nobject* obj : scope_objects(page, scope)) {
    if (ErrorCode()) return;
    if (!scope.Applies(*obj)) continue;
    // Formulas are only noted here and computed after the loop, when the external sources and page
    // links they may use have had their refresh.
    if (current_formula(*obj)) {
      formulas = true;
      continue;
    }
    const bool external = current_external(*obj);
    const vstring text = external ? series_source_of(*obj)->Text() : vstring();
    // A failed external source adds its text to the list, e.g. "db::gdp, db::cpi", and the loop
    // goes on; a page link that fails is not listed.
    if (!refresh_object_quietly(*obj, scope.explicitRequest) && external) {
      if (!failures.empty()) failures += ", ";
      failures += text.str();
    }
  }
  // Formulas of the page are computed together, in their order of dependence.
  if (formulas && !ErrorCode()) {
    CurrentWorkfileScope current(&page);
    update_all_page(page);
    // Errors of the formulas are dropped, since a pending error would stop refresh_links before
    // the next page.
    ClearError();
  }
}

}  // namespace

bool object_is_formula(const nobject& obj) { return current_formula(obj) || saved_kind_is(obj, kSeriesExpression); }

bool object_is_external_link(const nobject& obj) {
  return current_external(obj) || saved_kind_is(obj, kSeriesDbLink) || saved_kind_is(obj, kSeriesDsLink);
}

bool object_is_page_link(const nobject& obj) { return obj.TypeCode() == kTypeLinkObject; }

// Starts from the default flags. Given objects, the scope narrows to the names of those that are
// linked; if none is, or no list is given, scopeValue stays. The name list is cut at
// kMaxLinkScopeList characters.
void LinkScope::Init(int scopeValue, const std::vector<nobject*>* objects) {
  *this = LinkScope();
  scope = scopeValue;
  if (!objects) return;
  std::string names;
  for (nobject* obj : *objects)
    if (obj && (current_external(*obj) || current_formula(*obj) || object_is_page_link(*obj)))
      names += obj->GetName().str() + " ";
  if (names.empty()) return;
  listed = vstring(names.substr(0, kMaxLinkScopeList));
  scope = kLinkScopeListed;
}

// Page links are decided first, and after them only series and alpha objects count. For an
// external series that also has a formula, the databaseLinks flag decides.
bool LinkScope::Applies(const nobject& obj) const {
  if (object_is_page_link(obj)) return linkObjects;
  if (obj.TypeCode() != kTypeSeriesObject && obj.TypeCode() != kTypeAlphaObject) return false;
  if (current_external(obj)) return databaseLinks;
  if (current_formula(obj)) return formulae;
  return false;
}

// Reports failure only through the result: the error state is cleared on the way out, so a caller
// must deal with an error of its own before calling.
bool refresh_object_quietly(nobject& obj, bool explicitRequest) {
  bool ok = true;
  if (auto* link = dynamic_cast<seriesLink*>(&obj)) {
    // Acquire and ReleaseLink are a pair, and the values are looked at between them; no cached
    // values means the link failed.
    link->Acquire();
    ok = link->CachedValues() != nullptr;
    link->ReleaseLink();
  } else if (auto* s = as_series(obj); s && current_external(*s)) {
    ok = refresh_series_source(*s, explicitRequest) && !ErrorCode();
    if (ok)
      if (SeriesSourceRecord* record = series_source_of(*s)) record->SetRefreshed(unix_time_now());
  }
  if (ErrorCode()) ok = false;
  ClearError();
  return ok;
}

void refresh_links(workbook& book, const LinkScope& scope) {
  if (ErrorCode()) return;
  std::string failures;
  workfile* current = book.CurrentPage();
  if (scope.scope == kLinkScopeAllPages) {
    for (int i = 0; i < book.PageCount() && !ErrorCode(); ++i) {
      workfile* page = book.PageAt(i);
      book.SetCurrentPage(page);
      CurrentWorkfileScope active(page);
      refresh_page(*page, scope, failures);
    }
    // The loop made other pages current, so the caller's page is put back, also when an error
    // ended the loop early.
    book.SetCurrentPage(current);
  } else if (current) {
    refresh_page(*current, scope, failures);
  }
  if (!ErrorCode() && !failures.empty()) SetErrorText(kErrRefreshFailures, vstring(), vstring(failures));
}

// For a page link the result is whatever unlink_link_series returns, so a caller that goes on
// using the object should take the result and not obj.
nobject* break_object_link(workfile& page, nobject& obj) {
  if (ErrorCode()) return nullptr;
  if (auto* link = dynamic_cast<seriesLink*>(&obj)) {
    CurrentWorkfileScope active(link->Page());
    return unlink_link_series(*link);
  }
  series* s = as_series(obj);
  if (!s) return &obj;
  // Receives a copy of the definition before the formula or record is emptied, because the history
  // entry below needs it.
  std::string former;
  if (const SeriesFormula* formula = series_formula_of(*s)) {
    former = formula->Expression();
    set_series_formula_text(*s, std::string());
  } else if (const SeriesSourceRecord* source = series_source_of(*s)) {
    former = source->Definition();
    set_series_source_record(*s, std::string(), 0);
  } else {
    return &obj;
  }
  s->ClearSource();
  // Clearing comes before AddHistory, or the entry with the former definition would be lost too.
  s->ClearHistory();
  s->AddHistory(vstring(lower_outside_quotes(former)), false);
  s->MarkModified();
  page.MarkChanged();
  return &obj;
}

void break_links(workbook& book, const LinkScope& scope) {
  if (ErrorCode()) return;
  auto break_page = [&](workfile& page) {
    for (nobject* obj : scope_objects(page, scope)) {
      if (ErrorCode()) return;
      if (scope.Applies(*obj)) break_object_link(page, *obj);
    }
  };
  workfile* current = book.CurrentPage();
  if (scope.scope == kLinkScopeAllPages) {
    for (int i = 0; i < book.PageCount() && !ErrorCode(); ++i) {
      workfile* page = book.PageAt(i);
      book.SetCurrentPage(page);
      CurrentWorkfileScope active(page);
      break_page(*page);
    }
    book.SetCurrentPage(current);
  } else if (current) {
    break_page(*current);
  }
  book.SetModified(true);
}

void switch_link_off(workfile& page, nobject& obj) {
  // A page link has no off state here and is broken for good.
  if (object_is_page_link(obj)) {
    break_object_link(page, obj);
    return;
  }
  series* s = as_series(obj);
  if (!s) return;
  if (const SeriesFormula* formula = series_formula_of(*s)) {
    const std::string text = formula->Expression();
    // The expression is put into the source record, where switch_link_on reads it back. The kind
    // is set before ClearSource; object_is_formula and switch_link_on later look for
    // kSeriesExpression in PreviousKind().
    set_series_source_record(*s, text, 0);
    s->SetKind(kSeriesExpression);
    s->ClearSource();
  } else if (current_external(*s)) {
    s->ClearSource();
  } else {
    return;
  }
  page.MarkChanged();
}

void switch_link_on(workfile& page, nobject& obj) {
  series* s = as_series(obj);
  // Only a plain series with a source record can be switched on; an external link that is already
  // active is left alone.
  if (!s || !series_source_of(*s) || (s->Kind() != kSeriesNumeric && s->Kind() != kSeriesText)) return;
  const int saved = s->PreviousKind();
  const std::string text = series_source_of(*s)->Definition();
  if (saved == kSeriesExpression) {
    // text was copied beforehand, since the record is emptied before the expression is set as the
    // formula; the page is then recalculated as the current one.
    set_series_source_record(*s, std::string(), 0);
    set_series_formula_text(*s, text);
    CurrentWorkfileScope active(&page);
    update_all_page(page);
  } else if (saved == kSeriesDbLink || saved == kSeriesDsLink) {
    if (!s->IsAlpha()) s->SetKind(saved);
    refresh_series_source(*s, true);
  } else {
    return;
  }
  page.MarkChanged();
}

// For a series this removes a formula and a source record alike, where break_object_link takes one
// of them, and writes no former text to the history, which stays unless clearHistory is set.
void clear_link_information(workfile& page, nobject& obj, bool clearHistory) {
  if (object_is_page_link(obj)) {
    break_object_link(page, obj);
    return;
  }
  series* s = as_series(obj);
  if (!s) return;
  if (series_formula_of(*s)) set_series_formula_text(*s, std::string());
  if (series_source_of(*s)) set_series_source_record(*s, std::string(), 0);
  s->ClearSource();
  if (clearHistory) s->ClearHistory();
  page.MarkChanged();
}

void LinkSource::AddObject(nobject* obj, workfile* page) {
  // objects and pages run in parallel, so both grow together; an object already listed is skipped.
  if (std::find(objects.begin(), objects.end(), obj) != objects.end()) return;
  objects.push_back(obj);
  pages.push_back(page);
}

void split_database_link_spec(const vstring& spec, vstring& source, vstring& name) {
  const std::string text = spec.str();
  const size_t sep = text.find("::");
  // The first "::" separates: "DB::GDP" gives "db" and "gdp", and "a::b::c" gives "a" and "b::c".
  // Without one the whole spec is the source, its case unchanged.
  if (sep == std::string::npos) {
    source = spec;
    name = vstring();
    return;
  }
  source = vstring(lower_ascii(text.substr(0, sep)));
  name = vstring(lower_ascii(text.substr(sep + 2)));
}

void split_file_link_spec(const vstring& spec, vstring& path, vstring& name, vstring& options, vstring& format) {
  const SourceSpec parsed(spec);
  path = vstring(lower_ascii(parsed.Location().str()));
  name = vstring(lower_ascii(parsed.Name().str()));
  options = parsed.ImportArguments();
  format = parsed.ImportType();
}

void list_page_sources(workfile& page, std::vector<LinkSource>& sources) {
  CurrentWorkfileScope active(&page);
  auto add = [&](const vstring& name, const vstring& type, nobject* obj) {
    // One entry is kept per source name, regardless of case, and the first object found sets its
    // type. sources may already hold entries from other pages.
    for (LinkSource& s : sources)
      if (lower_ascii(s.name.str()) == lower_ascii(name.str())) {
        s.AddObject(obj, &page);
        return;
      }
    LinkSource s;
    s.name = name;
    s.type = type;
    s.AddObject(obj, &page);
    sources.push_back(s);
  };
  for (const auto& holder : page.Objects()) {
    nobject* obj = holder.get();
    if (!obj) continue;
    if (object_is_formula(*obj)) {
      add(page.Name(), vstring("page"), obj);
    } else if (auto* link = dynamic_cast<seriesLink*>(obj)) {
      add(link->Spec().sourcePage, vstring("page"), obj);
    } else if (object_is_external_link(*obj)) {
      const vstring text = series_source_of(*obj)->Text();
      auto* s = static_cast<series*>(obj);
      // A switched-off link is sorted by the kind it had before.
      const int kind = (s->Kind() == kSeriesNumeric || s->Kind() == kSeriesText) ? s->PreviousKind() : s->Kind();
      if (kind == kSeriesDbLink && !is_dataset_link_text(text)) {
        vstring source, name;
        split_database_link_spec(text, source, name);
        if (source.isNull()) continue;
        // Without a database registry a name is known only as a file.
        const std::string type = is_url(source.str()) ? "url" : file_exists(source.str()) ? "file" : "(unknown)";
        add(source, vstring(type), obj);
      } else {
        vstring path, name, options, format;
        split_file_link_spec(text, path, name, options, format);
        if (path.isNull()) continue;
        // Read from the spec again because path is in lower case, and a file lookup can depend on
        // case.
        const std::string location = SourceSpec(text).Location().str();
        const std::string where = is_url(location) ? "url" : file_exists(location) ? "file" : "file (missing)";
        add(path, format.isNull() ? vstring(where) : format, obj);
      }
    }
  }
}
