/*
 * Gets a text object's lines through an installed reader function, then drops blank lines and
 * turns tabs into spaces as the caller asks.
 */
#include "output/filters/text_object_lines.h"

#include <atomic>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "platform/tabrixcommon/vstring.h"

namespace {

std::atomic<TextObjectLineReader> line_reader{nullptr};

bool is_blank(const std::string& line) {
  return line.find_first_not_of(" \t\v\f") == std::string::npos;
}

}  // namespace

void set_text_object_line_reader(TextObjectLineReader reader) { line_reader.store(reader); }

bool text_object_lines(nobject& text, int lineMode, bool keepBlank, std::vector<std::string>& lines) {
  std::vector<std::string> all;
  // Loaded once, so the null test and the call use the same pointer even if another thread changes
  // it.
  const TextObjectLineReader reader = line_reader.load();
  if (!reader) {
    SetErrorText(kErrNamedMessage, vstring(text.GetName().str() + " has no lines to write"), vstring());
    return false;
  }
  if (!reader(text, all)) return false;
  // Cleared only after the reader succeeds, so a failure leaves the caller's lines as they were.
  lines.clear();
  for (std::string& line : all) {
    if (!keepBlank && is_blank(line)) continue;
    if (lineMode == 0 && line.find('\t') != std::string::npos) line = vstring(line).TabToSpace().str();
    lines.push_back(std::move(line));
  }
  return true;
}
