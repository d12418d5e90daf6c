// Memory that cannot be had while a statement is scanned or parsed is reported as error 4; the
// process goes on. This program replaces the global allocator so that it can refuse on request.
// The replaced operators pair malloc with free; GCC cannot see that through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "lang/command/tests/language_fixture.h"

namespace {
bool g_refuse = false;
}

void* operator new(std::size_t n) {
  if (g_refuse) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class RefusedMemory : public LanguageTest {
protected:
  // Runs f with every allocation refused.
  template <class F>
  auto Refusing(F f) {
    g_refuse = true;
    auto result = f();
    g_refuse = false;
    return result;
  }
};

TEST_F(RefusedMemory, NodeAllocationFailsTheParse) {
  scanner.SetLine(vstring("= 1"), false);
  scanner.Reset();
  EXPECT_EQ(Refusing([&] { return parser.Parse(&scanner); }), 1);
  EXPECT_EQ(ErrorCode(), kErrOutOfMemory);
  ClearError();
  EXPECT_EQ(Tree("= 1 + 2"), "(267 (43 1 2))");  // the next statement parses as usual
}

TEST_F(RefusedMemory, TokenTextAllocationEndsTheScan) {
  scanner.SetLine(vstring("= a_rather_long_name_of_an_object"), false);
  scanner.Reset();
  EXPECT_EQ(scanner.NextToken(), kTokDisplay);
  EXPECT_EQ(Refusing([&] { return scanner.NextToken(); }), kLexFatal);
  EXPECT_EQ(ErrorCode(), kErrOutOfMemory);
  ClearError();
  EXPECT_EQ(scanner.NextToken(), kTokEol);  // the rest of the statement was dropped
}

TEST_F(RefusedMemory, LineThatCannotBeCopiedIsReported) {
  const vstring line(std::string(200, 'x'));
  EXPECT_EQ(Refusing([&] { return scanner.SetLine(line, true); }), 0);
  EXPECT_EQ(ErrorCode(), kErrOutOfMemory);
  ClearError();
  scanner.Reset();
  EXPECT_EQ(scanner.NextToken(), kTokEnd);
}

}  // namespace
