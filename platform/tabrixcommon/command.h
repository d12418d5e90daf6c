#pragma once
// command: a line read word by word. The text is a vstring; a read position moves on as words
// are taken.
//
// Word rules: blanks separate words (or the separator character, when one is set; the items
// between separators are then trimmed and may be empty). A double-quoted part belongs to its
// word with its quotes, and a parenthesised part stays inside its word, so "COV(A, B)" and
// "\"a b\"" are one word each. An unmatched parenthesis sets error 23 (the word then runs to
// the end of the text).
#include "platform/tabrixcommon/vstring.h"

class command : public vstring {
public:
  command() = default;
  command(const char* s) : vstring(s) {}
  command(const vstring& s) : vstring(s) {}
  command(const vstring& s, char separator) : vstring(s), separator_(separator) {}
  command(const command&) = default;
  // Assigning a text replaces it and rewinds to the first word.
  command& operator=(const command& o) = default;
  command& operator=(const vstring& s) { vstring::operator=(s); reset(); return *this; }
  command& operator=(const char* s) { vstring::operator=(s); reset(); return *this; }

  // Separator character (0: blanks).
  void setSeparator(char separator) { separator_ = separator; }
  char separator() const { return separator_; }

  // Skips step-1 words and returns the next one (a scratch string), empty at the end. step 0
  // returns the next word without moving on.
  vstring& word(int step = 1);
  // Number of words of the whole text.
  int num_words() const;
  // Number of words taken so far.
  int wordcount() const { return taken_; }
  // The text after the words taken, trimmed (a scratch string).
  vstring& Remainder() const;
  void reset() { pos_ = 0; taken_ = 0; }
  bool AtEnd() const;
  // Removes count words starting at 1-based word position from the text and rewinds.
  void dropWord(int position, int count = 1);
  // When the next word equals w ignoring case, takes it and returns true.
  bool eqword(const char* w);
  // Calls f(word) for each word of the text from the first; the read position is restored.
  template <class F>
  void forWord(F f) {
    const int savedPos = pos_, savedTaken = taken_;
    reset();
    while (!AtEnd()) f(word());
    pos_ = savedPos;
    taken_ = savedTaken;
  }
  // When the next non-blank character is '(', returns what lies up to the matching ')' and
  // moves past it; otherwise empty, position unchanged (error 23 when the ')' is missing).
  vstring& get_between_parens();
  // Date words (see SetCommandDateReader): word_date takes the next word read as a date of the
  // frequency and returns it in the reader's short form; word_date_full the full date form. In
  // number mode, or without a reader, or when the word is no date, the plain word is returned.
  vstring& word_date(int frequency);
  vstring& word_date_full(int numberMode, int frequency);
  // Number of the remaining words that read as dates of the frequency (all of them without a
  // reader).
  int num_dates(int frequency) const;
  // "A B" -> "{A, B}" and back (scratch strings).
  vstring& TranslateIntoListForm() const;
  vstring& TranslateFromListForm() const;
  // With wildcards in pattern, the pattern applied to each word of names ('*' or '?' stands for
  // the word: "*F" gives the word followed by F); otherwise pattern itself as a word list.
  static vstring& ExpandListWithWildcards(const char* names, const char* pattern);
  // Removes the blanks around each '=' outside quotes; rewinds.
  command& eqRemoveWhiteSpace();

private:
  // Start of the word at or after from and the position after it (past its separator);
  // false at the end.
  bool scan(int from, int& begin, int& next, bool reportErrors) const;

  int pos_ = 0;
  int taken_ = 0;
  char separator_ = 0;
};

// Reads a word as a date of a frequency and writes its short (full = false) or full form;
// returns false when the word is no date. Registered by the date services.
using CommandDateReader = bool (*)(const char* word, int frequency, bool full, vstring& out);
void SetCommandDateReader(CommandDateReader reader);
