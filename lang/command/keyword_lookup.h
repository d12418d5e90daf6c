#pragma once
// Searches of the keyword tables. Matching is on whole words after upper-casing: no
// abbreviations, no prefixes.
#include "core/objects/object.h"
#include "lang/command/token_types.h"
#include "platform/tabrixcommon/vstring.h"

// Longest word that a language table search (find_keyword) can match.
inline constexpr int kMaxKeywordLength = 16;

// kTokCommandWord when the word (up to its first blank or control character, upper-cased) is a
// command word, else 0. The command table is searched by halves in name_compare order
// (core/base/string_routines.h), in which "_" sorts before the letters.
int find_command_word(const vstring& word);

// The token of the first entry whose word equals the upper-cased word, 0 when none; the entry's
// id goes to idOut (0 when none). A word longer than kMaxKeywordLength matches nothing and
// leaves idOut untouched.
int find_keyword(const KeywordTable& table, const vstring& word, int* idOut = nullptr);

// find_keyword that also sets value to the entry's id as an integer when a token is found.
int find_keyword_token(const KeywordTable& table, const vstring& word, TokenValue& value);
