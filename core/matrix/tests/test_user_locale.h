#pragma once
// A typical user locale for the collation tests: en_US.UTF-8 built into the build tree (the
// build passes its folder), else the system's own. Restores the C collation on destruction.
#include <clocale>
#include <cstdlib>

class TestUserLocale {
public:
  TestUserLocale() {
#ifdef TABRIX_TEST_LOCPATH
    setenv("LOCPATH", TABRIX_TEST_LOCPATH, 1);
#endif
    active_ = std::setlocale(LC_COLLATE, "en_US.UTF-8") != nullptr;
  }
  ~TestUserLocale() { std::setlocale(LC_COLLATE, "C"); }
  bool active() const { return active_; }

private:
  bool active_ = false;
};
