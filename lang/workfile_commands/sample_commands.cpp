/*
 * Sets the sample of the current page and reorders its observations by key series, through
 * handlers registered with the command dispatcher. Both handlers stop at once when no workbook is
 * open and then work on current_workfile(). Sample text is put in upper case outside quotes and
 * handed to the page's own sample object. A sort first resolves its key names, so a bad name ends
 * it before anything moves, then builds a permutation of observation numbers that sort_page
 * applies.
 */
#include "lang/workfile_commands/sample_commands.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_operations.h"
#include "data/workfile/workfile_create.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/command_options.h"
#include "lang/command/execution_handler.h"
#include "lang/object_commands/command_objects.h"
#include "lang/workfile_commands/workfile_command_options.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

void smpl(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  std::string text = upper_outside_quotes(trim_spaces_and_tabs(parts.rest));
  sample& current = *current_workfile()->CurrentSample();
  if (text.empty()) {
    // Typed, the user is asked for the sample; a program cannot be asked.
    if (!handler.Context().Host().MayAsk()) return SetError(kErrBatchIncomplete);
    // The prompt writes its answer into this copy because parts is const. It starts from the
    // current sample's text, and any answer but OK leaves the sample as it was.
    CommandParts asked = parts;
    if (CommandProcessor::PromptForArguments("Sample", "Sample range pairs (or sample object to copy)",
                                             current.GetSpec(true).str(), asked) != kAnswerOk)
      return;
    text = upper_outside_quotes(asked.rest);
  }
  current.SetAndRecord(vstring(text), false);
}

// One sort key: numbers compare by value with NA after every number, texts by their bytes.
struct SortKey {
  // One of the two pointers is set, which also tells compare_at how to compare. The objects belong
  // to the page.
  const series* numeric = nullptr;
  const seriesAlpha* alpha = nullptr;
};

int compare_at(const SortKey& key, int a, int b) {
  if (key.alpha) {
    const std::string x = key.alpha->Get(a).str(), y = key.alpha->Get(b).str();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  const double x = key.numeric->Value(a), y = key.numeric->Value(b);
  const bool nx = IsNA(x), ny = IsNA(y);
  // Two NAs count as equal, so the next key decides between them.
  if (nx || ny) return nx == ny ? 0 : (nx ? 1 : -1);
  return x < y ? -1 : (y < x ? 1 : 0);
}

void sort_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  workfile& page = *current_workfile();
  // One direction holds for the whole key list, and descending order also turns NA round to the
  // front.
  const bool descending = parts.options.Has("d");
  const std::vector<std::string> names = split_command_words(parts.rest);
  if (names.empty()) {
    SetError(kErrBatchIncomplete);
    return;
  }
  std::vector<SortKey> keys;
  for (const std::string& name : names) {
    nobject* obj = page.FindObject(vstring(upper_ascii(name)), 0, false);
    if (!obj) {
      SetErrorText(kErrNotDefined, vstring(upper_ascii(name)), vstring());
      return;
    }
    SortKey key;
    key.alpha = dynamic_cast<const seriesAlpha*>(obj);
    if (!key.alpha) key.numeric = dynamic_cast<const series*>(obj);
    if (!key.alpha && !key.numeric) {
      SetErrorText(kErrWrongType, vstring(upper_ascii(name)), vstring());
      return;
    }
    keys.push_back(key);
  }
  std::vector<int> order(static_cast<size_t>(page.ObsCount()));
  std::iota(order.begin(), order.end(), 0);
  // The first key that differs decides. Values 2, NA, 1, 2 give the order 2, 0, 3, 1, and
  // descending 1, 0, 3, 2. The comparison is flipped rather than the result reversed, so ties keep
  // their page order both ways.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (const SortKey& key : keys) {
      const int c = compare_at(key, a, b);
      if (c != 0) return descending ? c > 0 : c < 0;
    }
    return false;
  });
  // The last argument is true only when neither this handler nor any other is running a program.
  sort_page(page, order, !handler.InProgram() && !ExecutionHandler::ProgramRunning());
}

}  // namespace

void register_sample_commands() {
  register_command("SMPL", smpl, kNoOptions);
  register_command("SORT", sort_command, kSortOptions);
  register_command("PAGESORT", sort_command, kSortOptions);
}
