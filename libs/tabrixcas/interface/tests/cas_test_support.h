#pragma once
// Helpers for tests that drive the library through its C interface.
#include <string>

#include "libs/tabrixcas/interface/tabrixcas.h"

namespace tabrix::cas::testing {

// Host type codes used by the tests.
inline constexpr int kSeries = 44;
inline constexpr int kCoef = 43;
inline constexpr int kScalar = 35;
inline constexpr int kMatrix = 41;

// A symbol table that declares every new name as a series, except the coefficient vector "c",
// the scalar "s" and the matrix "m".
class CasSession {
 public:
  CasSession();
  ~CasSession();
  CasSession(const CasSession&) = delete;
  CasSession& operator=(const CasSession&) = delete;

  mathsymtable* table() const { return table_; }
  mathexpr parse(const std::string& text) const { return mathexpr_create(table_, text.c_str()); }
  // Parses, evaluates with passes 3 and prints compactly.
  std::string simplify(const std::string& text) const;
  // Parses and prints without evaluation (the display pass still runs).
  std::string reprint(const std::string& text, int flags = 0) const;

 private:
  mathsymtable* table_;
};

std::string text_of(mathexpr h, int flags = 0);

// Owns a handle for the length of a scope.
class Handle {
 public:
  explicit Handle(mathexpr h) : h_(h) {}
  ~Handle() { mathexpr_destroy(h_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  mathexpr get() const { return h_; }
  operator mathexpr() const { return h_; }
  mathexpr* address() { return &h_; }

 private:
  mathexpr h_;
};

}  // namespace tabrix::cas::testing
