// Lists of a page's objects by name pattern and type word.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// These codes lie above the 1 to 49 that type_codes scans, so that function adds them by name and
// type_matches mostly settles them through the object's own predicates.
constexpr int kTypeFormulaCode = 52;
constexpr int kTypeDbLinkSelection = 212;
constexpr int kTypeDsLinkSelection = 221;
constexpr size_t kMaxTypeCodes = 20;

// Runs of separators yield no empty words; a comma separates only when commas is set, otherwise it
// stays part of the word.
std::vector<std::string> split_words(const std::string& text, bool commas) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) || (commas && c == ',')) {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

// The type codes of the type words; false (error 1559) at a word that names none.
bool type_codes(const vstring& typeWords, std::vector<int>& codes, bool& any) {
  any = false;
  for (const std::string& word : split_words(typeWords.str(), true)) {
    const std::string w = upper_ascii(word);
    // The star does not end the loop, so a bad word after it still raises the error.
    if (w == "*") {
      any = true;
      continue;
    }
    const size_t before = codes.size();
    // Each code is kept once, and codes beyond kMaxTypeCodes are dropped without an error.
    auto add = [&codes](int code) {
      if (codes.size() < kMaxTypeCodes && std::find(codes.begin(), codes.end(), code) == codes.end())
        codes.push_back(code);
    };
    // The scan goes on after a match, so one word can stand for several codes; codes without a
    // word are passed over.
    for (int code = 1; code <= 49; ++code) {
      const vstring name = object_type_word(code, false);
      if (!name.isNull() && upper_ascii(name.str()) == w) add(code);
    }
    if (w == "FORMULA" || w == "FRML") add(kTypeFormulaCode);
    if (w == "DBLINK") add(kTypeDbLinkSelection);
    if (w == "DSLINK") add(kTypeDsLinkSelection);
    if (codes.size() == before && codes.size() < kMaxTypeCodes) {
      SetErrorText(kErrBadTypeWord, vstring(), vstring("\"") + vstring(word) + "\"");
      return false;
    }
  }
  return true;
}

// Code 0 accepts every object, and some codes accept related types one way only: code 36 takes an
// object of type 41, but code 41 does not take one of type 36. For types 44 and 15 the object's
// predicates decide.
bool type_matches(const nobject& obj, int code) {
  const int t = obj.TypeCode();
  if (code == 0 || code == t) return true;
  if (t == 45 && obj.IsSeries() && static_cast<const series&>(obj).DataKind() == code) return true;
  if (code == 4 && t == 19) return true;
  if (code == 36 && t >= 40 && t <= 43) return true;
  if (t == 44 || t == 15) {
    if (code == kTypeFormulaCode) return obj.IsFormula();
    if (code == kTypeDbLinkSelection) return obj.IsDbLink();
    if (code == kTypeDsLinkSelection) return obj.IsDataSetLink();
  }
  return false;
}

}  // namespace

// A bad type word empties out; otherwise matches are appended to what out already holds. Patterns
// are handled one by one, so an object that fits two of them is listed twice.
void workfile::SelectObjects(std::vector<nobject*>& out, const vstring& patterns, const vstring& typeWords,
                             bool builtins) {
  std::vector<int> codes;
  bool any = false;
  if (!type_codes(typeWords, codes, any)) {
    out.clear();
    return;
  }
  // An empty code list keeps every object, which is how both "*" and an empty type text select all
  // types.
  if (any) codes.clear();
  for (const std::string& pattern : split_words(patterns.str(), true)) {
    if (ErrorCode()) return;
    const std::string p = upper_ascii(pattern);
    // C and RESID asked for by their exact names are found even when the caller leaves built-ins
    // out.
    const bool withBuiltins = builtins || p == "C" || p == "RESID";
    std::vector<nobject*> matched;
    MatchObjects(matched, vstring(p), false, withBuiltins, true);
    for (nobject* obj : matched) {
      const bool keep = codes.empty() || std::any_of(codes.begin(), codes.end(), [obj](int c) { return type_matches(*obj, c); });
      if (keep) out.push_back(obj);
    }
  }
}

// Names come in lower case in selection order, each followed by a space, the last one too.
vstring object_names_text(workfile& page, const vstring& patterns, const vstring& typeWords, bool builtins) {
  std::vector<nobject*> objects;
  page.SelectObjects(objects, patterns, typeWords, builtins);
  vstring out;
  for (nobject* obj : objects) {
    vstring name = obj->GetName();
    name.lwr();
    out += name + " ";
  }
  return out;
}
