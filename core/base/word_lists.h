#pragma once
// Lists of words separated by one character, handled as pointers into the caller's text (no word
// is copied): split, sort, drop duplicates, union, join. And the name a source name takes under a
// pair of wildcard patterns ("a*" to "b*").
#include <cstdint>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

// Words of text: separators at the start skipped, a run of separators counts as one. With store
// the pointers (at most capacity) go into out and the number stored is answered; without, the
// number of words. strict: every single separator delimits a word, empty ones included.
int split_words(const char** out, int capacity, const char* text, char separator, bool strict, bool store);
// The words joined by separator into buffer (never beyond length, terminated when room); the total
// length of the joined text (with no buffer only that length).
int join_words(char* buffer, int length, const char* const* words, int count, char separator);
void join_words_to_text(vstring& out, const char* const* words, int count, char separator);
// Words compare as unsigned bytes up to the separator or the end of the text, which count as 0.
int compare_words(const char* a, const char* b, char separator);
void sort_words(const char** words, int count, char separator);
// On sorted words: keeps the first of each run (or with duplicatesOnly one copy of each word that
// occurs more than once); the new count.
int unique_words(const char** words, int count, bool duplicatesOnly, char separator);

inline constexpr uint32_t kWordsJoined = 0x1;
inline constexpr uint32_t kWordsSorted = 0x2;
inline constexpr uint32_t kWordsUnique = 0x4;

// The blank-separated words of a text that outlives the list.
class WordList {
public:
  WordList(const char* text, uint32_t wanted);
  void EnsureFlags(uint32_t wanted);
  int Count() const { return static_cast<int>(words_.size()); }
  const char* Word(int i) const { return words_[static_cast<size_t>(i)]; }
  uint32_t Flags() const { return flags_; }
  vstring Text() const;

private:
  std::vector<const char*> words_;
  uint32_t flags_ = 0;
  vstring joined_;
};

// The sorted union of two word lists, without duplicates, joined by the separator.
vstring word_list_union(const char* first, const char* second, char separator);

// The name that source takes under the patterns (each up to its first blank); false with error 828
// when the name does not fit the source pattern or the patterns are inconsistent.
bool wildcard_rename(const char* source, vstring& target, const char* sourcePattern, const char* targetPattern,
                     bool caseless);
