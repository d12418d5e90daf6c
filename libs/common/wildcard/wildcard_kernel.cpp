/*
 * Matches names against '*' and '?' patterns and checks whether two patterns can pair up for a
 * rename. Matching ties the text before the first '*' to the start of the name, puts each middle
 * segment as far left as it fits and tests the last one against the end, so it never backtracks.
 * Neither routine keeps state or allocates.
 */
#include "libs/common/wildcard/wildcard_kernel.h"

namespace tabrix::common {

namespace {

// Its own ASCII fold: libs/common/text sits above this kernel (through the streams and files).
char fold(char c, bool caseless) {
  return caseless && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool same(char name, char pattern, bool caseless) {
  return pattern == '?' || fold(name, caseless) == fold(pattern, caseless);
}

// The segment pattern[0, length) against name[0, length).
bool segment_at(const char* name, const char* segment, int length, bool caseless) {
  for (int k = 0; k < length; ++k)
    if (!same(name[k], segment[k], caseless)) return false;
  return true;
}

}  // namespace

bool wildcard_match(const char* name, int nameLength, const char* pattern, int patternLength, bool caseless) {
  if (nameLength < 0) nameLength = 0;
  if (patternLength < 0) patternLength = 0;
  int p = 0, n = 0;
  while (p < patternLength && pattern[p] != '*') {
    if (n >= nameLength || !same(name[n], pattern[p], caseless)) return false;
    ++p, ++n;
  }
  if (p == patternLength) return n == nameLength;
  for (;;) {
    while (p < patternLength && pattern[p] == '*') ++p;
    if (p == patternLength) return true;
    int end = p;
    while (end < patternLength && pattern[end] != '*') ++end;
    const int length = end - p;
    // The length check stops the end from reusing characters already taken: "ab*ba" against "aba"
    // has n = 2, so one character is left and two are needed.
    if (end == patternLength) {
      // The last segment sits at the end of the name.
      if (nameLength - n < length) return false;
      return segment_at(name + nameLength - length, pattern + p, length, caseless);
    }
    // Leftmost is enough: an earlier place leaves more of the name to the later segments.
    int at = n;
    while (at + length <= nameLength && !segment_at(name + at, pattern + p, length, caseless)) ++at;
    if (at + length > nameLength) return false;
    n = at + length;
    p = end;
  }
}

bool patterns_compatible(const char* source, int sourceLength, const char* destination, int destinationLength) {
  int d = 0;
  bool starPending = false;  // a '*' seen with no literal after it yet
  for (int s = 0; s < sourceLength; ++s) {
    const char c = source[s];
    if (c != '*' && c != '?') {
      // Only a literal clears the flag, so "*?*" is rejected as well as "**".
      starPending = false;
      continue;
    }
    if (c == '*') {
      if (starPending) return false;
      starPending = true;
    }
    // Meeting the other wildcard first means the order differs: "*?" against "?*" fails at once.
    const char other = c == '*' ? '?' : '*';
    for (;; ++d) {
      if (d >= destinationLength) return false;
      if (destination[d] == other) return false;
      if (destination[d] == c) break;
    }
    ++d;
  }
  for (; d < destinationLength; ++d)
    if (destination[d] == '*' || destination[d] == '?') return false;
  return true;
}

}  // namespace tabrix::common
