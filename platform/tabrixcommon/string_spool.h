#pragma once
// StringSpool: a text that grows by appending, for building long outputs bit by bit.
#include <string>

#include "platform/tabrixcommon/vstring.h"

class StringSpool {
public:
  StringSpool& cat(const char* s) { if (s) text_ += s; return *this; }
  StringSpool& cat(const vstring& s) { text_ += s.str(); return *this; }
  StringSpool& cat(char c) { text_ += c; return *this; }
  StringSpool& operator+=(const char* s) { return cat(s); }
  StringSpool& operator+=(const vstring& s) { return cat(s); }
  StringSpool& operator+=(char c) { return cat(c); }
  int len() const { return static_cast<int>(text_.size()); }
  // Last character, '\0' when empty.
  char last() const { return text_.empty() ? '\0' : text_.back(); }
  // Keeps the first n characters.
  void trunc(int n) { if (n < 0) n = 0; if (static_cast<size_t>(n) < text_.size()) text_.resize(static_cast<size_t>(n)); }
  void clear() { text_.clear(); }
  const char* optr() const { return text_.c_str(); }
  const std::string& str() const { return text_; }

private:
  std::string text_;
};
