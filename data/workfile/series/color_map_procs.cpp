/*
 * Turns the options of a colour command into a map or a map source on a series or a group. Both
 * entry points do nothing while an error is pending, find or create the owner's manager and let
 * install_map build the map and swap it in. The owner is marked modified only when no error was
 * raised on the way.
 */
#include "data/workfile/series/color_map_procs.h"

#include <memory>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/color_map_manager.h"
#include "data/workfile/series/color_map_text.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// Replaces the manager's map of the colour when the options describe a new one.
void install_map(ColorMapMgr& mgr, const CommandOptions& options, const vstring& text, nobject& owner,
                 bool textColor) {
  // The new map is built while the old one still exists, since the old one is an input; on an
  // error the old map stays in its slot.
  std::unique_ptr<ColorMap> map =
      make_color_map(mgr.GetMap(textColor ? 0 : 1), options.Value("t"), text.str(), &owner, textColor);
  if (!map || ErrorCode()) return;
  // The slot must be emptied before AddMap, which refuses an occupied one in the text-and-fill and
  // group managers.
  mgr.DeleteMapFor(textColor);
  mgr.SetActive(mgr.AddMap(std::move(map), textColor));
}

}  // namespace

void series_set_text_fill_color(series& s, const CommandOptions& options, const vstring& text, bool textColor) {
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

void group_set_color_source(series_list& group, const CommandOptions& options, const vstring& text, bool textColor) {
  if (ErrorCode()) return;
  const std::string value = upper_ascii(options.Value("s"));
  int16_t source = GroupColorMapMgr::kCustom;
  if (value == "NONE") {
    source = GroupColorMapMgr::kNone;
  } else if (value == "SERIES") {
    source = GroupColorMapMgr::kFromSeries;
  } else if (!value.empty()) {
    // An unknown word is refused before the group is touched.
    SetErrorText(kErrColorSource, vstring(), vstring(value));
    return;
  }
  // A manager of another kind is replaced together with its maps; the static_cast below relies on
  // this check.
  if (!dynamic_cast<GroupColorMapMgr*>(group.ColorMaps())) group.SetColorMaps(std::make_unique<GroupColorMapMgr>());
  auto* mgr = static_cast<GroupColorMapMgr*>(group.ColorMaps());
  (textColor ? mgr->textSource : mgr->fillSource) = source;
  if (source == GroupColorMapMgr::kCustom) install_map(*mgr, options, text, group, textColor);
  if (!ErrorCode()) group.MarkModified();
}
