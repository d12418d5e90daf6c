// The keyword tables of numeric and alpha series and the procedures they run on themselves.
#include <iterator>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/series/alpha_make_map.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/color_map_procs.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_adjust.h"
#include "data/workfile/series/series_conversion.h"
#include "data/workfile/series/series_interpolate.h"
#include "data/workfile/series/series_procedures.h"

namespace {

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

enum AlphaProcCode : int {
  kAlphaMakeMap = 4,
  kAlphaValueMap = 210,
  kAlphaSort = 212,
};

// A procedure that leaves no view to show.
constexpr int kNoViewCode = 200;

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

const KeywordEntry kAlphaKeywords[] = {
    {"MAKEMAP", 0, kAlphaMakeMap, 0},
    {"MAP", 0, kAlphaValueMap, 0},
    {"VALMAP", 0, kAlphaValueMap, 2},
    {"SORT", 0, kAlphaSort, 0},
};

const KeywordTable kSeriesTable{kSeriesKeywords, static_cast<int>(std::size(kSeriesKeywords))};
const KeywordTable kAlphaTable{kAlphaKeywords, static_cast<int>(std::size(kAlphaKeywords))};

// Option words arrive comma-separated.
std::vector<vstring> option_words(const vstring& options) {
  std::vector<vstring> out;
  const std::string& t = options.str();
  if (t.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t comma = t.find(',', start);
    vstring word(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    word.trim();
    out.push_back(word);
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

vstring first_option(const vstring& options) {
  const std::vector<vstring> words = option_words(options);
  return words.empty() ? vstring() : words.front();
}

}  // namespace

const ClassDescriptor& series::ClassInfo() const {
  static const ClassDescriptor info{&kSeriesTable, nullptr, nullptr, 810, ".db", nullptr, nullptr, 108};
  return info;
}

object* series::HandleCommand(int& code, const CommandOptions& methodOptions, const vstring& text) {
  const vstring options = method_option_text(methodOptions);
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kSerInsertObs:
    case kSerDeleteObs:
      series_insert_delete_obs(*this, first_option(options), text, code == kSerDeleteObs);
      code = kNoViewCode;
      return nullptr;
    case kSerClear:
      series_clear_obs(*this, first_option(options), text);
      code = kNoViewCode;
      return nullptr;
    case kSerFill:
      series_fill(*this, text, option_words(options));
      return nullptr;
    case kSerSetConvert:
      series_set_conversion(*this, text);
      return nullptr;
    case kSerValueMap: {
      vstring name(text);
      name.trim();
      series_attach_value_map(*this, name, true);
      return nullptr;
    }
    case kSerSort:
      series_set_sort_order(*this, first_option(options));
      return nullptr;
    case kSerAdjust:
      series_adjust(*this, text, nullptr);
      return nullptr;
    case kSerInterpolate: {
      std::vector<std::string> words;
      for (const vstring& w : option_words(options)) words.push_back(w.str());
      series_interpolate(*this, text, words, nullptr);
      code = kNoViewCode;
      return nullptr;
    }
    case kSerTextColor:
    case kSerFillColor:
      series_set_text_fill_color(*this, options, text, code == kSerTextColor);
      code = kNoViewCode;
      return nullptr;
    default:
      return nobject::HandleCommand(code, methodOptions, text);
  }
}

const ClassDescriptor& seriesAlpha::ClassInfo() const {
  static const ClassDescriptor info{&kAlphaTable, nullptr, nullptr, 810, ".db", nullptr, nullptr, 108};
  return info;
}

object* seriesAlpha::HandleCommand(int& code, const CommandOptions& methodOptions, const vstring& text) {
  const vstring options = method_option_text(methodOptions);
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kAlphaMakeMap:
      alpha_make_map(*this, text, first_option(options), nullptr);
      code = kNoViewCode;
      return nullptr;
    case kAlphaValueMap: {
      vstring name(text);
      name.trim();
      series_attach_value_map(*this, name, true);
      return nullptr;
    }
    case kAlphaSort:
      series_set_sort_order(*this, first_option(options));
      return nullptr;
    default:
      return nobject::HandleCommand(code, methodOptions, text);
  }
}
