/*
 * Turns a word of a statement into the token it stands for. Command words are cut, upper-cased and
 * found by a binary search made here, while the language tables are searched by their own Find and
 * the entry found is split into token and id.
 */
#include "lang/command/keyword_lookup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/string_routines.h"
#include "lang/command/keyword_tables.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::char_upper;

namespace {

int longest_command_word() {
  static const int longest = [] {
    size_t n = 0;
    for (int i = 0; i < kCommandWords.count; ++i) n = std::max(n, std::strlen(kCommandWords.entries[i].word));
    return static_cast<int>(n);
  }();
  return longest;
}
}  // namespace

int find_command_word(const vstring& word) {
  std::string key;
  for (char c : word.str()) {
    const auto u = static_cast<unsigned char>(c);
    // Code 0 does not stop the key: "run x" gives "RUN".
    if (u >= 1 && u <= 32) break;
    key += char_upper(c);
  }
  // The whole word is compared: a longer word that begins with a command word is no command.
  if (key.empty() || static_cast<int>(key.size()) > longest_command_word()) return 0;
  // lo and hi stay just outside the entries still possible, so mid is a valid index and an empty
  // table skips the loop.
  int lo = -1, hi = kCommandWords.count;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    const int c = name_compare(key.c_str(), kCommandWords.entries[mid].word);
    if (c == 0) return kCommandWords.entries[mid].kind;
    if (c > 0) lo = mid;
    else hi = mid;
  }
  return 0;
}

int find_keyword(const KeywordTable& table, const vstring& word, int* idOut) {
  if (word.len() > kMaxKeywordLength) return 0;
  const KeywordEntry* entry = table.Find(word);
  if (idOut) *idOut = entry ? entry->code : 0;
  return entry ? entry->kind : 0;
}

int find_keyword_token(const KeywordTable& table, const vstring& word, TokenValue& value) {
  int id = 0;
  const int token = find_keyword(table, word, &id);
  if (token) value = TokenValue::OfInteger(id);
  return token;
}
