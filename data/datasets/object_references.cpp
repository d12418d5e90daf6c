/*
 * Turns reference texts such as workfile::page\object into pointers to open workfiles, pages and
 * objects. find_object_ref relies on resolve_page_ref to split the text and find the page, which
 * in turn asks find_open_workfile for the workfile. Empty parts fall back to the current workfile
 * and its current page; a part that cannot be found gives null.
 */
#include "data/datasets/object_references.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/base/wildcard.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

std::string unquote(std::string s) {
  s = trim_white_space(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

// All names are tried before any path, so a workfile's name wins over another's file path.
workbook* find_open_workfile(const vstring& name, bool fromLast) {
  const std::string wanted = unquote(name.str());
  if (wanted.empty()) return current_workbook();
  std::vector<workbook*> books = open_workbook_list();
  if (fromLast) std::reverse(books.begin(), books.end());
  for (workbook* b : books)
    if (open_workbook_name(b).caselessEqual(vstring(wanted))) return b;
  // An absolute name replaces the default folder in this join. With the folder /data,
  // "sub/../demo" becomes /data/demo.wf1 after the extension and the normalizing, which works on
  // the text alone.
  std::filesystem::path path = std::filesystem::path(object_environment().DefaultFolder().str()) / wanted;
  if (!path.has_extension()) path += ".wf1";
  for (workbook* b : books)
    if (!b->Path().isNull() && vstring(b->Path()).caselessEqual(vstring(path.lexically_normal().string()))) return b;
  return nullptr;
}

// With objectName given, a::b\x yields object X on page b of a, and a::x yields object X on the
// current page of a. With split as well, b\x means page b of the current workfile, and a bare x is
// an object. Without objectName, a::b names a page. The caller's reference is cut down to what
// precedes the object.
workfile* resolve_page_ref(vstring& reference, vstring* objectName, vstring* pageName, bool split) {
  std::string ref = reference.str();
  std::string page;
  bool pageFound = false;
  if (trim_white_space(ref).empty()) {
    if (objectName) *objectName = vstring();
    workbook* book = current_workbook();
    return book ? book->CurrentPage() : nullptr;
  }
  if (objectName) {
    *objectName = vstring();
    const size_t slash = ref.rfind('\\');
    const size_t colons = ref.rfind("::");
    const bool bySlash = slash != std::string::npos && (colons == std::string::npos || slash > colons);
    if (bySlash) {
      const std::string before = ref.substr(0, slash);
      if (before.find("::") != std::string::npos) {
        *objectName = vstring(upper_ascii(trim_white_space(ref.substr(slash + 1))));
        ref = before;
      } else if (split) {
        *objectName = vstring(upper_ascii(trim_white_space(ref.substr(slash + 1))));
        page = trim_white_space(before);
        pageFound = true;
        ref.clear();
      }
      // Otherwise the whole text is a workfile path.
    } else if (colons != std::string::npos) {
      *objectName = vstring(upper_ascii(trim_white_space(ref.substr(colons + 2))));
      ref = ref.substr(0, colons);
    } else if (split) {
      *objectName = vstring(upper_ascii(trim_white_space(ref)));
      ref.clear();
    }
    reference = vstring(ref);
  }
  std::string bookName = ref;
  if (!pageFound) {
    const size_t colons = ref.find("::");
    if (colons != std::string::npos) {
      page = trim_white_space(ref.substr(colons + 2));
      bookName = ref.substr(0, colons);
    }
  }
  workbook* book = trim_white_space(bookName).empty() ? current_workbook() : find_open_workfile(vstring(bookName), false);
  if (!book) return nullptr;
  if (page.empty()) return book->CurrentPage();
  if (page.find_first_of("*?") == std::string::npos) return book->FindPage(vstring(page));
  // A page pattern needs pageName to report which page was chosen, the first match in page order.
  if (!pageName) return nullptr;
  for (int i = 0; i < book->PageCount(); ++i)
    if (match_text(book->PageAt(i)->Name().optr(), page.c_str(), true)) {
      *pageName = book->PageAt(i)->Name();
      return book->PageAt(i);
    }
  return nullptr;
}

// Works on a copy, since resolving rewrites the reference. The page is handed back even when the
// object is not found.
nobject* find_object_ref(const vstring& reference, workfile** page) {
  vstring ref = reference;
  vstring object;
  workfile* p = resolve_page_ref(ref, &object, nullptr, true);
  if (page) *page = p;
  return p && !object.isNull() ? p->FindObject(object, 0, false) : nullptr;
}
