/*
 * Turns a text series into a numeric series and a value map that translates the numbers back, and
 * puts both on the page under the two names in the arguments. Names are checked first, then the
 * map is built from the texts, the numbers are looked up in it, and both objects are added and
 * linked. A pending error stops the work at once.
 */
#include "data/workfile/series/alpha_make_map.h"

#include <cctype>
#include <memory>
#include <sstream>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {

constexpr int kMakeMapNameLimit = 300;

// A new object name: legal and not taken.
bool check_new_name(workfile& page, const std::string& name) {
  if (check_object_name(name.c_str(), true, kMakeMapNameLimit) != 0) return false;
  if (page.FindObject(vstring(name), 0, false)) {
    SetErrorText(kErrAlreadyExists, vstring(name), vstring());
    return false;
  }
  return true;
}

}  // namespace

bool alpha_make_map(seriesAlpha& alpha, const vstring& args, const CommandOptions& options, vstring* commandOut) {
  if (ErrorCode()) return false;
  const bool byAppearance = options.Has("n");
  std::istringstream words(args.str());
  std::string seriesName, mapName;
  words >> seriesName >> mapName;
  if (seriesName.empty() || mapName.empty()) {
    // Only the dialog could ask for a missing name.
    SetError(kErrBatchIncomplete);
    return false;
  }
  // Upper case comes before the checks, so two names that differ only in case are seen as equal.
  seriesName = upper_ascii(seriesName);
  mapName = upper_ascii(mapName);
  workfile* page = alpha.Page();
  if (!page || !check_new_name(*page, seriesName) || !check_new_name(*page, mapName)) return false;
  // Neither name is on the page yet, so the checks above cannot notice that they are the same.
  if (seriesName == mapName) {
    SetErrorText(kErrAlreadyExists, vstring(mapName), vstring());
    return false;
  }

  auto map = std::make_unique<ValMap>();
  // The option n turns sorting off, so the numbers follow the order in which texts appear.
  if (!map->FromAlpha(alpha, !byAppearance) || ErrorCode()) return false;
  auto numbers = std::make_unique<series>(*page);
  for (int i = 0; i < alpha.Length() && i < numbers->Length(); ++i) {
    const vstring text = alpha.GetText(i);
    double v = dNA;
    // A null text, or one without a number in the map, leaves its observation unset.
    if (!text.isNull() && map->NumberForLabel(text, v)) numbers->SetValue(i, v);
  }
  if (!map->SetName(vstring(mapName), true) || !numbers->SetName(vstring(seriesName), true)) return false;
  // Taken before the moves, which leave the owning pointers empty.
  ValMap* mapRaw = map.get();
  series* seriesRaw = numbers.get();
  if (!page->AddObject(std::move(map))) return false;
  if (!page->AddObject(std::move(numbers))) {
    // The map is already on the page, so it is removed again and a failure leaves no half result.
    page->DeleteObject(vstring(mapName), 0, false);
    return false;
  }
  seriesRaw->SetValueMapName(vstring(mapName));
  seriesRaw->SetValueMap(mapRaw);
  seriesRaw->MarkModified();
  if (commandOut) {
    std::string cmd = lower_ascii(alpha.GetName().str()) + ".makemap";
    if (byAppearance) cmd += "(nosort)";
    cmd += " " + lower_ascii(seriesName) + " " + lower_ascii(mapName);
    *commandOut = vstring(cmd);
  }
  return true;
}
