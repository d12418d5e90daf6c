/*
 * Compares, converts, hashes and copies short texts byte by byte, and sets NaNs aside before
 * doubles are sorted. One atomic code page steers case conversion and accent folding: under 1252
 * the bytes from 0x80 up are mapped, under another page they pass unchanged. Name comparison does
 * not consult it, and its pointers must not be null.
 */
#include "core/base/string_routines.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "core/matrix/sorting.h"
#include "libs/common/hash/hash.h"
#include "libs/common/select/selection.h"

namespace {

std::atomic<int> g_codePage{kCodePageUtf8};

bool in_1252() { return g_codePage.load(std::memory_order_relaxed) == kCodePage1252; }

int lower_ascii(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The byte between the letter cases is compared with the other one lowered: '_' (95) against 'A'
// gives 95 - 97 = -2, where the plain difference would be 30. Two letters keep their case: 'B'
// against 'a' gives 66 - 97 = -31.
int compare_at(signed char x, signed char y) {
  if (x >= 91 && x <= 96) return x - lower_ascii(y);
  if (y >= 91 && y <= 96) return lower_ascii(x) - y;
  return x - y;
}

// Latin-1 letters of code page 1252 with their accents removed, for bytes 0x80..0xFF.
constexpr unsigned char accent_base(unsigned char c) {
  // One byte gives one byte, so lengths stay the same: 0xDF becomes a single 's', and the
  // ligatures 0x8C, 0x9C, 0xC6 and 0xE6 come back unchanged.
  switch (c) {
    case 0x8A: return 'S';
    case 0x8E: return 'Z';
    case 0x9A: return 's';
    case 0x9E: return 'z';
    case 0x9F: return 'Y';
    case 0xC7: return 'C';
    case 0xD1: return 'N';
    case 0xD8: return 'O';
    case 0xDD: return 'Y';
    case 0xDF: return 's';
    case 0xE7: return 'c';
    case 0xF1: return 'n';
    case 0xF8: return 'o';
    case 0xFD: case 0xFF: return 'y';
    default: break;
  }
  if (c >= 0xC0 && c <= 0xC5) return 'A';
  if (c >= 0xC8 && c <= 0xCB) return 'E';
  if (c >= 0xCC && c <= 0xCF) return 'I';
  if (c >= 0xD2 && c <= 0xD6) return 'O';
  if (c >= 0xD9 && c <= 0xDC) return 'U';
  if (c >= 0xE0 && c <= 0xE5) return 'a';
  if (c >= 0xE8 && c <= 0xEB) return 'e';
  if (c >= 0xEC && c <= 0xEF) return 'i';
  if (c >= 0xF2 && c <= 0xF6) return 'o';
  if (c >= 0xF9 && c <= 0xFC) return 'u';
  return c;
}

}  // namespace

int ansi_code_page() { return g_codePage.load(std::memory_order_relaxed); }
void set_ansi_code_page(int codePage) { g_codePage.store(codePage, std::memory_order_relaxed); }

int name_compare(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return compare_at(static_cast<signed char>(*a), static_cast<signed char>(*b));
}

int name_ncompare(const char* a, const char* b, int n) {
  int i = 0;
  while (i < n && a[i] && a[i] == b[i]) ++i;
  // Must precede the reads below: after n equal bytes, position n may lie outside the text. An n
  // of 0 or less also ends here as equal.
  if (i >= n) return 0;
  return compare_at(static_cast<signed char>(a[i]), static_cast<signed char>(b[i]));
}

int str_equal(const char* a, const char* b) {
  // Two nulls are equal, but null and "" are not, though safe_strlen gives 0 for both.
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0 ? 1 : 0;
}

int safe_strlen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// Code page 1252 letters: 0xC0-0xDE (less 0xD7) pair with 0xE0-0xFE (less 0xF7); 0x8A/0x9A,
// 0x8C/0x9C, 0x8E/0x9E and 0x9F/0xFF are the other pairs.
unsigned char char_lower(unsigned char c) {
  if (c < 0x80) return static_cast<unsigned char>(lower_ascii(c));
  if (!in_1252()) return c;
  // 0xD7 is the multiplication sign; without the exclusion it would become the division sign 0xF7.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
  if (c == 0x9F) return 0xFF;
  return c;
}

unsigned char char_upper(unsigned char c) {
  if (c < 0x80) return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (!in_1252()) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);
  if (c == 0xFF) return 0x9F;
  return c;
}

char* str_lower(char* s) {
  if (s == nullptr) return s;
  for (char* p = s; *p; ++p) *p = static_cast<char>(char_lower(static_cast<unsigned char>(*p)));
  return s;
}

char* str_upper(char* s) {
  if (s == nullptr) return s;
  for (char* p = s; *p; ++p) *p = static_cast<char>(char_upper(static_cast<unsigned char>(*p)));
  return s;
}

unsigned char fold_accent(unsigned char c) {
  if (c < 0x80 || !in_1252()) return c;
  return accent_base(c);
}

uint32_t string_hash(const void* bytes, int length, uint32_t seed) {
  return tabrix::common::hash_bytes(bytes, length > 0 ? static_cast<size_t>(length) : 0, seed);
}

bool copy_text_out(std::string_view text, char* buffer, int length, int* used) {
  const int n = static_cast<int>(text.size());
  // Without used, the NUL needs one byte more: five characters fit a five-byte buffer only when
  // used is given.
  if (n + (used ? 0 : 1) > length) return false;
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  if (used) *used = n;
  else buffer[n] = 0;
  return true;
}

int PartitionNA(int n, double* x, bool naFirst) { return tabrix::sel::partition_nan(n, x, naFirst); }

int SortSkipNA(int n, double* x, int flags) {
  const bool first = (flags & kSortNAFirst) != 0;
  const int k = PartitionNA(n, x, first);
  // NaNs stay out of the sort because comparisons with them give no order. For {3, NaN, 1} with
  // NaNs first, k is 1 and the sort covers the two values from x + 1, giving {NaN, 1, 3}.
  sort_doubles(n - k, first ? x + k : x, flags);
  return k;
}
