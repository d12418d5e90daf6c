#pragma once
// vstring: the value string that every part of the program passes around. Bytes are UTF-8;
// comparisons that ignore case fold ASCII letters only.
//
// Conventions shared by all members:
//  - Character positions are 1-based (mid, instr, inchar, insert, Word ...); 0 means "not found".
//  - Members that change the text in place return *this, so calls chain.
//  - "Blank" means a space, tab, CR or LF. Quotes are double quotes; a quoted part runs to the next
//    double quote, and the "nq" forms leave quoted parts untouched.
//  - Word lists are blank-separated; a double-quoted part is one word (with its quotes) and a
//    parenthesised part stays inside its word ("COV(A, B)" is one word). Word comparisons of the
//    list operations ignore ASCII case (they work on names); patterns may use '*' (any run) and
//    '?' (one character).
//  - A returned `vstring&` of a const operation is a scratch string of the calling thread
//    (temp_vstring): copy it when it must outlive the statement.
//  - Failures that must reach the user (evaluate, evaluateToInt) go through the thread's error
//    state by way of the common-library callback (common_callback.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class command;
class vstringArray;

class vstring {
public:
  vstring() = default;
  vstring(const char* s) : s_(s ? s : "") {}
  vstring(const char* s, int n) : s_(s ? std::string(s, n > 0 ? static_cast<size_t>(n) : 0) : std::string()) {}
  vstring(std::string s) : s_(std::move(s)) {}
  vstring(std::string_view s) : s_(s) {}
  vstring(const vstring&) = default;
  vstring(vstring&&) noexcept = default;
  vstring(const command& c);
  virtual ~vstring() = default;

  vstring& operator=(const vstring&) = default;
  vstring& operator=(vstring&&) noexcept = default;
  vstring& operator=(const char* s) { s_ = s ? s : ""; return *this; }
  vstring& operator=(const std::string& s) { s_ = s; return *this; }

  vstring& operator+=(const vstring& o) { s_ += o.s_; return *this; }
  vstring& operator+=(const char* s) { if (s) s_ += s; return *this; }
  vstring& operator+=(char c) { s_ += c; return *this; }
  friend vstring operator+(vstring a, const vstring& b) { a += b; return a; }
  friend vstring operator+(vstring a, const char* b) { a += b; return a; }
  friend vstring operator+(const char* a, const vstring& b) { vstring r(a); r += b; return r; }
  friend vstring operator+(vstring a, const std::string& b) { a.s_ += b; return a; }

  // cat appends, put replaces; both return *this.
  vstring& cat(const char* s) { return *this += s; }
  vstring& cat(const vstring& s) { return *this += s; }
  vstring& cat(char c) { return *this += c; }
  vstring& put(const char* s) { return *this = s; }
  vstring& put(const vstring& s) { return *this = s; }
  // Appends ", " and the text; just the text when this is empty; nothing for an empty text.
  vstring& catwithcomma(const vstring& item);

  int len() const { return static_cast<int>(s_.size()); }
  bool isNull() const { return s_.empty(); }
  const char* optr() const { return s_.c_str(); }
  operator const char*() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  std::string& str() { return s_; }
  // Character at a 0-based index, '\0' outside the text.
  char at(int i) const { return i >= 0 && i < len() ? s_[static_cast<size_t>(i)] : '\0'; }
  char last() const { return s_.empty() ? '\0' : s_.back(); }

