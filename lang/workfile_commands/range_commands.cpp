#include "lang/workfile_commands/range_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_recalculation.h"
#include "data/workfile/page_resize.h"
#include "data/workfile/update_batch.h"
#include "data/workfile/workfile_create.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/expr/series_generation.h"
#include "lang/object_commands/command_objects.h"
#include "lang/workfile_commands/workfile_command_options.h"

namespace {

inline constexpr int kUndatedFreqCode = 39;

// The start and end words of the argument; on an undated page one word n is 1 to n. Without an
// end the structure dialog would ask for the range: the console, like a program, has none.
bool range_bounds(const CommandParts& parts, workfile& page, std::string& start, std::string& end) {
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.size() >= 2) {
    start = words[0];
    end = words[1];
    return true;
  }
  if (words.size() == 1 && page.FrequencyCode() == kUndatedFreqCode) {
    start = "1";
    end = words[0];
    return true;
  }
  SetError(kErrBatchIncomplete);
  return false;
}

workfile* regular_page() {
  if (require_open_workbook() || require_regular_page(true)) return nullptr;
  return current_workfile();
}

void range_command(ExecutionHandler&, const CommandParts& parts) {
  workfile* page = regular_page();
  std::string start, end;
  if (!page || !range_bounds(parts, *page, start, end)) return;
  resize_page_by_dates(*page, vstring(start), vstring(end), true);
}

void expand_command(ExecutionHandler&, const CommandParts& parts) {
  workfile* page = regular_page();
  std::string start, end;
  if (!page || !range_bounds(parts, *page, start, end)) return;
  resize_page_by_sample(*page, vstring(start), vstring(end));
}

// Collected series are recomputed page by page: a page's formulas are evaluated once however
// many of its series asked.
void refresh_collected(const std::vector<nobject*>& objects) {
  std::vector<workfile*> pages;
  for (nobject* obj : objects) {
    auto* s = dynamic_cast<series*>(obj);
    workfile* page = s ? s->Page() : nullptr;
    if (page && page_is_alive(page) && std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
  }
  for (workfile* page : pages) refresh_page_formulas(*page);
}

}  // namespace

void register_range_commands() {
  register_command("RANGE", range_command, kNoOptions);
  register_command("EXPAND", expand_command, kNoOptions);
  set_page_recalculator(refresh_page_formulas);
  set_update_batch_refresher(refresh_collected);
}
