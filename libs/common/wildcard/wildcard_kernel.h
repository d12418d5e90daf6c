#pragma once
// Wildcard name patterns: '*' matches any run of characters (also an empty one), '?' exactly one
// character, every other character itself (optionally ignoring ASCII case). Texts are counted;
// no routine reads beyond the given lengths.
namespace tabrix::common {

// True when the pattern matches the whole name. Inner segments take their leftmost position;
// the last segment (no '*' after it) must match the end of the name.
bool wildcard_match(const char* name, int nameLength, const char* pattern, int patternLength, bool caseless);

// True when a rename from source to destination is defined: the destination holds the source's
// wildcards in the same order (literals anywhere), no further ones, and the source has no two '*'
// without a literal between them.
bool patterns_compatible(const char* source, int sourceLength, const char* destination, int destinationLength);

}  // namespace tabrix::common
