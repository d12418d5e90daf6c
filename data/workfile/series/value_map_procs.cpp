// The procedures of value maps reached by keyword: label lists, missing-value labels, sorting.
#include <iterator>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_view_hooks.h"
#include "core/options/command_options.h"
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

// APPEND: r replaces the label of a value the map has.
constexpr OptionSpec kAppendOptionSpecs[] = {{.name = "r"}};
constexpr OptionTable kAppendOptions{kAppendOptionSpecs};
// SETMISSING: string sets the label of the blank text, else that of NA.
constexpr OptionSpec kSetMissingOptionSpecs[] = {{.name = "string"}};
constexpr OptionTable kSetMissingOptions{kSetMissingOptionSpecs};
// SORT: by the value's text, or by the labels.
constexpr OptionSpec kSortOptionSpecs[] = {{.name = "text"}, {.name = "label", .spellings = "labels"}};
constexpr OptionTable kSortOptions{kSortOptionSpecs};

}  // namespace

const ClassDescriptor& ValMap::ClassInfo() const {
  static const ClassDescriptor info{&kValMapTable, nullptr, nullptr, 810, "", nullptr, nullptr, 108};
  return info;
}

const OptionTable& ValMap::MethodOptions(int code) const {
  switch (code) {
    case kValMapAppend: return kAppendOptions;
    case kValMapSetMissing: return kSetMissingOptions;
    case kValMapSort: return kSortOptions;
    default: return nobject::MethodOptions(code);
  }
}

object* ValMap::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kValMapAppend:
      DefineLabels(text, options.Has("r"));
      code = kNoViewCode;
      return nullptr;
    case kValMapSetMissing: {
      vstring label(text);
      label.trim();
      if (options.Has("string")) SetBlankLabel(label);
      else SetNaLabel(label);
      code = kNoViewCode;
      return nullptr;
    }
    case kValMapSort:
      Sort(options.Has("text") ? 1 : options.Has("label") ? 2 : 0);
      code = kNoViewCode;
      return nullptr;
    case kValMapStats:
    case kValMapUsage: {
      // The summary text and the usage table are built by the layers that own those kinds.
      bool handled = false;
      object* view = object_view_from_hooks(*this, code, options, text, &handled);
      if (!handled && !ErrorCode())
        SetErrorText(kErrNotValidView, vstring(code == kValMapStats ? "STATS" : "USAGE"), GetName());
      return view;
    }
    default:
      return nobject::HandleCommand(code, options, text);
  }
}
