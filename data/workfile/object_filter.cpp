/*
 * Decides which workfile objects are listed, by type code, name pattern and attribute value.
 * ObjectFilter holds the rules and answers for one object; FilterEditState is their editable form,
 * with one flag per entry of the edit_flags table, loaded from a filter, from defaults or from
 * command text and put back with ApplyTo. The table's order is shared by flags, typeCounts,
 * flag_groups and CountObjects. The member matchesAll is a shortcut derived from the other rules,
 * so it has to be brought up to date whenever types or names change.
 */
#include "data/workfile/object_filter.h"

#include <algorithm>
#include <cctype>

#include "core/base/wildcard.h"
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::split_words;
using tabrix::common::trim_blanks_and_line_ends;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

// The edit state's type flags: keyword, the type codes a set flag sets, the code it is read from.
struct EditFlag {
  // Upper case, because ParseCommand compares it with upper-cased words.
  const char* keyword;
  // The word CommandText writes. It differs from the keyword for EQUATION (eq) and SYSTEM (sys),
  // so ParseCommand accepts both.
  const char* commandWord;
  std::vector<int> sets;
  // This code alone decides the flag when a filter is loaded. With code 19 on and 4 off, GRAPH
  // loads as clear, and ApplyTo then turns 19 off too.
  int readFrom;
};

// Other code refers to entries by position, so inserting or moving one means adjusting flag_groups
// and the special cases in CountObjects.
const std::vector<EditFlag>& edit_flags() {
  // String objects (51) follow SCALAR with the string kind (11): both are texts and numbers
  // that the matrix box groups.
  static const std::vector<EditFlag> flags = {
      {"SERIES", "series", {44}, 44},   {"GROUP", "group", {38}, 38},    {"ALPHA", "alpha", {15}, 15},
      {"LINK", "link", {45}, 45},       {"SAMPLE", "sample", {1}, 1},    {"VALMAP", "valmap", {16}, 16},
      {"TABLE", "table", {5}, 5},       {"GRAPH", "graph", {4, 19, 52}, 4}, {"TEXT", "text", {6}, 6},
      {"SPOOL", "spool", {18}, 18},     {"EQUATION", "eq", {3}, 3},      {"VAR", "var", {10}, 10},
      {"SYSTEM", "sys", {9}, 9},        {"LOGL", "logl", {14}, 14},      {"POOL", "pool", {12}, 12},
      {"FACTOR", "factor", {17}, 17},   {"SSPACE", "sspace", {13}, 13},  {"VECTOR", "vector", {2, 42}, 42},
      {"SYM", "sym", {40}, 40},         {"MATRIX", "matrix", {41}, 41},  {"COEF", "coef", {43}, 43},
      {"SCALAR", "scalar", {11, 35, 51}, 35}, {"MODEL", "model", {8}, 8}, {"USER", "user", {20}, 20},
  };
  return flags;
}

// Flag positions of the four groups of the sheet and the command.
const std::array<std::vector<int>, 4>& flag_groups() {
  // MODEL and USER, at positions 22 and 23, belong to no group: no group word selects them and no
  // group count includes them.
  static const std::array<std::vector<int>, 4> groups = {{
      {0, 1, 2, 3, 4, 5},         // data objects
      {6, 7, 8, 9},               // view objects
      {10, 11, 12, 13, 14, 15, 16},  // estimation objects
      {17, 18, 19, 20, 21},       // matrix objects
  }};
  return groups;
}

// Trimming comes after the quotes are dropped, so blanks just inside the quotes go as well.
std::string without_quotes(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return trim_blanks_and_line_ends(out);
}

// Whole-text wildcard match after lower-casing both.
bool value_matches(const std::string& value, const std::string& pattern) {
  const std::string v = lower_ascii(value), p = lower_ascii(pattern);
  return wildcard_match(v.c_str(), static_cast<int>(v.size()), p.c_str(), static_cast<int>(p.size()), false);
}

}  // namespace

ObjectFilter::ObjectFilter() {
  // Codes above 45 start cleared. Slot 0 doubles as the mark of an unrestricted type set, which
  // DeriveMatchesAll and DatabaseQuery read.
  for (int i = 0; i < kFilterTypeCount; ++i) typeFlags[static_cast<size_t>(i)] = i <= 45 ? 1 : 0;
}

