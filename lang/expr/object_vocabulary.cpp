/*
 * Looks up words in the keyword and member tables and lists them. The view and member lookups
 * chain the single-table searches over several tables, where the first hit decides, and the
 * listing filters rows by flags and pattern.
 */
#include "lang/expr/object_vocabulary.h"

#include <cctype>

#include "platform/tabrixcommon/vstring.h"

namespace {

constexpr int kUnknownMember = 1401;
constexpr int kLastView = -2;
constexpr int kGraphTypeBits = 4 | 8;

// Recursive match of the whole word: "*" either matches nothing or takes one more character and
// tries again, so "S*T" accepts both "START" and "ST".
bool Matches(const char* pattern, const char* word) {
  if (*pattern == '\0') return *word == '\0';
  if (*pattern == '*') return Matches(pattern + 1, word) || (*word != '\0' && Matches(pattern, word + 1));
  if (*word == '\0') return false;
  if (*pattern != '?' && std::toupper(static_cast<unsigned char>(*pattern)) != std::toupper(static_cast<unsigned char>(*word))) {
    return false;
  }
  return Matches(pattern + 1, word + 1);
}

}  // namespace

// Const objects have internal linkage unless declared extern, and other files may refer to this
// table.
extern const KeywordTable empty_members{};

int vocabulary_keyword(const KeywordTable& list, const std::string& word) {
  const KeywordEntry* e = list.Find(vstring(word));
  return e ? e->code : -1;
}

int vocabulary_member(const KeywordTable& table, const std::string& name, int* id) {
  const KeywordEntry* e = table.Find(vstring(name));
  if (id) *id = e ? e->code : 0;
  return e ? e->kind : 0;
}

int vocabulary_view_id(const KeywordTable* list, const std::string& keyword, int lastView) {
  const std::string word = keyword.empty() ? std::string("DEFAULT") : keyword;
  int id = list ? vocabulary_keyword(*list, word) : -1;
  if (id == -1) id = vocabulary_keyword(common_keywords, word);
  // The row for "LAST" holds -2, a marker that is replaced by the caller's lastView.
  return id == kLastView ? lastView : id;
}

int vocabulary_find_member(const KeywordTable* extra, const KeywordTable* own, bool pool, const std::string& name,
                           int* id) {
  const KeywordTable* order[] = {extra, own, pool ? &equation_members : nullptr, &common_members};
  for (const KeywordTable* table : order) {
    if (!table) continue;
    const int token = vocabulary_member(*table, name, id);
    // A row whose kind is 0 counts as no match, and the search goes on.
    if (token != 0) return token;
  }
  if (id) *id = 0;
  return kUnknownMember;
}

void vocabulary_list(std::string& out, const KeywordTable& table, const std::string& pattern, bool marks) {
  for (int i = 0; i < table.count; ++i) {
    const KeywordEntry& e = table.entries[i];
    if (e.flags & 3) continue;
    if (!pattern.empty() && !Matches(pattern.c_str(), e.word)) continue;
    out += ' ';
    for (const char* c = e.word; *c; ++c) out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (marks && (e.flags & kGraphTypeBits)) out += "#12";
  }
}
