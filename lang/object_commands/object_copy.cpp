#include "lang/object_commands/object_copy.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "core/objects/view_object.h"
#include "data/datasets/import_panel_copy.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/link_match_plan.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/link_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/temporal_disaggregation.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_fetch.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_split.h"
#include "lang/object_commands/command_objects.h"
#include "lang/object_commands/object_data_copies.h"
#include "lang/object_commands/object_locations.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

using namespace object_cmd;

namespace {

struct PendingCopy {
  std::unique_ptr<nobject> copy;
  std::string name;
};

bool is_series_kind(const nobject& obj) {
  const int t = obj.TypeCode();
  return t == kObjSeries || t == kObjAlpha || t == kObjLink;
}

// A new copy of the object with its label; null with the error set when the kind cannot be copied.
std::unique_ptr<nobject> make_copy(nobject& source, ObjectHolder& destination) {
  nobject* copy = copy_data_object(source, destination);
  if (ErrorCode()) return nullptr;
  if (!copy) {
    // A table copies as its frozen copy, the copy its view freezes into.
    auto* view = dynamic_cast<viewObject*>(&source);
    if (view && source.TypeCode() == kObjTable) copy = view->FreezeView();
    else copy = source.Copy();
  }
  if (!copy) {
    if (!ErrorCode())
      SetErrorText(kErrNamedMessage, vstring(source.GetName().str() + " (" + source.TypeWord().str() +
                                             ") cannot be copied in this version of Tabrix"), vstring());
    return nullptr;
  }
  copy->SetNameRaw("");
  copy->CopyLabelFrom(source, true);
  return std::unique_ptr<nobject>(copy);
}

workbook* workbook_holding(workfile& page) { return page.Workbook() ? page.Workbook() : open_workbook_of_page(&page); }

// What a copy between two pages takes from the command: the identifier words after the
// destination (a match merge; none: by date with frequency conversion), or the indicator series
// named after "@INDICATOR" (by date), the link options of the command, and whether the copies
// stay links (LINK).
struct PageCopySpec {
  std::string identifiers;
  std::string indicator;
  CommandOptions linkOptions;
  bool keepLink = false;
};

// A copy by date whose low-to-high conversion distributes the source by an indicator method
// (Denton, Chow-Lin, Litterman) or names indicator series: the copy takes the conversion by dates
// that FETCH (and a link with these methods) uses, with the indicators of the destination page. routed receives whether this way applies; the copy is
// null with routed set when it failed (error pending).
std::unique_ptr<nobject> copy_by_indicator_method(nobject& source, workfile& sourcePage, workfile& destination,
                                                  const PageCopySpec& spec, bool& routed) {
  routed = false;
  auto* values = dynamic_cast<series*>(&source);
  if (!values || source.TypeCode() == kObjLink || !spec.identifiers.empty()) return nullptr;
  if (!sourcePage.IsDated() || !destination.IsDated() || link_is_high_to_low(sourcePage, destination)) return nullptr;
  LinkSpecFields fields;
  if (!parse_link_spec(vstring(sourcePage.Name().str() + "\\" + source.GetName().str()), spec.linkOptions, fields)) {
    routed = true;
    return nullptr;
  }
  if (fields.linkType != kLinkByDate) return nullptr;
  int up = (fields.conversion >> 8) & 0x1F;
  if (up == 0) up = (values->ConversionMethods() >> 8) & 0x1F;
  DisaggregationRequest unused;
  if (spec.indicator.empty() && !disaggregation_request_of_method(up, unused)) return nullptr;
  routed = true;
  IndicatorSpec indicator;
  indicator.rho = fields.conversionArgument;
  if (!spec.indicator.empty() && !resolve_indicator_series(destination, vstring(spec.indicator), indicator))
    return nullptr;
  std::unique_ptr<series> copy;
  if (values->IsAlpha())
    copy = std::make_unique<seriesAlpha>(destination, std::max(static_cast<seriesAlpha*>(values)->Width(), 1));
  else
    copy = std::make_unique<series>(destination);
  if (!convert_series_by_dates(destination, *values, fields.conversion, indicator, *copy)) return nullptr;
  copy->SetNameRaw("");
  copy->CopyLabelFrom(source, true);
  return copy;
}

// A series of another page copied into destination: the values of a link to it, computed by the
// link's frequency conversion or match merge; with keepLink (pages of one workbook only) the link
// itself.
std::unique_ptr<nobject> copy_series_between_pages(nobject& source, workfile& sourcePage, workfile& destination,
                                                   const PageCopySpec& spec) {
  if (!spec.keepLink) {
    bool routed = false;
    std::unique_ptr<nobject> copy = copy_by_indicator_method(source, sourcePage, destination, spec, routed);
    if (routed) return copy;
  }
  auto link = std::make_unique<seriesLink>(destination);
  const bool otherWorkfile = workbook_holding(sourcePage) != workbook_holding(destination);
  if (otherWorkfile && spec.keepLink) {
    SetErrorText(kErrNamedMessage, vstring("Links reach pages of the same workfile only; " + source.GetName().str() +
                                           " was not linked"), vstring());
    return nullptr;
  }
  if (otherWorkfile) link->SetForeignSourcePage(&sourcePage);
  std::string text = sourcePage.Name().str() + "\\" + source.GetName().str();
  if (!spec.identifiers.empty()) text += " " + spec.identifiers;
  // A link keeps its indicator (and refuses it when computed); a copy of another conversion
  // (high to low, or a method without indicators) has no use for it.
  if (spec.keepLink && !spec.indicator.empty()) text += " @INDICATOR \"" + spec.indicator + "\"";
  if (!link->ParseSpec(vstring(text), spec.linkOptions)) return nullptr;
  std::unique_ptr<nobject> copy;
  if (spec.keepLink) {
    copy = std::move(link);
  } else {
    link->Acquire();
    const series* values = link->CachedValues();
    if (!values) {
      // Why the link has no values: its error, else the first lines of its report.
      std::string why = link->LastErrorText().str();
      if (why.empty())
        for (const vstring& line : link->Report()) why += (why.empty() ? "" : " ") + line.str();
      SetErrorText(kErrNamedMessage, vstring(source.GetName().str() + " could not be copied: " + why), vstring());
    } else if (values->IsAlpha()) {
      copy = std::make_unique<seriesAlpha>(static_cast<const seriesAlpha&>(*values), 0);
    } else {
      copy = std::make_unique<series>(*values, 0);
    }
    link->ReleaseLink();
    if (!copy) return nullptr;
  }
  copy->SetNameRaw("");
  copy->CopyLabelFrom(source, true);
  return copy;
}

// The destination name of one source: wildcards left over are error 480, a bad name error 17.
bool destination_name(const std::string& sourceName, const ObjectLocation& from, const ObjectLocation& to,
                      std::string& out) {
  if (!apply_name_pattern(sourceName, from.name, to.name, out)) return false;
  out = upper_ascii(out);
  if (has_wildcards(out)) {
    SetErrorText(kErrWildcardsNotAllowed, vstring(out), vstring("in Copy destination."));
    return false;
  }
  if (!valid_object_name(out)) {
    SetErrorText(kErrIllegalName, vstring(out), vstring());
    return false;
  }
  return true;
}

// Gives the copy its name in the page, replacing what held it unless the mode protects it.
// The object placed, or null.
nobject* place_copy(ObjectHolder& page, PendingCopy& pending, CopyMode mode) {
  nobject* existing = page.FindObject(vstring(pending.name));
  if (existing && mode == CopyMode::Protect) return nullptr;
  if (existing && !existing->CanReplace()) {
    SetErrorText(kErrAlreadyExists, vstring(pending.name), vstring());
    return nullptr;
  }
  if (!place_replacing(page, *pending.copy, pending.name)) return nullptr;
  return pending.copy.release();
}

// A numeric series without one observation (alpha series always stay).
bool is_empty_numeric_series(const nobject& obj) {
  const auto* s = dynamic_cast<const series*>(&obj);
  if (!s || !s->IsNumeric()) return false;
  for (int t = 0; t < s->Length(); ++t)
    if (!IsNA(s->Value(t))) return false;
  return true;
}

void copy_objects(const ObjectLocation& from, const ObjectLocation& to, CopyMode mode, bool noErrors, bool dropEmpty,
                  const PageCopySpec& pageCopy) {
  const std::vector<nobject*> sources = match_objects(*from.page, from.name);
  if (sources.empty()) {
    if (!has_wildcards(from.name)) SetErrorText(kErrNotDefined, vstring(from.name), vstring());
    return;
  }
  const bool samePage = from.page == to.page;
  auto failed = [&] {
    if (!ErrorCode()) return false;
    if (!noErrors || ErrorCode() == 1) return true;
    ClearError();
    return false;
  };
  std::vector<PendingCopy> copies;
  for (nobject* source : sources) {
    PendingCopy pending;
    if (!destination_name(source->GetName().str(), from, to, pending.name)) {
      if (failed()) return;
      continue;
    }
    if (samePage && pending.name == source->GetName().str()) continue;
    if (!samePage && is_series_kind(*source)) {
      workfile* sourcePage = as_workfile_page(from.page);
      workfile* destinationPage = as_workfile_page(to.page);
      if (!sourcePage || !destinationPage) {
        SetErrorText(kErrNotDefined, vstring(source->GetName()), vstring());
        if (failed()) return;
        continue;
      }
      pending.copy = copy_series_between_pages(*source, *sourcePage, *destinationPage, pageCopy);
    } else {
      pending.copy = make_copy(*source, *to.page);
    }
    if (!pending.copy) {
      if (failed()) return;
      continue;
    }
    copies.push_back(std::move(pending));
  }
  std::vector<nobject*> placed;
  for (PendingCopy& pending : copies) {
    if (nobject* obj = place_copy(*to.page, pending, mode)) placed.push_back(obj);
    if (failed()) return;
  }
  // DROPEMPTY: series that ended up without observations go again once the command succeeded.
  if (dropEmpty)
    for (nobject* obj : placed)
      if (is_empty_numeric_series(*obj)) delete_from_page(*to.page, *obj);
}

}  // namespace