// Of the types only slot 0 is consulted, so code that clears a single type must clear slot 0 as
// well. Attribute conditions are not covered either, which is why Accepts tests them beside the
// shortcut.
void ObjectFilter::DeriveMatchesAll() {
  matchesAll = (typeFlags[0] != 0 && namePatterns == "*" && descriptionPattern == "*") ? 1 : 0;
}

// Normalizes the list to upper-case words with single blanks between them: " a*  b " becomes "A*
// B". Blank input becomes "*", so there is at least one word for front() below.
void ObjectFilter::SetNamePatterns(const std::string& patterns) {
  const std::vector<std::string> words = split_words(upper_ascii(patterns));
  std::string joined;
  for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
  namePatterns = joined.empty() ? "*" : joined;
  const std::vector<std::string> all = split_words(namePatterns);
  firstPattern = all.front().substr(0, kFilterFirstPatternChars);
  // Counts the patterns after the first, so "A* B" gives 1 and a single pattern gives 0.
  patternCount = static_cast<int32_t>(all.size()) - 1;
  DeriveMatchesAll();
}

void ObjectFilter::SetAllTypes(bool on) {
  typeFlags.fill(on ? 1 : 0);
  DeriveMatchesAll();
}

ObjectFilter ObjectFilter::ForNames(const std::string& patterns) {
  ObjectFilter f;
  f.SetAllTypes(true);
  f.SetNamePatterns(patterns);
  return f;
}

// Clearing slot 0 along with the types keeps a later DeriveMatchesAll from setting the shortcut
// again.
void ObjectFilter::ClearTypes() {
  matchesAll = 0;
  for (int i = 0; i <= 47; ++i) typeFlags[static_cast<size_t>(i)] = 0;
}

// One matching pattern is enough. The first is tested from its own member, the others from index 1
// of the split list; a null name is tested as empty text.
bool ObjectFilter::NameMatches(const vstring& nameText) const {
  const std::string name = nameText.isNull() ? std::string() : nameText.str();
  if (match_first_token(name.c_str(), firstPattern.c_str(), true)) return true;
  const std::vector<std::string> words = split_words(namePatterns);
  for (int i = 1; i <= patternCount && i < static_cast<int>(words.size()); ++i)
    if (match_first_token(name.c_str(), words[static_cast<size_t>(i)].c_str(), true)) return true;
  return false;
}

bool ObjectFilter::Accepts(const nobject& obj) const {
  // The shortcut skips the type and name tests, but attribute conditions still force the full
  // check.
  if (matchesAll && attributeNames.empty()) return true;
  const int type = obj.TypeCode();
  // The range test comes first because the type code is used as an array index.
  if (type < 0 || type >= kFilterTypeCount || typeFlags[static_cast<size_t>(type)] == 0) return false;
  if (!NameMatches(obj.GetName())) return false;
  // Every named attribute has to match. Blank names are skipped, and an attribute the object
  // lacks, or a value missing from the list, counts as empty text.
  for (size_t i = 0; i < attributeNames.size(); ++i) {
    if (attributeNames[i].empty()) continue;
    const vstring value = obj.AttributeText(vstring(attributeNames[i]));
    const std::string pattern = i < attributeValues.size() ? attributeValues[i] : std::string();
    if (!value_matches(value.isNull() ? std::string() : value.str(), pattern)) return false;
  }
  return true;
}

// Joins the conditions with "and", leaving out those that are "*". Patterns "A* B" with a free
// description give: name matches "a* b".
vstring ObjectFilter::DatabaseQuery(bool withTypes) const {
  if (matchesAll) return vstring("");
  std::string q;
  if (namePatterns != "*") q = "name matches \"" + lower_ascii(namePatterns) + "\"";
  if (descriptionPattern != "*") q += (q.empty() ? "" : " and ") + std::string("description matches \"") + descriptionPattern + "\"";
  if (withTypes && typeFlags[0] == 0) {
    std::vector<std::string> terms;
    for (int code = 1; code <= 46; ++code) {
      if (!typeFlags[static_cast<size_t>(code)]) continue;
      // Codes without a type word cannot be expressed in the query and are passed over.
      const vstring word = object_type_word(code, true);
      if (word.isNull() || word.str().empty()) continue;
      terms.push_back("type=" + lower_ascii(word.str()));
    }
    if (!terms.empty()) {
      std::string t;
      for (const std::string& term : terms) t += (t.empty() ? "" : " or ") + term;
      // The parentheses keep the "or" between types from mixing with the "and" that joins this
      // clause to the earlier ones.
      if (terms.size() > 1) t = "(" + t + ")";
      q += (q.empty() ? "" : " and ") + t;
    }
  }
  return vstring(q);
}

