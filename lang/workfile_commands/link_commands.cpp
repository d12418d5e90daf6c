/*
 * Declares links, refreshes them and breaks them, for named objects, one page or the whole
 * workfile. Each command first settles the page it works on and the workfile behind it, then hands
 * a link object or a scope to the data layer. Refreshing can call back into this layer: a dataset
 * link is renewed by running an import command, which needs the handler of the refresh in
 * progress. That handler sits in a file-level pointer which is set only around the refresh call.
 */
#include "lang/workfile_commands/link_commands.h"

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series_source.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_links.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_split.h"
#include "lang/command/execution_handler.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

using namespace object_cmd;

namespace {

// The handler of the refresh command that runs, for the IMPORT commands of dataset links.
ExecutionHandler* g_refreshing = nullptr;

// The callback installed with set_source_import_runner. It runs the command under the handler of
// the current refresh and reports success by the error state; outside a refresh there is no
// handler, so it refuses with a message.
bool run_import(const vstring& command) {
  if (!g_refreshing) {
    SetErrorText(kErrNamedMessage, vstring("Dataset links are refreshed by PAGEREFRESH or WFREFRESH"),
                 vstring());
    return false;
  }
  run_command(*g_refreshing, command);
  return ErrorCode() == 0;
}

// Asks the page for its workfile first and searches the open workfiles when the page has none
// recorded. command_page has checked that this is not null, so the commands dereference the result
// directly.
workbook* book_of(workfile& page) { return page.Workbook() ? page.Workbook() : open_workbook_of_page(&page); }

// Returns the page the command applies to, or null with the command to be abandoned. A holder that
// is no workfile page, or a page without a workfile, counts as no workfile.
workfile* command_page(ExecutionHandler& handler) {
  ObjectHolder* holder = require_command_page(handler);
  if (!holder) return nullptr;
  workfile* page = as_workfile_page(holder);
  if (!page || !book_of(*page)) {
    SetError(kErrNoWorkfile);
    return nullptr;
  }
  return page;
}

// LINK name[.LINKTO(options) spec]: an existing link is reused, a new one placed under the name.
void link_declare(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  workfile* page = command_page(handler);
  if (!page) return;
  ObjectMethodParts split;
  if (!split_object_method(parts.rest, split)) return;
  const std::string name = upper_ascii(split.object);
  if (name.empty()) {
    // The untitled link window has no place in the terminal.
    SetError(kErrBatchIncomplete);
    return;
  }
  nobject* existing = page->FindObject(vstring(name), 0, false);
  // A name that is not found is the normal case of a new link, so an error left by the lookup must
  // not stop the declaration.
  ClearError();
  if (existing && existing->TypeCode() != kTypeLinkObject) {
    SetErrorText(kErrWrongType, vstring(name), vstring());
    return;
  }
  // The plain declaration has no method, and LINKTO is the one method accepted: "link x.sheet" is
  // refused before the page changes.
  const bool linkTo = split.method == "LINKTO";
  if (!split.method.empty() && !linkTo) {
    SetErrorText(kErrNotValidView, vstring(split.method), vstring(name));
    return;
  }
  // The options are read before a link is created, so a bad option leaves no new object behind.
  CommandOptions options;
  if (linkTo && !options.Fill(split.optionWords, kLinkSpecOptions, "LINKTO")) return;
  // An existing link takes the new specification in place; without LINKTO the declaration leaves
  // it as it is. The removal of a failed link further down does not apply to it.
  if (auto* link = dynamic_cast<seriesLink*>(existing)) {
    if (linkTo) link->ParseSpec(vstring(split.rest), options);
    return;
  }
  if (!valid_object_name(name)) {
    SetErrorText(kErrIllegalName, vstring(name), vstring());
    return;
  }
  auto link = std::make_unique<seriesLink>(*page);
  if (!link->SetName(vstring(name), true)) return;
  // The raw pointer is taken before the move, because link is empty once AddObject has the object
  // and the specification is parsed only after the link is on its page.
  seriesLink* placed = link.get();
  if (!page->AddObject(std::move(link))) return;
  // A new link whose specification fails leaves the page again.
  if (linkTo && !placed->ParseSpec(vstring(split.rest), options)) {
    // The specification's error is put aside for the deletion and restored afterwards, so the user
    // sees why the link failed and not an outcome of the clean-up.
    ErrorState saved;
    SaveError(saved);
    ClearError();
    page->DeleteObject(vstring(name), 0, false);
    RestoreError(saved);
  }
}

// UNLINK names...: every named object breaks its link; without names, in a program, every
// object of the page (the Break Links dialog is not available in the terminal).
void unlink_objects_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  workfile* page = command_page(handler);
  if (!page) return;
  std::vector<nobject*> chosen;
  for (const std::string& word : command_words(parts.rest)) {
    const std::vector<nobject*> found = match_objects(*page, upper_ascii(word));
    // A pattern that matches nothing is passed over, but a plain name that is not found ends the
    // command. Since the names are all resolved before the first link is broken, such an error
    // changes nothing.
    if (found.empty() && !has_wildcards(word)) {
      SetErrorText(kErrNotDefined, vstring(upper_ascii(word)), vstring());
      return;
    }
    chosen.insert(chosen.end(), found.begin(), found.end());
  }
  // Without names the command reaches the entire page, so it is accepted only from a program.
  if (parts.rest.empty()) {
    if (!command_in_program()) {
      SetError(kErrBatchIncomplete);
      return;
    }
    chosen = page_objects(*page);
  }
  // Names first: breaking a link replaces its object.
  std::vector<vstring> names;
  for (nobject* obj : chosen) names.push_back(obj->GetName());
  for (const vstring& name : names) {
    if (ErrorCode()) return;
    // Each object is looked up again by name, as the pointers in chosen may be stale after an
    // earlier break. A name that no longer exists is skipped.
    nobject* obj = page->FindObject(name, 0, false);
    ClearError();
    if (obj) break_object_link(*page, *obj);
  }
  if (!ErrorCode()) book_of(*page)->SetModified(true);
}