  friend bool operator==(const vstring& a, const vstring& b) { return a.s_ == b.s_; }
  friend bool operator==(const vstring& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend bool operator==(const vstring& a, const std::string& b) { return a.s_ == b; }
  // Exact, byte-wise three-way comparison (<0, 0, >0). compareX is the same order; both exist
  // because callers use either name.
  int compare(const vstring& o) const;
  int compareX(const vstring& o) const { return compare(o); }
  // Three-way comparison ignoring ASCII case.
  int compareNoCase(const vstring& o) const;
  // 1 when equal ignoring ASCII case, else 0.
  int caselessEqual(const char* o) const;
  int caselessEqual(const vstring& o) const { return caselessEqual(o.optr()); }

  // ---- case (in place) ----
  vstring& upr();
  vstring& lwr();
  vstring& uprnq();  // outside double quotes only
  vstring& lwrnq();
  // Dialog case: lower case (outside quotes) when the setting "pTabrixIni->DlgLowerCase" is "1",
  // otherwise unchanged. outCase does the same with "pTabrixIni->SheetLowerCase".
  vstring& dlgCase();
  vstring& outCase();
  // Capitalises the first letter and lowers the rest.
  vstring& titleCase();
  // Assigns text upper-cased outside quotes.
  vstring& putUprnq(const char* text);
  // Copies into buffer (at most size-1 bytes, always terminated). cpyDlgCase applies dlgCase
  // unless flag is non-zero (a non-1252 code page, whose letters must not be folded).
  void cpy(char* buffer, size_t size) const;
  void cpyUpr(char* buffer, size_t size) const;
  void cpyDlgCase(char* buffer, int flag, size_t size) const;

  // ---- trimming and cutting (in place) ----
  vstring& trim();   // blanks at both ends
  vstring& ltrim();
  vstring& rtrim();
  // trim, and every run of blanks outside quotes becomes one space.
  vstring& itrim();
  // Keeps the first n characters (nothing for n <= 0).
  vstring& trunc(int n);
  // Removes every occurrence of c.
  vstring& removeCharacter(char c);
  vstring& removeWhiteSpace();
  vstring& removeWhiteSpacenq();
  // Expands tabs to the next multiple of tabWidth columns.
  vstring& TabToSpace(int tabWidth = 8);
  // Removes a comment: from a "'" outside quotes to the end. With flag 1 also trims the rest.
  vstring& StripComments(int flag = 0);

  // ---- substrings (results are scratch strings) ----
  vstring& left(int n) const;
  // From 1-based start, length characters (length < 0: to the end). start < 1 counts as 1.
  vstring& mid(int start, int length = -1) const;
  vstring& right(int n) const;

  // ---- search ----
  // 1-based position of the occurrence-th match of sub at or after start; 0 when none.
  int instr(const char* sub, int start = 1, int occurrence = 1) const;
  // Searching backward: matches that begin at or before start (start <= 0 or past the end: the
  // whole text); occurrence 0 or 1 is the last such match, 2 the one before it ... 0 when none.
  int rinstr(const char* sub, int start = 0, int occurrence = 0) const;
  // 1-based position of the first c; 0 when absent. incharnq skips quoted parts.
  int inchar(char c) const;
  int incharnq(char c) const;
  bool hasWhiteSpace() const;
  bool hasWildCard() const;  // '*' or '?'
  // A single word: not empty and no blank outside quotes.
  bool isWord() const;

  // ---- replacing (in place) ----
  // Every occurrence of from by to (from not empty); returns the number replaced.
  int replace(const char* from, const char* to);
  // At most count occurrences, from the left. flag 1: ignore ASCII case when matching.
  int replace_mult(const char* from, const char* to, int count, int flag = 0);
  // Inserts text before 1-based position (past the end: appended).
  vstring& insert(const char* text, int position);

  // ---- quoting and parentheses (in place) ----
  // Removes every double quote at both ends ("""a""" -> a).
  vstring& StripQuotes();
  // Removes one pair of enclosing double quotes, when there is one.
  vstring& StripQuotesEx();
  vstring& SurroundWithQuotes();
  // Surrounds with quotes when the text is empty or holds a blank, a comma or a parenthesis and
  // is not already quoted.
  vstring& AddQuotesIfNecessary();
  // Surrounds with quotes unless already enclosed in a pair.
  vstring& AddQuotesEx();
  // Removes one pair of parentheses that encloses the whole text.
  vstring& remove_parens();
  // Removes every pair of parentheses that encloses the whole text ("((a))" -> a).
  vstring& StripParens();
  // Wraps the text in parentheses unless it is one term: a name, a number, a function call, or
  // already parenthesised. Used to write an expression as a factor of a product.
  vstring& surroundForMult();
  // Appends "(n)".
  vstring& paren_int(int n);

  // ---- word lists (results are scratch strings unless in place) ----
  int WCount() const;
  // Word n (1-based) without its enclosing quotes; empty outside 1..WCount. WordQ keeps them.
  vstring& Word(int n) const;
  vstring& WordQ(int n) const;
  vstring& WLeft(int n) const;
  vstring& WMid(int start, int n = 0x7fffffff) const;
  vstring& WRight(int n) const;
  // Words matching any of the patterns in list; WDrop the others.
  vstring& WKeep(const char* patterns) const;
  vstring& WDrop(const char* patterns) const;
  // Words matching pattern from are rewritten by pattern to: each '*'/'?' of to takes the text
  // matched by the same-numbered wildcard of from. all false: only the first matching word.
  vstring& WReplace(const char* from, const char* to, bool all = true) const;
  vstring& WIntersect(const char* list) const;  // words also in list, first occurrences
  vstring& WUnion(const char* list) const;      // words, then those of list not yet present
  vstring& WNotIn(const char* list) const;      // words not in list
  vstring& WUnique() const;                     // first occurrence of each word
  // Replaces each separator character of oldDelims (blank when empty) by newDelim.
  vstring& WDelim(const char* oldDelims, const char* newDelim) const;
  // count1 words of this, then count2 of list, and again, until both run out.
  vstring& WInterleave(const char* list, int count1 = 1, int count2 = 1) const;
  // Every pair (a of this, b of list), pattern "?1?2" by default.
  vstring& WCross(const char* list, const char* pattern = nullptr) const;
  // 1-based position of word (no wildcards); 0 when absent (or `none` when given non-zero).
  int WFind(const char* word, bool ignoreCase = false, int none = 0, bool fromEnd = false) const;
  // Words with a "C" (the constant) at 1-based word position; removeC drops every C word.
  vstring& adjustCPosition(int position);
  vstring& removeC();

  // ---- numbers ----
  // A decimal number (sign, digits, point, exponent; "NA" also counts), blanks around allowed.
  bool isNumber() const;
  // Strict form: the whole text is a decimal number, with no blanks around it and no "NA".
  bool number() const;
  // A whole decimal number fitting int32.
  bool isInteger() const;
  // Leading integer (atoi form); 0 when none.
  int ival() const;
  // The number, or NA when the text is not a number (no error).
  double dval() const;
  // The text evaluated as an expression through the callback (a number when no evaluator is
  // registered); NA and a pending error (code 13 with the text as name) when it fails.
  // usesSeries, when given, tells whether the expression used series.
  double evaluate(bool* usesSeries = nullptr) const;
  // evaluate, rounded to the nearest int; integer NA (INT32_MIN) when it is NA.
  int evaluateToInt(bool* usesSeries = nullptr) const;
  // Assigns the number formatted by code: w + d/10 gives width w (0: none) and d decimals; a
  // negative code -w.d gives significant digits d; code 0 the shortest exact form. Flags:
  // 0x8000 thousands separators, 32 a comma as decimal mark. NA gives "NA".
  vstring& format(double value, double code, int flags = 0);

  // ---- options: HEAD(a, b, ...) ----
  // Splits off the parenthesised list of a word: this becomes HEAD, options receives the
  // comma-separated items (trimmed; nested parentheses and quotes kept); returns their number,
  // -1 when the parentheses do not match (code 23). At most maxOptions items are stored.
  int split_options(vstringArray& options, int maxOptions = 50);
  int split_options(vstring* options, int maxOptions);
  // Removes the parenthesised list, keeping HEAD.
  vstring& strip_options();
  // Appends options: "(opts)" when there are none yet, else inserts ", opts" before ')'.
  vstring& add_options(const char* opts);

  // ---- paths ----
  vstring& GetPath() const;         // folder with its trailing '/', empty when none
  vstring& GetExt() const;          // extension with its '.', empty when none
  vstring& stripPath();             // file name only
  vstring& stripExt();
  vstring& stripPathAndExt();
  // Adds the extension when the name has none (ext with or without the '.').
  vstring& insureExt(const char* ext);
  // Puts the default folder (setting "pTabrixIni->DefPath()") in front of a relative name.
  vstring& addPathIfNone();
  vstring& addPathAndExt(const char* ext);

  // ---- equations and names ----
  // 1-based position of the '=' that assigns: the first '=' outside quotes and parentheses that
  // is not part of "==", "<=", ">=", "<>" or "!="; 0 when none.
  int instrAssign() const;
  vstring& left_of_equal() const;   // trimmed; empty when no '='
  vstring& right_of_equal() const;  // trimmed; the whole text when no '='
  // left = right [bracket] rest: left and right trimmed, bracket the content of a final
  // "[...]" term of the right side, rest what follows it.
  void SplitEquation(vstring& left, vstring& right, vstring& bracket, vstring& rest) const;
  // "a = b = c" becomes "a = b, b = c".
  vstring& ConvertFromCompoundEquality();
  // "object::database" into its parts; without "::" the whole text is the object.
  void splitObDB(vstring& object, vstring& database) const;
  // "NAME12" into "NAME" and 12; without trailing digits the text and NA.
  double splitTrailingNumber(vstring& textPart) const;
  // Splits at each separator (outside quotes and parentheses) into at most count parts, the last
  // part taking the rest; parts are trimmed and the missing ones emptied. Returns the number of
  // parts found.
  int splitAt(char separator, vstring* parts, int count) const;
  // "folder\object" or "folder/object" into folder and object.
  void splitObSubdir(vstring& object, vstring& subdir) const;

protected:
  std::string s_;
};

inline bool operator!=(const vstring& a, const vstring& b) { return !(a == b); }
inline bool operator!=(const vstring& a, const char* b) { return !(a == b); }
inline bool operator<(const vstring& a, const vstring& b) { return a.compare(b) < 0; }

// The next scratch string of the calling thread's ring (through the common-library callback).
vstring& common_temp_vstring();

// Wildcard match ('*' any run, '?' one character), ignoring ASCII case when asked.
bool wildcard_match(const char* pattern, const char* text, bool ignoreCase = true);
