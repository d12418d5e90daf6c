/*
 * Creates, selects, deletes and renames pages of the current workfile. Each command requires an
 * open workfile, reads its words and leaves the change to the workbook, which owns the current
 * page. Creation by identifiers is passed on to the page data commands. Deleting can close the
 * workfile along with its last page, so code that runs after a deletion must fetch the current
 * workbook again.
 */
#include "lang/workfile_commands/page_commands.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_create.h"
#include "lang/command/command_capture.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/object_commands/command_objects.h"
#include "lang/workfile_commands/page_data_commands.h"
#include "lang/workfile_commands/workfile_command_options.h"
#include "lang/workfile_commands/workfile_command_support.h"

namespace {


// The identifier options are tested first, because their words are series and page names which the
// frequency and range parser would misread. Otherwise the text becomes a request, with the current
// page given to the parser, and the page is made from it.
void pagecreate(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  for (const char* word : {"i", "id", "byid", "idcross", "idunion", "idintersect"})
    if (parts.options.Has(word)) {
      pagecreate_by_ids(parts);
      return;
    }
  if (parts.options.Has("?")) {
    SetError(kErrBatchIncomplete);
    return;
  }
  WorkfileCreateRequest request;
  if (!parse_workfile_request(vstring(parts.rest), true, vstring(), vstring(parts.options.Value("page")),
                              current_workfile(), request))
    return;
  create_page_in(*current_workbook(), request);
}

// Only the first word is used. A backslash marks "workfile\page", which may lie in another open
// workfile and so goes to the wider selection; a plain name is sought in the current workfile
// alone.
void pageselect(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrPageNameMissing);
    return;
  }
  if (words.front().find('\\') != std::string::npos) {
    select_open_workfile(vstring(words.front()));
    return;
  }
  workbook& book = *current_workbook();
  workfile* page = book.FindPage(vstring(words.front()));
  if (!page) {
    SetErrorText(kErrPageNotFound, vstring(words.front()), vstring());
    return;
  }
  book.SetCurrentPage(page);
}

// Page numbers count from 1 and PageAt from 0, so "2" selects PageAt(1). The number must use up
// the whole word: "2a" stops at the a and is refused, as are 0 and a number above the page count.
void pageselect_by_number(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  workbook& book = *current_workbook();
  char* end = nullptr;
  const long n = words.empty() ? 0 : std::strtol(words.front().c_str(), &end, 10);
  if (words.empty() || !end || *end || n < 1 || n > book.PageCount()) {
    SetError(kErrInvalidPageNumber);
    return;
  }
  book.SetCurrentPage(book.PageAt(static_cast<int>(n - 1)));
}

// Deletes one page; the workfile closes with its last page.
bool delete_page(workbook& book, const vstring& name) {
  // Program bindings to the page are released while the page still exists; after DeletePage they
  // could no longer be found through it.
  if (workfile* page = book.FindPage(name)) release_program_bindings(*page);
  if (!book.DeletePage(name)) return false;
  // Once this closes the workfile, the caller's reference to book must not be used again.
  if (book.PageCount() == 0) close_open_workbook(&book);
  else set_current_workbook(&book);
  return true;
}

// Without names it deletes the current page, and only this form records the command when cmdstr is
// given.
void pagedelete(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const bool noerr = parts.options.Has("noerr");
  workbook& book = *current_workbook();
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    if (delete_page(book, book.CurrentPage()->Name()) && parts.options.Has("cmdstr"))
      record_command(handler, "pagedelete");
    return;
  }
  // Names are handled one at a time against the workfile current at that moment. An unknown name
  // is skipped with noerr and otherwise stops the command; pages deleted before it stay deleted.
  for (const std::string& word : words) {
    workbook* current = current_workbook();
    if (!current) return;  // the last page went, and the workfile with it
    if (!current->FindPage(vstring(word))) {
      if (noerr) continue;
      SetErrorText(kErrPageNotFound, vstring(word), vstring());
      return;
    }
    if (!delete_page(*current, vstring(word))) return;
  }
}

void pagerename(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.size() < 2) {
    // No words at all means the page name is missing; one word means the new name is.
    SetError(words.empty() ? kErrPageNameMissing : kErrBatchIncomplete);
    return;
  }
  // validate_page_name returns nonzero for a name it rejects, so the rename is reached only with
  // an acceptable new name.
  if (validate_page_name(vstring(words[1]), true)) return;
  current_workbook()->RenamePage(vstring(words[0]), vstring(words[1]));
}

}  // namespace

// PAGESELECT and PAGESELECTID are separate commands, so a page whose name is a number can still be
// selected by name.
void register_page_commands() {
  register_command("PAGECREATE", pagecreate, kPageCreateOptions);
  register_command("PAGESELECT", pageselect, kNoOptions);
  register_command("PAGESELECTID", pageselect_by_number, kNoOptions);
  register_command("PAGEDELETE", pagedelete, kPageDeleteOptions);
  register_command("PAGERENAME", pagerename, kNoOptions);
}
