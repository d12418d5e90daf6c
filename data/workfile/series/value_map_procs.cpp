// The procedures of value maps reached by keyword: label lists, missing-value labels, sorting.
#include <cctype>
#include <iterator>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "core/objects/object_view_hooks.h"
#include "data/workfile/series/value_map.h"

namespace {

enum ValMapViewCode : int {
  kValMapStats = 1,
  kValMapUsage = 3,
};

enum ValMapProcCode : int {
  kValMapAppend = 201,
  kValMapSetMissing = 202,
  kValMapSort = 203,
};

// A procedure that leaves no view to show.
constexpr int kNoViewCode = 200;

const KeywordEntry kValMapKeywords[] = {
    {"STATS", 0, kValMapStats, 0},
    {"USAGE", 0, kValMapUsage, 0},
    {"APPEND", 0, kValMapAppend, 0},
    {"ADD", 0, kValMapAppend, 2},
    {"SETMISSING", 0, kValMapSetMissing, 1},
    {"SORT", 0, kValMapSort, 1},
};
const KeywordTable kValMapTable{kValMapKeywords, static_cast<int>(std::size(kValMapKeywords))};

// Whether the comma-separated options hold the word (any case).
bool has_word(const vstring& options, const char* word) {
  const std::string& t = options.str();
  size_t start = 0;
  for (;;) {
    const size_t comma = t.find(',', start);
    vstring item(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    item.trim();
    std::string upper = item.str();
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper == word) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

}  // namespace

const ClassDescriptor& ValMap::ClassInfo() const {
  static const ClassDescriptor info{&kValMapTable, nullptr, nullptr, 810, "", nullptr, nullptr, 108};
  return info;
}

object* ValMap::HandleCommand(int& code, const CommandOptions& methodOptions, const vstring& text) {
  const vstring options = method_option_text(methodOptions);
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kValMapAppend:
      DefineLabels(text, has_word(options, "R"));
      code = kNoViewCode;
      return nullptr;
    case kValMapSetMissing: {
      vstring label(text);
      label.trim();
      if (has_word(options, "STRING")) SetBlankLabel(label);
      else SetNaLabel(label);
      code = kNoViewCode;
      return nullptr;
    }
    case kValMapSort:
      Sort(has_word(options, "TEXT") ? 1 : has_word(options, "LABEL") || has_word(options, "LABELS") ? 2 : 0);
      code = kNoViewCode;
      return nullptr;
    case kValMapStats:
    case kValMapUsage: {
      // The summary text and the usage table are built by the layers that own those kinds.
      bool handled = false;
      object* view = object_view_from_hooks(*this, code, methodOptions, text, &handled);
      if (!handled && !ErrorCode())
        SetErrorText(kErrNotValidView, vstring(code == kValMapStats ? "STATS" : "USAGE"), GetName());
      return view;
    }
    default:
      return nobject::HandleCommand(code, methodOptions, text);
  }
}
