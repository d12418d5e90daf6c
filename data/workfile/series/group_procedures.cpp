// The procedures a group runs on itself: ADD (APPEND), DROP, SORT, REORDER, INSERTOBS, DELETEOBS,
// CLEAR (CLEARCONTENTS) and DDSAVETMPL. The keyword table of the group kind gives their codes.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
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

std::vector<std::string> option_words(const vstring& options) {
  std::vector<std::string> out;
  if (options.isNull() || options.str().empty()) return out;
  const std::string& t = options.str();
  size_t start = 0;
  for (;;) {
    const size_t comma = t.find(',', start);
    std::string w = t.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t a = w.find_first_not_of(" \t");
    w = a == std::string::npos ? std::string() : w.substr(a, w.find_last_not_of(" \t") - a + 1);
    out.push_back(w);
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

bool has_option(const std::vector<std::string>& words, const char* word) {
  for (const std::string& w : words)
    if (upper_ascii(w) == word) return true;
  return false;
}

// SORT(key, -key, ...) with up to three member names, or obs / -obs alone.
void sort_by_keys(series_list& list, const std::vector<std::string>& words) {
  if (list.Count() > kMaxSortableMembers) {
    SetError(kErrTooManyToSort);
    return;
  }
  int keys[3] = {INT_MIN, 0, 0};
  int used = 0;
  bool descendingObs = false;
  for (const std::string& raw : words) {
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
    if (used < 3) keys[used++] = minus ? -(index + 1) : index + 1;
  }
  if (used == 0) keys[0] = 0;
  list.SetSortKeys(keys[0], keys[1], keys[2], descendingObs);
}

vstring word_at(const std::vector<std::string>& words, size_t i) {
  return i < words.size() ? vstring(words[i]) : vstring();
}

}  // namespace

object* series_list::HandleCommand(int& code, const CommandOptions& methodOptions, const vstring& text) {
  const vstring options = method_option_text(methodOptions);
  if (ErrorCode()) return nullptr;
  const std::vector<std::string> words = option_words(options);
  switch (code) {
    case kGrpAdd: {
      ListParseOptions o;
      o.allowDuplicate = has_option(words, "DUP");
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
    case kGrpSort: sort_by_keys(*this, words); break;
    case kGrpReorder: Reorder(text, has_option(words, "D")); break;
    case kGrpSaveTemplate: save_ddt_template(*this, text, has_option(words, "OVERWRITE")); break;
    case kGrpTextColor:
    case kGrpFillColor: group_set_color_source(*this, options, text, code == kGrpTextColor); break;
    case kGrpClear:
      group_clear_cells(*this, word_at(words, 0), word_at(words, 1), words.size() > 2 ? word_at(words, 2) : text);
      break;
    case kGrpInsertObs:
    case kGrpDeleteObs:
      group_insert_delete_obs(*this, word_at(words, 0), word_at(words, 1), words.size() > 2 ? word_at(words, 2) : text,
                              code == kGrpDeleteObs);
      break;
    default: return nobject::HandleCommand(code, methodOptions, text);
  }
  code = kNoViewCode;
  return nullptr;
}
