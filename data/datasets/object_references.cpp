#include "data/datasets/object_references.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "core/base/wildcard.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"

namespace {

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string unquote(std::string s) {
  s = trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

workbook* find_open_workfile(const vstring& name, bool fromLast) {
  const std::string wanted = unquote(name.str());
  if (wanted.empty()) return current_workbook();
  std::vector<workbook*> books = open_workbook_list();
  if (fromLast) std::reverse(books.begin(), books.end());
  for (workbook* b : books)
    if (open_workbook_name(b).caselessEqual(vstring(wanted))) return b;
  std::filesystem::path path = std::filesystem::path(object_environment().DefaultFolder().str()) / wanted;
  if (!path.has_extension()) path += ".wf1";
  for (workbook* b : books)
    if (!b->Path().isNull() && vstring(b->Path()).caselessEqual(vstring(path.lexically_normal().string()))) return b;
  return nullptr;
}

workfile* resolve_page_ref(vstring& reference, vstring* objectName, vstring* pageName, bool split) {
  std::string ref = reference.str();
  std::string page;
  bool pageFound = false;
  if (trim(ref).empty()) {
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
        *objectName = vstring(upper(trim(ref.substr(slash + 1))));
        ref = before;
      } else if (split) {
        *objectName = vstring(upper(trim(ref.substr(slash + 1))));
        page = trim(before);
        pageFound = true;
        ref.clear();
      }
      // Otherwise the whole text is a workfile path.
    } else if (colons != std::string::npos) {
      *objectName = vstring(upper(trim(ref.substr(colons + 2))));
      ref = ref.substr(0, colons);
    } else if (split) {
      *objectName = vstring(upper(trim(ref)));
      ref.clear();
    }
    reference = vstring(ref);
  }
  std::string bookName = ref;
  if (!pageFound) {
    const size_t colons = ref.find("::");
    if (colons != std::string::npos) {
      page = trim(ref.substr(colons + 2));
      bookName = ref.substr(0, colons);
    }
  }
  workbook* book = trim(bookName).empty() ? current_workbook() : find_open_workfile(vstring(bookName), false);
  if (!book) return nullptr;
  if (page.empty()) return book->CurrentPage();
  if (page.find_first_of("*?") == std::string::npos) return book->FindPage(vstring(page));
  if (!pageName) return nullptr;
  for (int i = 0; i < book->PageCount(); ++i)
    if (match_text(book->PageAt(i)->Name().optr(), page.c_str(), true)) {
      *pageName = book->PageAt(i)->Name();
      return book->PageAt(i);
    }
  return nullptr;
}

nobject* find_object_ref(const vstring& reference, workfile** page) {
  vstring ref = reference;
  vstring object;
  workfile* p = resolve_page_ref(ref, &object, nullptr, true);
  if (page) *page = p;
  return p && !object.isNull() ? p->FindObject(object, 0, false) : nullptr;
}
