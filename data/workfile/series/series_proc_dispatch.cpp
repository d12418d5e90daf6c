// The keyword tables of numeric and alpha series and the procedures they run on themselves.
#include <iterator>

#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_make_map.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/color_map_procs.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_adjust.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/series/series_interpolate.h"
#include "data/workfile/series/series_procedures.h"

namespace {

// These codes tie a keyword to its options in MethodOptions and its action in HandleCommand, so a
// new procedure carried out here needs an entry in each. They need to be unique only within the
// class.
enum SeriesProcCode : int {
  kSerSpreadsheetView = 0,
  kSerHistogramView = 3,
  kSerCorrelogramView = 4,
  kSerStatsView = 24,
  kSerInsertObs = 92,
  kSerDeleteObs = 93,
  kSerClear = 94,
  kSerFill = 205,
  kSerSetConvert = 206,
  kSerValueMap = 210,
  kSerSort = 218,
  kSerAdjust = 225,
  kSerTextColor = 232,
  kSerFillColor = 233,
  kSerInterpolate = 221,
  kSerSeasonalAdjust = 202,
  kSerSmooth = 201,
  kSerHodrickPrescott = 204,
  kSerBandPass = 212,
};

// The same number can mean something else for a numeric series: 212 sorts here but is the
// band-pass code there, and 4 makes a map here but is the correlogram there.
enum AlphaProcCode : int {
  kAlphaMakeMap = 4,
  kAlphaValueMap = 210,
  kAlphaSort = 212,
};

// A procedure that leaves no view to show.
constexpr int kNoViewCode = 200;

// Synonyms share a code, so IPOLATE and INTERPOLATE reach the same case. Codes without a case in
// series::HandleCommand, such as 3 or 202, go on to nobject.
const KeywordEntry kSeriesKeywords[] = {
    {"SPREADSHEET", 0, kSerSpreadsheetView, 2},
    {"SHEET", 0, kSerSpreadsheetView, 0},
    {"TABLE", 0, kSerSpreadsheetView, 2},
    // Views that the statistics layer builds (through the object view hooks).
    {"HISTOGRAM", 0, kSerHistogramView, 2},
    {"HIST", 0, kSerHistogramView, 0},
    {"STATS", 0, kSerStatsView, 0},
    {"CORRELOGRAM", 0, kSerCorrelogramView, 2},
    {"CORREL", 0, kSerCorrelogramView, 0},
    {"IDENT", 0, kSerCorrelogramView, 2},
    {"INSERTOBS", 0, kSerInsertObs, 0},
    {"DELETEOBS", 0, kSerDeleteObs, 1},
    {"CLEAR", 0, kSerClear, 2},
    {"CLEARCONTENTS", 0, kSerClear, 0},
    {"FILL", 0, kSerFill, 0},
    {"SETCONVERT", 0, kSerSetConvert, 0},
    {"MAP", 0, kSerValueMap, 0},
    {"VALMAP", 0, kSerValueMap, 2},
    {"SORT", 0, kSerSort, 0},
    {"ADJUST", 0, kSerAdjust, 0},
    {"ADJ", 0, kSerAdjust, 2},
    {"SETTEXTCOLOR", 0, kSerTextColor, 0},
    {"SETFILLCOLOR", 0, kSerFillColor, 0},
    {"IPOLATE", 0, kSerInterpolate, 0},
    {"INTERPOLATE", 0, kSerInterpolate, 2},
    // Carried out by the analysis layer (through the object view hooks).
    {"SEAS", 0, kSerSeasonalAdjust, 0},
    {"SMOOTH", 0, kSerSmooth, 0},
    {"HPF", 0, kSerHodrickPrescott, 0},
    {"BPF", 0, kSerBandPass, 0},
    {"BANDPASS", 0, kSerBandPass, 2},
};

// Every code listed here has its own case in seriesAlpha::HandleCommand.
const KeywordEntry kAlphaKeywords[] = {
    {"MAKEMAP", 0, kAlphaMakeMap, 0},
    {"MAP", 0, kAlphaValueMap, 0},
    {"VALMAP", 0, kAlphaValueMap, 2},
    {"SORT", 0, kAlphaSort, 0},
};

// The row count is taken from the array, so adding a keyword needs no other change here.
const KeywordTable kSeriesTable{kSeriesKeywords, static_cast<int>(std::size(kSeriesKeywords))};
const KeywordTable kAlphaTable{kAlphaKeywords, static_cast<int>(std::size(kAlphaKeywords))};

}  // namespace