CopyMode copy_mode_of(const CommandParts& parts) {
  if (parts.options.Has("p")) return CopyMode::Protect;
  if (parts.options.Has("m")) return CopyMode::Merge;
  if (parts.options.Has("o")) return CopyMode::Overwrite;
  return CopyMode::None;
}

void copy_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  const std::vector<std::string> words = command_words(parts.rest);
  // Without a source the Object Copy dialog would ask; the terminal takes the program path.
  if (words.empty()) return;
  ObjectLocation from;
  if (!parse_object_location(handler, words[0], "*", from)) return;
  const std::string destination = words.size() > 1 ? words[1] : std::string();
  if ((destination.empty() || destination == "*") && from.pageName.empty() && from.container.empty()) return;
  ObjectLocation to;
  if (!parse_object_location(handler, destination, from.name, to)) return;
  PageCopySpec pageCopy;
  if (words.size() > 2) {
    // Identifier words (match merge) only mean something between workfile pages.
    if (from.page == to.page) {
      SetError(kErrExtraCopyArgument);
      return;
    }
    const bool indicator = upper_ascii(words[2]).rfind("@INDICATOR", 0) == 0;
    std::string& text = indicator ? pageCopy.indicator : pageCopy.identifiers;
    for (size_t i = indicator ? 3 : 2; i < words.size(); ++i)
      text += (text.empty() ? "" : " ") + (indicator ? strip_quotes(words[i]) : words[i]);
    if (indicator && pageCopy.indicator.empty()) {
      SetError(kErrBadIndicatorSeries);
      return;
    }
  }
  pageCopy.keepLink = parts.options.Has("link");
  pageCopy.linkOptions = parts.options;
  copy_objects(from, to, copy_mode_of(parts), parts.options.Has("noerr"), parts.options.Has("dropempty"),
               pageCopy);
}

namespace {

// An import into a panel page: every object of the engine's page, under the import's copy options.
bool copy_imported_objects(workfile& source, workfile& destination, const std::vector<std::string>& options) {
  CommandParts parts;
  parts.word = "COPY";
  if (!parts.options.Fill(options, kObjectCopyOptions, "COPY")) return false;
  ObjectLocation from, to;
  from.page = &source;
  from.name = "*";
  to.page = &destination;
  to.name = "*";
  PageCopySpec pageCopy;
  // The engine's workfile is closed after the copy, so the copies hold values, never links to it.
  pageCopy.linkOptions = parts.options;
  copy_objects(from, to, copy_mode_of(parts), false, false, pageCopy);
  return !ErrorCode();
}

}  // namespace

void register_object_copy_commands() {
  register_command("COPY", copy_command, kObjectCopyOptions);
  set_import_object_copier(copy_imported_objects);
}
