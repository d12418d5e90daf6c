/*
 * Answers each DDE call with a failure: the three entry points hand their target to one check,
 * which fills the caller's error with a code and, for a missing server, its name; message() builds
 * the text from these on request.
 */
#include "libs/common/unavailable/dde_client.h"

namespace tabrix::sys {

namespace {
bool no_server(std::string_view target, DdeError& err) {
  size_t bar = target.find('|');
  // Both sides of the first bar must be non-empty, so "excel|" and "|topic" are syntax errors.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 >= target.size()) {
    err = DdeError{kDdeSyntax, {}};
    return false;
  }
  err = DdeError{kDdeServerNotFound, std::string(target.substr(0, bar))};
  return false;
}
}  // namespace

std::string DdeError::message() const {
  if (code == kDdeSyntax) return "syntax error in DDE command";
  if (code == kDdeServerNotFound) return "DDE server '" + argument + "' not found";
  return {};
}

bool dde_execute(std::string_view target, std::string_view, DdeError& err) { return no_server(target, err); }
bool dde_poke(std::string_view target, std::string_view, std::string_view, DdeError& err) { return no_server(target, err); }
bool dde_request(std::string_view target, std::string_view, std::string& value, DdeError& err) {
  value.clear();
  return no_server(target, err);
}

}  // namespace tabrix::sys