// Built once on the first call and shared by all numeric series; the returned reference stays
// valid afterwards.
const ClassDescriptor& series::ClassInfo() const {
  static const ClassDescriptor info{&kSeriesTable, nullptr, nullptr, 810, ".db", nullptr, nullptr, 108};
  return info;
}

// The table chosen must declare what HandleCommand later reads, such as the positional "obs" or
// "key".
const OptionTable& series::MethodOptions(int code) const {
  switch (code) {
    case kSerSpreadsheetView: return kSheetViewOptions;
    case kSerInsertObs:
    case kSerDeleteObs:
    case kSerClear: return kSeriesObsOptions;
    case kSerFill: return kSeriesFillOptions;
    case kSerSort: return kSeriesSortOptions;
    case kSerInterpolate: return kInterpolationOptions;
    case kSerTextColor:
    case kSerFillColor: return kColorMapOptions;
    // These procedures take their whole argument from the command text, and HandleCommand reads no
    // options for them.
    case kSerSetConvert:
    case kSerValueMap:
    case kSerAdjust: return kNoOptions;
    default: return nobject::MethodOptions(code);
  }
}

// The code is both input and output: some procedures set it to kNoViewCode, while fill,
// conversion, value map, sort and adjust leave it as it was. The cases handled here return null
// whether they succeed or fail, so the result does not tell the outcome. An error already pending
// stops the command before anything runs.
object* series::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kSerInsertObs:
    case kSerDeleteObs:
      // Insert and delete share one procedure; the last argument is true for delete.
      series_insert_delete_obs(*this, vstring(options.Positional("obs")), text, code == kSerDeleteObs);
      code = kNoViewCode;
      return nullptr;
    case kSerClear:
      series_clear_obs(*this, vstring(options.Positional("obs")), text);
      code = kNoViewCode;
      return nullptr;
    case kSerFill:
      series_fill(*this, text, options);
      return nullptr;
    case kSerSetConvert:
      series_set_conversion(*this, text);
      return nullptr;
    case kSerValueMap: {
      // Trimming works in place and the argument is const, so a copy is trimmed.
      vstring name(text);
      name.trim();
      series_attach_value_map(*this, name, true);
      return nullptr;
    }
    case kSerSort:
      series_set_sort_order(*this, vstring(options.Positional("key")));
      return nullptr;
    case kSerAdjust:
      series_adjust(*this, text, nullptr);
      return nullptr;
    case kSerInterpolate:
      // The null means the command text is not handed back; series_interpolate still logs it on a
      // named output.
      series_interpolate(*this, text, options, nullptr);
      code = kNoViewCode;
      return nullptr;
    case kSerTextColor:
    case kSerFillColor:
      // Both colour commands run the same procedure; the last argument is true for text and false
      // for fill.
      series_set_text_fill_color(*this, options, text, code == kSerTextColor);
      code = kNoViewCode;
      return nullptr;
    default:
      return nobject::HandleCommand(code, options, text);
  }
}

// Differs from the numeric descriptor only in its keyword table.
const ClassDescriptor& seriesAlpha::ClassInfo() const {
  static const ClassDescriptor info{&kAlphaTable, nullptr, nullptr, 810, ".db", nullptr, nullptr, 108};
  return info;
}

const OptionTable& seriesAlpha::MethodOptions(int code) const {
  switch (code) {
    // The alpha codes have no name for the sheet view, so the numeric enum's code 0 is used.
    case kSerSpreadsheetView: return kSheetViewOptions;
    case kAlphaMakeMap: return kAlphaMakeMapOptions;
    case kAlphaValueMap: return kNoOptions;
    case kAlphaSort: return kSeriesSortOptions;
    default: return nobject::MethodOptions(code);
  }
}

// Follows the same contract as the numeric version, but of the procedures handled here only the
// map maker changes the code; value map and sort leave it.
object* seriesAlpha::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kAlphaMakeMap:
      alpha_make_map(*this, text, options, nullptr);
      code = kNoViewCode;
      return nullptr;
    case kAlphaValueMap: {
      vstring name(text);
      name.trim();
      series_attach_value_map(*this, name, true);
      return nullptr;
    }
    case kAlphaSort:
      series_set_sort_order(*this, vstring(options.Positional("key")));
      return nullptr;
    default:
      // Codes outside the alpha procedures, the sheet view among them, are left to the base class.
      return nobject::HandleCommand(code, options, text);
  }
}
