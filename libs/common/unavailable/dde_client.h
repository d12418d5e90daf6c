#pragma once
// The DDE client. There is no DDE on this system: a target is checked as usual ("service|topic",
// error 1003 otherwise) and a conversation then fails as one with no server answering, error
// 1000 "DDE server '%' not found". Reported by result.
#include <string>
#include <string_view>

namespace tabrix::sys {

inline constexpr int kDdeServerNotFound = 1000;
inline constexpr int kDdeSyntax = 1003;

struct DdeError {
  int code = 0;
  std::string argument;
  std::string message() const;
};

bool dde_execute(std::string_view target, std::string_view command, DdeError& err);
bool dde_poke(std::string_view target, std::string_view item, std::string_view data, DdeError& err);
bool dde_request(std::string_view target, std::string_view item, std::string& value, DdeError& err);

}  // namespace tabrix::sys
