#pragma once
// vstring: the value string that every part of the program passes around. Bytes are UTF-8;
// comparisons that ignore case fold ASCII letters only.
#include <cstddef>
#include <string>
#include <string_view>

class vstring {
public:
  vstring() = default;
  vstring(const char* s) : s_(s ? s : "") {}
  vstring(std::string s) : s_(std::move(s)) {}
  vstring(std::string_view s) : s_(s) {}
  vstring(const vstring&) = default;
  vstring(vstring&&) noexcept = default;
  virtual ~vstring() = default;

  vstring& operator=(const vstring&) = default;
  vstring& operator=(vstring&&) noexcept = default;
  vstring& operator=(const char* s) { s_ = s ? s : ""; return *this; }

  vstring& operator+=(const vstring& o) { s_ += o.s_; return *this; }
  vstring& operator+=(const char* s) { if (s) s_ += s; return *this; }
  vstring& operator+=(char c) { s_ += c; return *this; }
  friend vstring operator+(vstring a, const vstring& b) { a += b; return a; }

  int len() const { return static_cast<int>(s_.size()); }
  bool isNull() const { return s_.empty(); }
  const char* optr() const { return s_.c_str(); }
  operator const char*() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  std::string& str() { return s_; }

  friend bool operator==(const vstring& a, const vstring& b) { return a.s_ == b.s_; }
  friend bool operator==(const vstring& a, const char* b) { return a.s_ == (b ? b : ""); }

protected:
  std::string s_;
};
