#pragma once
// Wildcard name patterns of object names, and renaming by pattern pairs ("X* NEW_X*"): the
// destination's wildcards receive, in order, the text that the source's wildcards matched.
// Results go into caller buffers of a given size; a result that does not fit is a failure.
#include "platform/tabrixcommon/vstring.h"

bool wildcard_match(const char* name, int nameLength, const char* pattern, int patternLength, bool caseless);
// The first word (up to a byte <= 32, at most 128 bytes) of each text.
bool match_first_token(const char* name, const char* pattern, bool caseless);
// Whether the name matches any whitespace-separated pattern of the list (lengths -1: up to the
// zero byte). A pattern beginning with a double quote runs to the next lone double quote.
bool match_pattern_list(const char* name, int nameLength, const char* list, int listLength, bool caseless);
bool match_text(const char* name, const char* pattern, bool caseless);

bool patterns_compatible(const char* source, int sourceLength, const char* destination, int destinationLength);
// Pairs of words: letters, digits, '$', '*', '?', '_' only, each pair compatible.
bool validate_rename_list(const char* text);

// ECMAScript expression ("^A(.*?)B$") or replacement ("X$01Y") text of a pattern. keepFirst and
// keepLast keep a leading or trailing '*' (and anchor the expression at that end). Error 500 and
// an empty text for 100 or more wildcards.
void wildcard_to_regex(vstring& out, const char* pattern, bool replacement, bool keepFirst, bool keepLast);
void rename_patterns_to_regex(vstring& expression, vstring& replacement, const char* source, const char* destination);

// Renames name by the pair into out (outSize bytes, terminated); false for an incompatible pair
// (with validate), a bad expression or a result that does not fit.
bool rename_by_pattern(char* out, int outSize, int* outLength, const char* name, int nameLength, const char* source,
                       int sourceLength, const char* destination, int destinationLength, bool caseless, bool validate,
                       bool firstOnly);
bool rename_first_tokens(char* out, int outSize, int* outLength, const char* name, const char* source,
                         const char* destination, bool caseless, bool validate);
// The first pair whose source matches the name renames it; false when the name is one of the
// exclusions (whole words) or no pair applies.
bool rename_with_list(char* out, int outSize, int* outLength, const char* name, int nameLength, const char* pairs,
                      const char* exclusions, bool caseless);
bool rename_name_by_list(vstring& name, const char* pairs, const char* exclusions, bool caseless);
