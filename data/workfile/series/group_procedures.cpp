// The procedures a group runs on itself: ADD (APPEND), DROP, SORT, REORDER, INSERTOBS, DELETEOBS,
// CLEAR (CLEARCONTENTS) and DDSAVETMPL. The keyword table of the group kind gives their codes.
#include <climits>
#include <cstdlib>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/color_map_procs.h"
#include "data/workfile/series/dependency_page.h"
#include "data/workfile/series/dependency_sample_group.h"
#include "data/workfile/series/group_data_ops.h"
#include "data/workfile/series/group_template.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

enum GroupProcCode : int {
  kGrpSheet = 0,
  kGrpInsertObs = 94,
  kGrpDeleteObs = 95,
  kGrpClear = 96,
  kGrpAdd = 201,
  kGrpDrop = 202,
  kGrpSort = 228,
  kGrpSaveTemplate = 236,
  kGrpTextColor = 237,
  kGrpFillColor = 238,
  kGrpReorder = 239,
};

// A procedure that leaves no view to show.
constexpr int kNoViewCode = 200;
constexpr int kMaxSortableMembers = 20000;

// INSERTOBS, DELETEOBS and CLEAR: the observation, the columns and the rows (else the text).
constexpr OptionSpec kCellOptionSpecs[] = {
    {.name = "obs", .form = OptionForm::Positional, .position = 0},
    {.name = "columns", .form = OptionForm::Positional, .position = 1},
    {.name = "rows", .form = OptionForm::Positional, .position = 2},
};
constexpr OptionTable kCellOptions{kCellOptionSpecs};
// SORT: up to three keys, each a member's name or "obs", "-" before one sorts it descending.
constexpr OptionSpec kSortOptionSpecs[] = {
    {.name = "key1", .form = OptionForm::Positional, .position = 0},
    {.name = "key2", .form = OptionForm::Positional, .position = 1},
    {.name = "key3", .form = OptionForm::Positional, .position = 2},
};
constexpr OptionTable kSortOptions{kSortOptionSpecs};
// ADD: dup keeps members that are there already.
constexpr OptionSpec kAddOptionSpecs[] = {{.name = "dup"}};
constexpr OptionTable kAddOptions{kAddOptionSpecs};
// REORDER: d puts the members in descending order.
constexpr OptionSpec kReorderOptionSpecs[] = {{.name = "d"}};
constexpr OptionTable kReorderOptions{kReorderOptionSpecs};
// DDSAVETMPL: overwrite replaces a template file of that name.
constexpr OptionSpec kSaveTemplateOptionSpecs[] = {{.name = "overwrite"}};
constexpr OptionTable kSaveTemplateOptions{kSaveTemplateOptionSpecs};

// SORT(key, -key, ...) with up to three member names, or obs / -obs alone.
void sort_by_keys(series_list& list, const CommandOptions& options) {
  if (list.Count() > kMaxSortableMembers) {
    SetError(kErrTooManyToSort);
    return;
  }
  int keys[3] = {INT_MIN, 0, 0};
  int used = 0;
  bool descendingObs = false;
  for (const char* key : {"key1", "key2", "key3"}) {
    const std::string raw = options.Positional(key);
    const bool minus = !raw.empty() && raw[0] == '-';
    const std::string name = upper_ascii(minus ? raw.substr(1) : raw);
    if (name.empty()) continue;
    if (name == "OBS") {
      descendingObs = minus;
      continue;
    }
    int index = list.IndexOf(vstring(name));
    // A lagged member answers to its series' name too.
    for (int i = 0; index < 0 && i < list.Count(); ++i)
      if (list.Member(i) && upper_ascii(list.Member(i)->GetName().str()) == name) index = i;
    if (index < 0) {
      SetErrorText(kErrNotDefined, vstring(name), vstring());
      return;
    }
    keys[used++] = minus ? -(index + 1) : index + 1;
  }
  if (used == 0) keys[0] = 0;
  list.SetSortKeys(keys[0], keys[1], keys[2], descendingObs);
}

// The rows of INSERTOBS, DELETEOBS and CLEAR are the third option, else the text.
vstring cell_rows(const CommandOptions& options, const vstring& text) {
  const std::string rows = options.Positional("rows");
  return rows.empty() ? text : vstring(rows);
}

}  // namespace

const OptionTable& series_list::MethodOptions(int code) const {
  switch (code) {
    case kGrpSheet: return kSheetViewOptions;
    case kGrpAdd: return kAddOptions;
    case kGrpDrop: return kNoOptions;
    case kGrpSort: return kSortOptions;
    case kGrpReorder: return kReorderOptions;
    case kGrpSaveTemplate: return kSaveTemplateOptions;
    case kGrpTextColor:
    case kGrpFillColor: return kGroupColorOptions;
    case kGrpClear:
    case kGrpInsertObs:
    case kGrpDeleteObs: return kCellOptions;
    default: return nobject::MethodOptions(code);
  }
}

object* series_list::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kGrpAdd: {
      ListParseOptions o;
      o.allowDuplicate = options.Has("dup");
      o.linkMode = 1;
      o.wildcards = true;
      vstring upperText(text);
      upperText.upr();
      Parse(upperText, o);
      // The group's sources follow its new members; one that reads the group is error 1796.
      if (auto* record = dynamic_cast<groupDependencySpec*>(
              ensure_dependency_record(*this, dynamic_cast<workfile*>(GetHolder()))))
        if (!ErrorCode()) record->RebuildSources();
      break;
    }
    case kGrpDrop: Exclude(text, false); break;
    case kGrpSort: sort_by_keys(*this, options); break;
    case kGrpReorder: Reorder(text, options.Has("d")); break;
    case kGrpSaveTemplate: save_ddt_template(*this, text, options.Has("overwrite")); break;
    case kGrpTextColor:
    case kGrpFillColor: group_set_color_source(*this, options, text, code == kGrpTextColor); break;
    case kGrpClear:
      group_clear_cells(*this, vstring(options.Positional("obs")), vstring(options.Positional("columns")),
                        cell_rows(options, text));
      break;
    case kGrpInsertObs:
    case kGrpDeleteObs:
      group_insert_delete_obs(*this, vstring(options.Positional("obs")), vstring(options.Positional("columns")),
                              cell_rows(options, text), code == kGrpDeleteObs);
      break;
    default: return nobject::HandleCommand(code, options, text);
  }
  code = kNoViewCode;
  return nullptr;
}
