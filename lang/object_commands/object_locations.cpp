/*
 * Splits an object location into container, page and name, then finds the page it means. The text
 * is trimmed, unquoted and put in upper case outside quotes before it is cut from the left. A
 * named container is searched among the open workbooks; otherwise the search starts from the
 * command page. Whether the object itself exists is left to the caller.
 */
#include "lang/object_commands/object_locations.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_outside_quotes;

using namespace object_cmd;

namespace {

bool bad_location(const std::string& text) {
  SetErrorText(kErrBadObjectSpecification, vstring(text), vstring());
  return false;
}

}  // namespace

bool parse_object_location(ExecutionHandler& handler, const std::string& rawText, const std::string& defaultName,
                           ObjectLocation& out) {
  out = ObjectLocation{};
  const std::string text = upper_outside_quotes(strip_quotes(trim_spaces_and_tabs(rawText)));
  std::string rest = text;
  size_t colons = 0;
  while (colons < rest.size() && rest[colons] == ':') ++colons;
  if (colons > 4) return bad_location(text);
  if (colons > 0) {
    // Leading colons: an even count names the default database, an odd one the current workfile.
    if (colons % 2 == 0) out.database = true;
    rest.erase(0, colons);
  } else if (const size_t sep = rest.find("::"); sep != std::string::npos) {
    // BOOK::PAGE\X gives the container BOOK, the page PAGE and the name X. A second "::" is
    // refused below.
    out.container = rest.substr(0, sep);
    rest.erase(0, sep + 2);
    if (rest.find("::") != std::string::npos) return bad_location(text);
  }
  if (out.database) {
    SetErrorText(kErrNamedMessage, vstring("Databases are not available in this version of Tabrix (" + text + ")"),
                 vstring());
    return false;
  }
  if (const size_t slash = rest.rfind('\\'); slash != std::string::npos) {
    out.pageName = rest.substr(0, slash);
    rest.erase(0, slash + 1);
  }
  // An empty name or a lone * stands for the caller's default name.
  out.name = rest.empty() || rest == "*" ? upper_outside_quotes(defaultName) : rest;
  if (!out.container.empty()) {
    workbook* book = find_open_workbook(vstring(out.container));
    // Without a page name, the workbook's current page is used. An unknown workbook and an unknown
    // page both end as a bad location.
    out.page = !book ? nullptr : out.pageName.empty() ? book->CurrentPage() : book->FindPage(vstring(out.pageName));
    if (!out.page) return bad_location(text);
    return true;
  }
  ObjectHolder* current = require_command_page(handler);
  if (!current) return false;
  if (out.pageName.empty()) {
    out.page = current;
    return true;
  }
  workfile* page = as_workfile_page(current);
  workbook* book = page ? open_workbook_of_page(page) : nullptr;
  // The page's own workbook is the fallback when the lookup among the open ones finds none.
  if (!book && page) book = page->Workbook();
  out.page = book ? book->FindPage(vstring(out.pageName)) : nullptr;
  if (!out.page) return bad_location(text);
  return true;
}
