#include "output/filters/text_object_lines.h"

#include "core/objects/object_text_views.h"
#include "platform/tabrixcommon/vstring.h"

namespace {
bool is_blank(const std::string& line) {
  return line.find_first_not_of(" \t\v\f") == std::string::npos;
}
}  // namespace

bool text_object_lines(nobject& text, int lineMode, bool keepBlank, std::vector<std::string>& lines) {
  std::vector<std::string> all;
  if (!object_text_view(text, all)) return false;
  lines.clear();
  for (std::string& line : all) {
    if (!keepBlank && is_blank(line)) continue;
    if (lineMode == 0 && line.find('\t') != std::string::npos) line = vstring(line).TabToSpace().str();
    lines.push_back(std::move(line));
  }
  return true;
}
