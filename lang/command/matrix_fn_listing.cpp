// Word lists of names, files and file contents: @WFLOOKUP/@WLOOKUP (objects of the current page
// by pattern and type), @GETNEXTNAME (a free object name), @WDIR (files or folders matching a
// path), @WREAD (the words of a text file), @TABLENAMES (the pages or tables in a data file) and
// @WEXPAND (the value combinations of series as conditions).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fnmatch.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_library.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/categorical_expansion.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/attribute_search.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "lang/command/element_args.h"
#include "lang/command/function_args_texts.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

enum Id : int {
  kTableNames = 1746, kWExpand = 1758, kWfLookup = 1759, kWDir = 1760, kWRead = 1763, kGetNextName = 1764,
  kAttrNames = 1819, kAttrVals = 1820, kWfAttrNames = 1821, kWfAttrVals = 1822,
};

constexpr int kDataTableKind = 1;  // a table of the library's own bookkeeping, not listed

workfile* required_page() {
  auto* page = dynamic_cast<workfile*>(evaluator_host().CurrentPage());
  if (!page) SetError(kErrNoWorkfile);
  return page;
}

// A word of a list, in double quotes when it holds a blank.
std::string list_word(const std::string& word) {
  return word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
}

std::string join_words(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += list_word(w);
  }
  return out;
}

// Files (F, or nothing), folders (D) or both (FD) of the path's folder whose names match its last
// part ("*" and "?" wildcards), sorted.
std::vector<std::string> folder_listing(const std::string& path, std::string what) {
  for (char& c : what) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool files = what.empty() || what.find('F') != std::string::npos;
  const bool folders = what.find('D') != std::string::npos;
  std::filesystem::path p(path.empty() ? "*" : path);
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) p /= "*";
  const std::string pattern = p.filename().string();
  const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const bool isFolder = it->is_directory(ec);
    if ((isFolder && !folders) || (!isFolder && !files)) continue;
    const std::string name = it->path().filename().string();
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The words of a text, separated by sep (and line ends); a field in double quotes keeps its
// separators. Blank separation runs several blanks together.
std::vector<std::string> split_fields(const std::string& text, char sep) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  auto flush = [&] {
    if (any || !word.empty()) words.push_back(word);
    word.clear();
    any = false;
  };
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == '\n' || c == '\r')) {
      if (any || !word.empty()) flush();
    } else if (!quoted && (c == sep || (sep == ' ' && c == '\t'))) {
      if (sep != ' ' || any || !word.empty()) flush();
    } else {
      word += c;
    }
  }
  flush();
  words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
  return words;
}

// The separator @WREAD uses: by the option, or a tab outside quotes in the text, else commas.
char wread_separator(std::string option, const std::string& text) {
  for (char& c : option) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (option == "T" || option == "TAB") return '\t';
  if (option == "," || option == "C" || option == "COMMA") return ',';
  if (!option.empty()) return ' ';
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    else if (c == '\t' && !quoted) return '\t';
  }
  return ',';
}

// The pages of a workfile file, or the tables of a foreign data file, each after one blank (a
// name holding white space in double quotes); empty with the error pending.
vstring table_names(const vstring& file) {
  std::string ext = std::filesystem::path(file.str()).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string out;
  if (ext == ".wf1" || ext == ".wf2" || ext == ".wf") {
    std::unique_ptr<workbook> book = open_workbook(file);
    if (!book) return vstring();
    for (int i = 0; i < book->PageCount(); ++i) out += " " + book->PageAt(i)->Name().str();
    return vstring(out);
  }
  DsetEntryLock lock(0);
  DsHandle handle = nullptr;
  if (!ds_check(tbio::DsOpenDataset(&handle, -1, file.optr(), 0, 0, "", "", "", 10, 30, nullptr, 0, 0, 0, 0)))
    return vstring();
  int count = 0;
  if (ds_check(tbio::DsGetTableCount(handle, &count))) {
    for (int i = 0; i < count && !ErrorCode(); ++i) {
      char name[256] = {}, description[256] = {};
      int kind = 0;
      if (!ds_check(tbio::DsGetTableInfo(handle, name, sizeof name, description, sizeof description, &kind, i))) break;
      if (kind == kDataTableKind || std::string(name) == "<data table>") continue;
      if (!out.empty()) out += ' ';
      out += list_word(name);
    }
  }
  ErrorHolder keep;  // closing does not hide an error of the listing
  tbio::DsCloseDataset(handle);
  return vstring(out);
}