// A leading "- " tells that at least one of the ten listed types is hidden: with series (44) off
// and all names allowed the text is "- *".
vstring ObjectFilter::HeaderText() const {
  bool all = true;
  for (int code : {44, 38, 3, 1, 9, 8, 4, 41, 20, 13}) all = all && typeFlags[static_cast<size_t>(code)] != 0;
  return vstring((all ? "" : "- ") + namePatterns);
}

// A null filter lets every user-visible object through; a hidden object fails whatever the filter
// says.
bool object_passes_filter(const nobject& obj, const ObjectFilter* filter) {
  return obj.IsUserVisible() && (!filter || filter->Accepts(obj));
}

void FilterEditState::FromFilter(const ObjectFilter& filter, workfile* of) {
  nameText = filter.namePatterns;
  const auto& table = edit_flags();
  for (size_t i = 0; i < table.size(); ++i) flags[i] = filter.typeFlags[static_cast<size_t>(table[i].readFrom)] ? 1 : 0;
  attributeNames = filter.attributeNames;
  attributeValues = filter.attributeValues;
  page = of;
}

void FilterEditState::Defaults(workfile* current) {
  nameText = "*";
  flags.fill(1);
  groupCounts.fill(0);
  typeCounts.fill(0);
  attributeNames.clear();
  attributeValues.clear();
  page = current;
}

// With every flag on, slot 0 and the codes that belong to no box keep what they held; one clear
// flag is enough to reset them all.
void FilterEditState::ApplyTo(ObjectFilter& filter) const {
  const auto& table = edit_flags();
  bool anyClear = false;
  for (size_t i = 0; i < table.size(); ++i)
    for (int code : table[i].sets) {
      filter.typeFlags[static_cast<size_t>(code)] = flags[i];
      anyClear = anyClear || flags[i] == 0;
    }
  if (anyClear) {
    // A narrowed filter hides the kinds that no box stands for (programs, digraphs, row vectors).
    filter.typeFlags[0] = 0;
    std::array<bool, kFilterTypeCount> boxed{};
    for (const EditFlag& f : table)
      for (int code : f.sets) boxed[static_cast<size_t>(code)] = true;
    for (int code = 1; code < kFilterTypeCount; ++code)
      if (!boxed[static_cast<size_t>(code)]) filter.typeFlags[static_cast<size_t>(code)] = 0;
  }
  filter.descriptionPattern = "*";
  // SetNamePatterns recomputes matchesAll, so it has to follow the changes to the type flags and
  // the description pattern. Attributes are not part of that result and can come later.
  filter.SetNamePatterns(trim_blanks_and_line_ends(nameText));
  filter.attributeNames = attributeNames;
  filter.attributeValues = attributeValues;
}

