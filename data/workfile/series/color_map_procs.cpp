#include "data/workfile/series/color_map_procs.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/color_map_text.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"

namespace {

std::vector<std::string> option_list(const vstring& options) {
  std::vector<std::string> out;
  const std::string& t = options.str();
  size_t start = 0;
  while (start <= t.size() && !t.empty()) {
    const size_t comma = t.find(',', start);
    out.push_back(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// The value of "S=..." upper-cased; absent reports false.
bool source_option(const std::vector<std::string>& options, std::string& value) {
  for (const std::string& option : options) {
    const size_t eq = option.find('=');
    std::string key = option.substr(0, eq);
    key.erase(0, key.find_first_not_of(" \t"));
    key.erase(key.find_last_not_of(" \t") + 1);
    if (eq == std::string::npos || (key != "S" && key != "s")) continue;
    value.clear();
    for (char ch : option.substr(eq + 1))
      if (ch != '"' && ch != ' ' && ch != '\t') value += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return true;
  }
  return false;
}

// Replaces the manager's map of the colour when the options describe a new one.
void install_map(ColorMapMgr& mgr, const vstring& options, const vstring& text, nobject& owner, bool textColor) {
  std::unique_ptr<ColorMap> map =
      make_color_map(mgr.GetMap(textColor ? 0 : 1), option_list(options), text.str(), &owner, textColor);
  if (!map || ErrorCode()) return;
  mgr.DeleteMapFor(textColor);
  mgr.SetActive(mgr.AddMap(std::move(map), textColor));
}

}  // namespace

void series_set_text_fill_color(series& s, const vstring& options, const vstring& text, bool textColor) {
  if (ErrorCode()) return;
  // A manager comes only with a map: a failed command leaves a series without maps as it was.
  std::unique_ptr<ColorMapMgr> fresh;
  ColorMapMgr* mgr = s.ColorMaps();
  if (!mgr) {
    fresh = std::make_unique<SingleTextFillColorMapMgr>();
    mgr = fresh.get();
  }
  install_map(*mgr, options, text, s, textColor);
  if (ErrorCode() || mgr->MapCount() == 0) return;
  if (fresh) s.SetColorMaps(std::move(fresh));
  s.MarkModified();
}

void group_set_color_source(series_list& group, const vstring& options, const vstring& text, bool textColor) {
  if (ErrorCode()) return;
  const std::vector<std::string> words = option_list(options);
  std::string value;
  int16_t source = GroupColorMapMgr::kCustom;
  if (source_option(words, value) && !value.empty()) {
    if (value == "NONE") source = GroupColorMapMgr::kNone;
    else if (value == "SERIES") source = GroupColorMapMgr::kFromSeries;
    else {
      SetErrorText(kErrColorSource, vstring(), vstring(value));
      return;
    }
  }
  if (!dynamic_cast<GroupColorMapMgr*>(group.ColorMaps())) group.SetColorMaps(std::make_unique<GroupColorMapMgr>());
  auto* mgr = static_cast<GroupColorMapMgr*>(group.ColorMaps());
  (textColor ? mgr->textSource : mgr->fillSource) = source;
  if (source == GroupColorMapMgr::kCustom) install_map(*mgr, options, text, group, textColor);
  if (!ErrorCode()) group.MarkModified();
}
