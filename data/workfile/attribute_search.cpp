/*
 * Flattens each object's label into name and value pairs and runs two searches over them. One
 * collects distinct attribute names or values, the other the names of objects that meet a
 * condition. Both let the page select the objects first and then put each pair through the same
 * pattern test, so they agree on what a match is. Problems with a condition are reported through
 * the shared error state, with an empty text as the result.
 */
#include "data/workfile/attribute_search.h"

#include <algorithm>
#include <string>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/wildcard.h"
#include "core/objects/nob_label.h"
#include "core/objects/nobject.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

namespace {

using tabrix::common::split_words;
using tabrix::common::upper_ascii;

std::vector<std::string> list_words(const vstring& text) {
  return split_words(text.str(), tabrix::common::WordRules{.quotes = true, .commas = true});
}

bool wildcard(const vstring& text, const vstring& pattern) {
  return wildcard_match(text.optr(), text.len(), pattern.optr(), pattern.len(), true);
}

bool contains_caseless(const std::vector<vstring>& set, const vstring& word) {
  const std::string u = upper_ascii(word.str());
  return std::any_of(set.begin(), set.end(), [&u](const vstring& s) { return upper_ascii(s.str()) == u; });
}

}  // namespace

std::vector<std::pair<vstring, vstring>> label_attributes(const nobject& obj) {
  std::vector<std::pair<vstring, vstring>> out;
  auto add = [&out](const char* name, const vstring& value) {
    // Attributes with an empty value are dropped here, so no search can find an object by one.
    if (!value.str().empty()) out.emplace_back(vstring(name), value);
  };
  add("Description", obj.AttributeText("Description"));
  add("Display_name", obj.AttributeText("Display_name"));
  add("Remarks", obj.AttributeText("Remarks"));
  // Reading the label without creating it changes nothing.
  if (const nobLabel* label = const_cast<nobject&>(obj).GetLabel(false))
    for (const vstring& line : label->attributes) {
      const vstring name = attribute_line_name(line);
      if (!name.str().empty()) add(name.str().c_str(), attribute_line_value(line));
    }
  return out;
}

bool attribute_pattern_matches(const vstring& text, const vstring& pattern, int matchMode) {
  // Tested before the mode, so an empty pattern passes even under a mode that otherwise matches
  // nothing.
  if (pattern.str().empty()) return true;
  if (matchMode == 0) return pattern.str() == "*" || wildcard(text, pattern);
  if (matchMode == 1) return upper_ascii(text.str()) == upper_ascii(pattern.str());
  return false;
}

void search_attributes(workfile& page, bool values, const vstring& objectPatterns, const vstring& attributePatterns,
                       int matchMode, std::vector<vstring>& out) {
  std::vector<std::string> patterns = list_words(objectPatterns);
  if (patterns.empty()) patterns.push_back("*");
  std::vector<std::string> attributes = list_words(attributePatterns);
  // One empty word passes every attribute; with no word at all the loop below would find nothing.
  if (attributes.empty()) attributes.emplace_back();
  for (const std::string& pattern : patterns) {
    // Checked once per object pattern. What earlier patterns added stays in out on an early
    // return.
    if (ErrorCode() || CheckBreak()) return;
    std::vector<nobject*> objects;
    page.SelectObjects(objects, vstring(pattern), vstring("*"), false);
    for (const std::string& word : attributes)
      for (const nobject* obj : objects)
        for (const auto& [name, value] : label_attributes(*obj)) {
          if (!attribute_pattern_matches(name, vstring(word), matchMode)) continue;
          const vstring& kept = values ? value : name;
          // The spelling met first is kept: with "Units" in out, "UNITS" is not added. Entries the
          // caller left in out count as well.
          if (!contains_caseless(out, kept)) out.push_back(kept);
        }
  }
}

vstring objects_with_attribute(workfile& page, const vstring& patterns, const vstring& condition,
                               const vstring& typeWords, int matchMode) {
  const std::string text = condition.str().empty() ? std::string("*=*") : condition.str();
  // Only the first "=" splits, so "Source=a=b" looks for the value "a=b" under Source.
  const size_t eq = text.find('=');
  if (eq == std::string::npos) {
    SetError(kErrAttributeExpression);
    return vstring();
  }
  // Refused here because the pattern test would quietly match nothing for another mode.
  if (matchMode != 0 && matchMode != 1) {
    SetErrorText(kErrUnknownSearchMode, vstring("\"" + std::to_string(matchMode) + "\""), vstring());
    return vstring();
  }
  const vstring namePattern(tabrix::common::trim_white_space(text.substr(0, eq)));
  // "Units=" leaves an empty value pattern, which accepts any value Units has.
  const vstring valuePattern(tabrix::common::trim_white_space(text.substr(eq + 1)));
  std::vector<nobject*> selected;
  page.SelectObjects(selected, patterns, typeWords, false);
  std::vector<std::string> names;
  for (const nobject* obj : selected) {
    const std::string name = obj->GetName().str();
    // Compared by name rather than by object, so each name is written once.
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    // The attribute name is matched with wildcards in either mode; matchMode governs the value
    // alone.
    for (const auto& [attribute, value] : label_attributes(*obj))
      if (attribute_pattern_matches(attribute, namePattern, 0) &&
          attribute_pattern_matches(value, valuePattern, matchMode)) {
        names.push_back(name);
        // One matching attribute is enough; going on could add the same name again.
        break;
      }
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + " ";
  return vstring(out);
}