// @WEXPAND(x1, x2, ... [, sample]): the combinations of the series' values over the sample as
// conditions "X1=v AND X2=w", blank-separated.
ObjectRef expand_conditions(Node& node) {
  workfile* page = required_page();
  if (!page) return {};
  std::string names, sampleText;
  for (int i = 0; i < node.ChildCount() && !ErrorCode(); ++i) {
    ObjectRef value = eval_arg(node, i, true);
    const int kind = object_ref_type(value);
    if (ErrorCode() == kErrInvalidIndex || (!ErrorCode() && !value.obj)) {
      ClearError();
      SetError(kErrExpandArguments);
    } else if (!ErrorCode()) {
      const bool last = i == node.ChildCount() - 1;
      if (kind == kObjSeries || kind == kObjAlpha) names += value.obj->GetName().str() + " ";
      else if (last && (kind == kObjString || kind == kObjStringObj)) sampleText = object_ref_text(value).str();
      else if (last && kind == kObjSample) sampleText = static_cast<sample*>(value.obj)->GetSpec(false).str();
      else SetError(kErrExpandArguments);
    }
    object_ref_release(value);
  }
  if (ErrorCode()) return {};
  series_list list(page);
  ListParseOptions options;
  options.allowDuplicate = true;
  if (!list.Parse(vstring(names), options)) return {};
  const vstring conditions = category_list(list, vstring(sampleText));
  return ErrorCode() ? ObjectRef{} : make_string_value(conditions);
}

// The optional text argument i, or fallback when absent or empty.
vstring optional_text(Node& node, int i, const char* fallback) {
  vstring text = node.ChildCount() > i && !ErrorCode() ? eval_arg_string(node, i, false) : vstring();
  return text.str().empty() ? vstring(fallback) : text;
}

// The pages a text names (commas or blanks; the current page when empty); false with error 866
// for a page the workbook lacks.
bool named_pages(workfile& current, const vstring& text, std::vector<workfile*>& pages) {
  std::string words = text.str();
  std::replace(words.begin(), words.end(), ',', ' ');
  std::istringstream in(words);
  const workbook* book = current.Workbook() ? current.Workbook() : current_workbook();
  for (std::string word; in >> word;) {
    workfile* page = word == "<>" ? &current : book ? book->FindPage(vstring(word)) : nullptr;
    if (!page && same_page_name(current.Name(), vstring(word))) page = &current;
    if (!page) {
      SetErrorText(kErrPageNotFound, vstring(word), vstring());
      return false;
    }
    pages.push_back(page);
  }
  if (pages.empty()) pages.push_back(&current);
  return true;
}

