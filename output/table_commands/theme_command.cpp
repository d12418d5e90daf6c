/*
 * Checks the word of CTHEME and passes it, with the path of the settings file, to
 * rebuild_theme_colors. The start-up build takes the same path with -1.
 */
#include "output/table_commands/theme_command.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/command_dispatch.h"
#include "output/tables/theme_colors.h"

namespace {

// The whole text as a 32-bit integer; false for anything else.
bool read_theme_word(const std::string& text, int& word) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not reset it, so an old value would look like a
  // failure.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The range test matters where long is wider than int: 99999999999 fits a 64-bit long but is
  // refused.
  if (errno != 0 || end == text.c_str() || *end != '\0' || value < INT_MIN || value > INT_MAX) return false;
  word = static_cast<int>(value);
  return true;
}

}  // namespace

void ctheme_command(ExecutionHandler&, const CommandParts& parts) {
  // An error already pending stops the command before it changes anything.
  if (ErrorCode()) return;
  int word = 0;
  if (!read_theme_word(parts.rest, word)) {
    SetErrorText(kErrNotInteger, vstring(parts.rest.empty() ? std::string("No theme") : parts.rest), vstring());
    return;
  }
  rebuild_theme_colors(word, tabrix_ini().FilePath());
}

void build_startup_theme() { rebuild_theme_colors(-1, tabrix_ini().FilePath()); }

void register_theme_commands() { register_command("CTHEME", ctheme_command, kNoOptions); }