// Text before the first @ holds the name patterns, "@ " starts a type list and "@attr" adds a
// condition. From a* @ series eq @attr("units","usd*") come the names a*, the flags SERIES and
// EQUATION alone, and the attribute units with the pattern usd*. Blank text changes nothing.
void FilterEditState::ParseCommand(const std::string& text) {
  if (trim_blanks_and_line_ends(text).empty()) return;
  const size_t at = text.find('@');
  nameText = trim_blanks_and_line_ends(text.substr(0, at));
  if (at == std::string::npos) return;
  std::string rest = text.substr(at);
  // A blank after the @ marks a type list. Without one the flags stay as they were.
  if (rest.size() > 1 && std::isspace(static_cast<unsigned char>(rest[1]))) {
    const size_t next = rest.find('@', 1);
    const std::string types = trim_blanks_and_line_ends(upper_outside_quotes(rest.substr(1, next == std::string::npos ? std::string::npos : next - 1)));
    rest = next == std::string::npos ? std::string() : rest.substr(next);
    if (!types.empty()) {
      const auto& table = edit_flags();
      // Keywords are whole words, so that SPOOL does not also select pools and the words the
      // command text writes (EQ, SYS) read back.
      const std::vector<std::string> words = split_words(types);
      auto has = [&](const std::string& w) { return std::find(words.begin(), words.end(), w) != words.end(); };
      // This assigns every flag, replacing the earlier selection. The group words then only add,
      // so "DATAOBJ EQ" turns on positions 0 to 5 and 10.
      for (size_t i = 0; i < table.size(); ++i)
        flags[i] = has(table[i].keyword) || has(upper_ascii(table[i].commandWord)) ? 1 : 0;
      const char* groupWords[4] = {"DATAOBJ", "VIEWOBJ", "ESTOBJ", "MATOBJ"};
      for (size_t g = 0; g < 4; ++g)
        if (has(groupWords[g]))
          for (int i : flag_groups()[g]) flags[static_cast<size_t>(i)] = 1;
    }
  }
  // Conditions are appended to those already held, so a caller that wants a fresh set calls
  // Defaults first.
  for (const std::string& word : split_words(rest, {true, true, false})) {
    if (upper_ascii(word).rfind("@ATTR", 0) != 0) continue;
    std::string body;
    for (char c : word.substr(5))
      if (c != '(' && c != ')') body += c;
    body = lower_ascii(body);
    // The first comma parts name from value and later commas stay in the value. Without a comma an
    // empty value is stored, which keeps both lists equally long.
    const size_t comma = body.find(',');
    attributeNames.push_back(without_quotes(body.substr(0, comma)));
    attributeValues.push_back(comma == std::string::npos ? std::string() : without_quotes(body.substr(comma + 1)));
  }
}

// Types are written only when some but not all are on, as in "wffilter A* @ series eq".
// ParseCommand does not strip the leading command word, so it must be removed before the text is
// read back.
vstring FilterEditState::CommandText() const {
  std::string out = "wffilter";
  if (!nameText.empty()) out += " " + nameText;
  const bool all = std::all_of(flags.begin(), flags.end(), [](int32_t f) { return f != 0; });
  if (AnyType() && !all) {
    out += " @";
    const auto& table = edit_flags();
    for (size_t i = 0; i < table.size(); ++i)
      if (flags[i]) out += std::string(" ") + table[i].commandWord;
  }
  for (size_t i = 0; i < attributeNames.size(); ++i)
    out += " @attr(\"" + attributeNames[i] + "\",\"" + (i < attributeValues.size() ? attributeValues[i] : "") + "\")";
  return vstring(out);
}

bool FilterEditState::AnyType() const {
  return std::any_of(flags.begin(), flags.end(), [](int32_t f) { return f != 0; });
}

// An object counts for a box when its code belongs there and it passes the filter. Type counts
// ignore the flags, but group counts add only the boxes that are on: 12 series with the flag set
// and 3 groups with it clear make 12. The type counts must be complete before the groups are
// summed.
void FilterEditState::CountObjects(const workfile& of, const ObjectFilter* filter) {
  const auto& table = edit_flags();
  typeCounts.fill(0);
  for (size_t i = 0; i < table.size(); ++i) {
    std::vector<int> codes = {table[i].readFrom};
    if (i == 7) codes = {47, 19, 4};   // GRAPH
    if (i == 17) codes = {49, 42, 2};  // VECTOR
    if (i == 21) codes = {35, 11, 51}; // SCALAR
    for (const auto& obj : of.Objects())
      if (obj && std::find(codes.begin(), codes.end(), obj->TypeCode()) != codes.end() &&
          object_passes_filter(*obj, filter))
        ++typeCounts[i];
  }
  for (size_t g = 0; g < 4; ++g) {
    groupCounts[g] = 0;
    for (int i : flag_groups()[g]) groupCounts[g] += flags[static_cast<size_t>(i)] * typeCounts[static_cast<size_t>(i)];
  }
}

// The pointers are borrowed from the page, in page order, and must not be deleted or used after
// the page drops an object.
std::vector<nobject*> filtered_objects(const workfile& page, const ObjectFilter* filter) {
  std::vector<nobject*> out;
  out.reserve(20);
  for (const auto& obj : page.Objects())
    if (obj && object_passes_filter(*obj, filter)) out.push_back(obj.get());
  return out;
}
