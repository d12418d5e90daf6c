#pragma once
// Small C-string routines: the name ordering in which the six characters between the upper- and
// lower-case letters sort below letters, case conversion (with the code page 1252 tables when
// that code page is in effect), accent folding, the string hash of the hash tables, and the NA
// partition of double arrays before sorting.
#include <cstdint>
#include <string_view>

// The code page that the case and accent tables assume. Text is UTF-8 inside (65001); the 1252
// tables apply only where a file format sets code page 1252. Set before other threads start.
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePage1252 = 1252;
int ansi_code_page();
void set_ansi_code_page(int codePage);

int name_compare(const char* a, const char* b);
int name_ncompare(const char* a, const char* b, int n);
int str_equal(const char* a, const char* b);
int safe_strlen(const char* s);
// In place; null or empty strings are returned unchanged. Outside code page 1252 only ASCII
// letters change, so UTF-8 sequences stay intact.
char* str_lower(char* s);
char* str_upper(char* s);
unsigned char char_lower(unsigned char c);
unsigned char char_upper(unsigned char c);
unsigned char fold_accent(unsigned char c);
uint32_t string_hash(const void* bytes, int length, uint32_t seed);
// Copies text into buffer (length bytes): with used, *used receives its length and no NUL is
// written; without, a NUL follows. False, with nothing written, when it does not fit.
bool copy_text_out(std::string_view text, char* buffer, int length, int* used);

// Moves every NaN (infinities stay) to the front (naFirst) or the back; returns how many.
int PartitionNA(int n, double* x, bool naFirst);
// NaNs together at one end (flag bit 1: first), the rest sorted (bit 0: descending).
int SortSkipNA(int n, double* x, int flags);