// Shared by PAGEREFRESH and WFREFRESH. Words after the command narrow a page refresh to the listed
// links; with the all-pages scope they are not looked at.
void refresh_with_scope(ExecutionHandler& handler, const CommandParts& parts, int scopeValue) {
  if (ErrorCode()) return;
  workfile* page = command_page(handler);
  if (!page) return;
  LinkScope scope;
  scope.Init(scopeValue, nullptr);
  if (scopeValue == kLinkScopePage && !parts.rest.empty()) {
    // A list that is too long is refused whole, since cutting it would leave links out without
    // notice.
    if (parts.rest.size() > kMaxLinkScopeList) {
      SetError(kErrStringTooLong);
      return;
    }
    scope.scope = kLinkScopeListed;
    scope.listed = vstring(upper_outside_quotes(parts.rest));
  }
  // The previous handler is put back instead of null, so a refresh started from within another one
  // leaves the outer refresh able to run its remaining imports.
  ExecutionHandler* saved = g_refreshing;
  g_refreshing = &handler;
  refresh_links(*book_of(*page), scope);
  g_refreshing = saved;
}

void pagerefresh_command(ExecutionHandler& handler, const CommandParts& parts) {
  refresh_with_scope(handler, parts, kLinkScopePage);
}

void wfrefresh_command(ExecutionHandler& handler, const CommandParts& parts) {
  refresh_with_scope(handler, parts, kLinkScopeAllPages);
}

// Shared by PAGEUNLINK and WFUNLINK; unlike UNLINK it takes no names, and the scope alone decides
// which links break.
void unlink_with_scope(ExecutionHandler& handler, int scopeValue) {
  if (ErrorCode()) return;
  workfile* page = command_page(handler);
  if (!page) return;
  LinkScope scope;
  scope.Init(scopeValue, nullptr);
  break_links(*book_of(*page), scope);
}

void pageunlink_command(ExecutionHandler& handler, const CommandParts&) { unlink_with_scope(handler, kLinkScopePage); }

void wfunlink_command(ExecutionHandler& handler, const CommandParts&) {
  unlink_with_scope(handler, kLinkScopeAllPages);
}

}  // namespace

// The link kind, its record reader and the import runner are installed along with the commands, so
// links in files and dataset refreshes depend on this call too.
void register_link_commands() {
  register_link_object_kind();
  register_link_record_reader();
  set_source_import_runner(run_import);
  register_command("LINK", link_declare, kNoOptions);
  register_command("UNLINK", unlink_objects_command, kNoOptions);
  register_command("PAGEREFRESH", pagerefresh_command, kNoOptions);
  register_command("WFREFRESH", wfrefresh_command, kNoOptions);
  register_command("PAGEUNLINK", pageunlink_command, kNoOptions);
  register_command("WFUNLINK", wfunlink_command, kNoOptions);
}