// @ATTRNAMES/@ATTRVALS (attribute pattern [, objects [, match mode]]) and @WFATTRNAMES/@WFATTRVALS
// (attribute pattern [, objects [, pages [, match mode]]]): the distinct attribute names or values
// of the matching objects, sorted; empty without a workfile.
ObjectRef attribute_listing(Node& node) {
  const int id = node.kind;
  const bool overPages = id == kWfAttrNames || id == kWfAttrVals;
  if (!check_argument_count(node, 1, overPages ? 4 : 3)) return {};
  const vstring attributes = eval_arg_string(node, 0, true);
  const vstring objects = optional_text(node, 1, "*");
  const vstring pageText = overPages ? optional_text(node, 2, "") : vstring();
  const int modeArg = overPages ? 3 : 2;
  const int mode = node.ChildCount() > modeArg && !ErrorCode() ? eval_arg_int(node, modeArg, 0, false) : 0;
  if (ErrorCode()) return {};
  workfile* current = dynamic_cast<workfile*>(evaluator_host().CurrentPage());
  if (!current) return make_string_value(vstring());
  std::vector<workfile*> pages;
  if (!named_pages(*current, pageText, pages)) return {};
  std::vector<vstring> found;
  for (workfile* page : pages)
    search_attributes(*page, id == kAttrVals || id == kWfAttrVals, objects, attributes, mode, found);
  if (ErrorCode()) return {};
  std::vector<std::string> words;
  for (const vstring& w : found) words.push_back(w.str());
  std::sort(words.begin(), words.end());
  return make_string_value(vstring(join_words(words)));
}

ObjectRef listing_function(Node& node) {
  const int id = node.kind;
  switch (id) {
    case kWExpand: return expand_conditions(node);
    case kAttrNames:
    case kAttrVals:
    case kWfAttrNames:
    case kWfAttrVals: return attribute_listing(node);
    case kTableNames: return element_text_function(node, table_names);
    case kGetNextName: {
      if (!check_argument_count(node, 1, 1)) return {};
      workfile* page = required_page();
      const vstring name = page ? eval_arg_string(node, 0, true) : vstring();
      if (ErrorCode()) return {};
      if (!name.str().empty() && !page->FindObject(name, 0, false)) return make_string_value(name);
      return make_string_value(page->LookupName(name));
    }
    case kWfLookup: {
      if (!check_argument_count(node, 1, 4)) return {};
      workfile* page = required_page();
      const vstring patterns = page ? eval_arg_string(node, 0, true) : vstring();
      const vstring types = optional_text(node, 1, "*");
      const vstring condition = optional_text(node, 2, "");
      const int mode = node.ChildCount() > 3 && !ErrorCode() ? eval_arg_int(node, 3, 0, false) : 0;
      if (ErrorCode()) return {};
      // Without a condition every selected object counts, in page order; with one, the objects
      // whose attributes match it, sorted.
      vstring names = condition.str().empty() ? object_names_text(*page, patterns, types, false)
                                              : objects_with_attribute(*page, patterns, condition, types, mode);
      names.lwr();  // both forms give the names as the plain listing does
      return ErrorCode() ? ObjectRef{} : make_string_value(names.trim());
    }
    case kWDir: {
      if (!check_argument_count(node, 1, 2)) return {};
      const vstring path = eval_arg_string(node, 0, true);
      const vstring what = node.ChildCount() > 1 && !ErrorCode() ? eval_arg_string(node, 1, false) : vstring();
      if (ErrorCode()) return {};
      return make_string_value(vstring(join_words(folder_listing(path.str(), what.str()))));
    }
    default: {
      if (!check_argument_count(node, 1, 2)) return {};
      const vstring file = eval_arg_string(node, 0, true);
      const vstring option = node.ChildCount() > 1 && !ErrorCode() ? eval_arg_string(node, 1, false) : vstring();
      if (ErrorCode()) return {};
      std::ifstream in(file.str(), std::ios::binary);
      if (!in) {
        SetErrorText(kErrUnableToRead, vstring("\"" + file.str() + "\""), vstring());
        return {};
      }
      std::ostringstream text;
      text << in.rdbuf();
      vstring upper = option;
      upper.upr();
      if (upper.str() == "RAW") return make_string_value(vstring(text.str()));
      return make_string_value(vstring(join_words(split_fields(text.str(), wread_separator(option.str(), text.str())))));
    }
  }
}

}  // namespace

void register_listing_functions() {
  register_function_family({kTableNames, kWExpand, kWfLookup, kWDir, kWRead, kGetNextName, kAttrNames, kAttrVals,
                            kWfAttrNames, kWfAttrVals},
                           listing_function);
}
