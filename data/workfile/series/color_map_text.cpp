/*
 * Turns the text of a colour map command into a finished ColorMap. The text is split into words of
 * the form key(arguments), and make_color_map goes through them twice: first for the NA colour,
 * the expression and the extent, then for the words of the chosen kind, which overwrite the
 * defaults of a blank map. The expression is checked against the page before the map is rebuilt.
 * Failures travel through the shared error state, with false or a null pointer as the sign to
 * stop, so building starts only when no error is pending. Colour words need the reader to be
 * installed first.
 */
#include "data/workfile/series/color_map_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

// Shared by all maps. While it is null, read_color turns down every colour word with
// kErrIllegalColor.
ColorWordReader g_reader = nullptr;

// Red sits in the low byte, so 0x0000FF is red, and 0xA8A8FF has red 255 with green and blue 168.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kLightRed = 0xA8A8FF;

// Only a pair of quotes around the whole trimmed text is taken off; a lone quote stays. The size
// test keeps a single '"' from counting as both ends.
std::string unquoted(const std::string& s) {
  const std::string t = trim_spaces_and_tabs(s);
  return t.size() >= 2 && t.front() == '"' && t.back() == '"' ? t.substr(1, t.size() - 2) : t;
}

// Splits at the separators that stand outside brackets and quotes; empty pieces are dropped.
std::vector<std::string> split_top(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  std::string piece;
  int depth = 0;
  bool quoted = false;
  for (char ch : text) {
    // The quote mark itself stays in the piece, since unquoted takes it off later. After an
    // unclosed quote the rest of the text is one piece.
    if (ch == '"') quoted = !quoted;
    if (!quoted) {
      if (ch == '(') ++depth;
      // A stray ')' must not push the depth below zero, or the separators after it would no longer
      // split.
      if (ch == ')') depth = std::max(depth - 1, 0);
      if (depth == 0 && std::strchr(separators, ch)) {
        if (!trim_spaces_and_tabs(piece).empty()) out.push_back(trim_spaces_and_tabs(piece));
        piece.clear();
        continue;
      }
    }
    piece += ch;
  }
  if (!trim_spaces_and_tabs(piece).empty()) out.push_back(trim_spaces_and_tabs(piece));
  return out;
}

// The key is what stands before the first '(', and the arguments lie between it and the last ')'.
// "clr(@rgb(1,2,3))" gives the key CLR and the one argument "@rgb(1,2,3)", because its commas
// stand at depth 1. Without a closing bracket, everything after the opening one counts as
// arguments.
ColorMapWord parse_word(const std::string& text) {
  ColorMapWord w;
  const size_t open = text.find('(');
  w.key = upper_ascii(trim_spaces_and_tabs(text.substr(0, open)));
  if (open == std::string::npos) return w;
  const size_t close = text.rfind(')');
  const std::string inside = text.substr(open + 1, close == std::string::npos || close < open ? std::string::npos
                                                                                               : close - open - 1);
  // Arguments keep their empty places: "lim(1,,cleft)" has three.
  std::string piece;
  int depth = 0;
  bool quoted = false;
  for (char ch : inside) {
    if (ch == '"') quoted = !quoted;
    if (!quoted && ch == '(') ++depth;
    if (!quoted && ch == ')') depth = std::max(depth - 1, 0);
    if (!quoted && depth == 0 && ch == ',') {
      w.arguments.push_back(trim_spaces_and_tabs(piece));
      piece.clear();
      continue;
    }
    piece += ch;
  }
  // A last empty place counts only after a comma: "lim()" has no arguments, "lim(1,)" has two.
  // read_range_spec tells an empty word by this.
  if (!trim_spaces_and_tabs(piece).empty() || !w.arguments.empty()) w.arguments.push_back(trim_spaces_and_tabs(piece));
  return w;
}

// A missing argument reads as an empty one, so callers test for empty text and need no index
// check.
std::string argument(const ColorMapWord& w, size_t i) { return i < w.arguments.size() ? w.arguments[i] : std::string(); }

// Success is judged by the error state after the reader has run, so an error already pending would
// make a good colour fail. The target keeps its value on failure, which lets callers pass a field
// that holds a default.
bool read_color(const std::string& text, uint32_t& colour) {
  if (!g_reader || trim_spaces_and_tabs(text).empty()) {
    SetErrorText(kErrIllegalColor, vstring(), vstring(text));
    return false;
  }
  // Colour names are words like the others: any case.
  const int c = g_reader(upper_ascii(trim_spaces_and_tabs(text)));
  if (ErrorCode()) return false;
  // The mask keeps the three colour bytes and drops the top one.
  colour = static_cast<uint32_t>(c) & 0xFFFFFF;
  return true;
}

// A whole text that reads as a finite number.
bool parse_number(const std::string& text, double& value) {
  // strtod stops at the first character it cannot use, so "5x" fails the end test although value
  // has become 5. Callers must not use value after false. Infinity and NaN are turned down too.
  const std::string t = trim_spaces_and_tabs(text);
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return !t.empty() && end && *end == '\0' && std::isfinite(value);
}

// Use this where the general invalid value error fits; read_threshold_spec calls parse_number
// instead, to report an error of its own.
bool read_number(const std::string& text, double& value) {
  if (parse_number(text, value)) return true;
  SetErrorText(kErrInvalidValueSpecified, vstring(), vstring(trim_spaces_and_tabs(text)));
  return false;
}

// "@TRANS" mode 2 (no colour); "@GRAD(c1, c2)" mode 1 with its colours (the second only when
// asked for); anything else one colour, mode 0.
bool read_mode_colors(const std::string& text, int32_t& mode, uint32_t& first, uint32_t* second) {
  const ColorMapWord w = parse_word(text);
  if (w.key == "@TRANS") {
    mode = 2;
    return true;
  }
  if (w.key == "@GRAD") {
    mode = 1;
    return read_color(argument(w, 0), first) && (!second || read_color(argument(w, 1), *second));
  }
  mode = 0;
  if (!read_color(text, first)) return false;
  // A plain colour fills both ends, so "red" gives the same lower and upper colour.
  if (second) *second = first;
  return true;
}

bool read_range_colors(const std::string& text, int32_t& mode, uint32_t& first, uint32_t& second) {
  return read_mode_colors(text, mode, first, &second);
}

bool read_side_color(const std::string& text, int32_t& mode, uint32_t& colour) {
  return read_mode_colors(text, mode, colour, nullptr);
}

// NAME(text) names the colour specification; any other word is the error of the kind, naming it.
bool name_word(const ColorMapWord& w, ColorMapSpec& spec, int32_t unknownError) {
  if (w.key == "NAME") {
    spec.name = unquoted(argument(w, 0));
    return true;
  }
  SetErrorText(unknownError, vstring(), vstring("\"" + w.key + "\""));
  return false;
}

// Reads the arguments of a RANGE word of a custom map, each of them a word in its own right, as in
// "range(lim(0,10,cleft),rangeclr(red))". Unlike the outer words, which read_kind_words skips when
// it does not know them, an unknown word here is an error. The spec is handed over only when
// complete; on an error it is dropped and null returned.
std::unique_ptr<RangeSpec> read_range_spec(const ColorMapWord& word) {
  if (word.arguments.empty()) {
    SetError(kErrRangeWord);
    return nullptr;
  }
  auto spec = std::make_unique<RangeSpec>();
  RangeSpec::Values& r = spec->v;
  for (const std::string& text : word.arguments) {
    // An empty place ends the list, and the words after it are not read.
    if (trim_spaces_and_tabs(text).empty()) break;
    const ColorMapWord w = parse_word(text);
    if (w.key == "LIM") {
      if (argument(w, 0).empty()) {
        SetErrorText(kErrRangeWord, vstring(), vstring("\"" + text + "\""));
        return nullptr;
      }
      // Both bounds are required: "lim(1,,cleft)" fails here, as its second place is empty.
      if (!read_number(argument(w, 0), r.lower) || !read_number(argument(w, 1), r.upper)) return nullptr;
      // Equal bounds are refused too, so lim(5,5) is an order error.
      if (r.upper <= r.lower) {
        SetError(kErrRangeOrder);
        return nullptr;
      }
      const std::string end = upper_ascii(argument(w, 2));
      // The codes are 0 for both ends closed, 1 for both open, 2 for left closed and 3 for right
      // closed, with 0 when no word is given. RangeColorMap uses the same codes in
      // read_kind_words, where the word for 1 is OPEN.
      if (end == "OBOTH") r.endPoints = 1;
      else if (end == "CBOTH" || end.empty()) r.endPoints = 0;
      else if (end == "CLEFT") r.endPoints = 2;
      else if (end == "CRIGHT") r.endPoints = 3;
      else {
        SetErrorText(kErrRangeWord, vstring(), vstring("\"" + argument(w, 2) + "\""));
        return nullptr;
      }
    } else if (w.key == "RANGECLR") {
      if (argument(w, 0).empty()) {
        SetError(kErrRangeColor);
        return nullptr;
      }
      uint32_t first = 0, second = 0;
      if (!read_range_colors(argument(w, 0), r.insideMode, first, second)) return nullptr;
      // With @TRANS both locals are still 0; copying them would turn the stored colours black.
      if (r.insideMode != 2) {
        r.insideLowerColor = first;
        r.insideUpperColor = second;
      }
    } else if (w.key == "OUTCLR") {
      // Both sides are needed here, while the OUTCLR of a plain range map takes one colour.
      if (argument(w, 0).empty() || argument(w, 1).empty()) {
        SetError(kErrOuterRange);
        return nullptr;
      }
      if (!read_side_color(argument(w, 0), r.belowMode, r.belowColor) ||
          !read_side_color(argument(w, 1), r.aboveMode, r.aboveColor))
        return nullptr;
    } else if (!name_word(w, *spec, kErrRangeWord)) {
      return nullptr;
    }
  }
  return spec;
}

// The first argument is the threshold itself and must be a number; the rest are words, as in
// "thresh(5,below(red),cright)". They follow the rules of read_range_spec: an empty place ends
// them and an unknown one is an error.
std::unique_ptr<ThresholdSpec> read_threshold_spec(const ColorMapWord& word) {
  auto spec = std::make_unique<ThresholdSpec>();
  ThresholdSpec::Values& t = spec->v;
  if (!parse_number(argument(word, 0), t.threshold)) {
    SetError(kErrThresholdValue);
    return nullptr;
  }
  for (size_t i = 1; i < word.arguments.size(); ++i) {
    if (trim_spaces_and_tabs(word.arguments[i]).empty()) break;
    const ColorMapWord w = parse_word(word.arguments[i]);
    if (w.key == "BELOW" || w.key == "ABOVE") {
      const bool below = w.key == "BELOW";
      if (argument(w, 0).empty()) {
        SetError(below ? kErrBelowColor : kErrAboveColor);
        return nullptr;
      }
      if (!read_side_color(argument(w, 0), below ? t.belowMode : t.aboveMode, below ? t.belowColor : t.aboveColor))
        return nullptr;
    } else if (w.key == "CLEFT") {
      t.thresholdBelow = 0;
    } else if (w.key == "CRIGHT") {
      t.thresholdBelow = 1;
    } else if (!name_word(w, *spec, kErrThresholdWord)) {
      return nullptr;
    }
  }
  return spec;
}

// The kind's own words; the reading stops at the first error.
void read_kind_words(ColorMap& map, const std::vector<ColorMapWord>& words) {
  for (const ColorMapWord& w : words) {
    // An error from the last word is not seen here, so the caller has to test the error state once
    // more after the loop.
    if (ErrorCode()) return;
    const std::string a = argument(w, 0);
    switch (map.TypeCode()) {
      case ColorMap::kSingle:
      case ColorMap::kCustom: {
        // Custom maps are handled through the SingleColorMap part they share with single maps; the
        // tests below keep THRESH and RANGE to the custom kind.
        auto& single = static_cast<SingleColorMap&>(map);
        if (w.key == "CLR") read_color(a, single.v.color);
        else if (map.TypeCode() == ColorMap::kCustom && w.key == "THRESH") {
          if (auto spec = read_threshold_spec(w)) map.AddSpec(std::move(spec));
        } else if (map.TypeCode() == ColorMap::kCustom && w.key == "RANGE") {
          if (auto spec = read_range_spec(w)) map.AddSpec(std::move(spec));
        }
        break;
      }
      case ColorMap::kPosNeg: {
        auto& posneg = static_cast<PosNegColorMap&>(map);
        if (w.key == "POSCLR") read_color(a, posneg.v.aboveColor);
        else if (w.key == "NEGCLR") read_color(a, posneg.v.belowColor);
        break;
      }
      case ColorMap::kRange: {
        auto& range = static_cast<RangeColorMap&>(map);
        if (w.key == "RANGE") {
          // The upper bound is read only after a good lower one, so the first error is the one
          // reported.
          if (read_number(a, range.v.lower)) read_number(argument(w, 1), range.v.upper);
        } else if (w.key == "RANGECLR") {
          uint32_t first = range.v.lowerColor, second = range.v.upperColor;
          if (read_range_colors(a, range.v.insideMode, first, second) && range.v.insideMode != 2) {
            range.v.lowerColor = first;
            range.v.upperColor = second;
          }
        } else if (w.key == "OUTCLR") {
          read_color(a, range.v.outsideColor);
        } else {
          // End-point words: the last one wins.
          std::string key = w.key;
          // One leading sign is dropped, so "-cleft" and "+cleft" both act as "cleft".
          if (!key.empty() && (key[0] == '+' || key[0] == '-')) key.erase(0, 1);
          if (key == "CBOTH") range.v.endPoints = 0;
          else if (key == "OPEN") range.v.endPoints = 1;
          else if (key == "CLEFT") range.v.endPoints = 2;
          else if (key == "CRIGHT") range.v.endPoints = 3;
        }
        break;
      }
      case ColorMap::kHiLoMedian: {
        auto& hilo = static_cast<HiLoMedianColorMap&>(map);
        if (w.key == "CLR") read_color(a, hilo.v.defaultColor);
        else if (w.key == "HIGHCLR") read_color(a, hilo.v.highColor);
        else if (w.key == "LOWCLR") read_color(a, hilo.v.lowColor);
        else if (w.key == "MEDIANCLR") read_color(a, hilo.v.medianColor);
        break;
      }
      // Words that fit no case are passed over without an error, as they must be: NACLR, MAPSER,
      // MIN and MAX also come through here after make_color_map has read them.
      default: break;
    }
  }
}

// Gives the defaults that the map's words then overwrite. Text maps start from black and red, fill
// maps from white and light red. The braces fill v by position, so a change in the order of its
// fields must be carried over here. An unknown type gives null without an error, and the caller
// decides whether it is one.
std::unique_ptr<ColorMap> blank_map_of_word(const std::string& type, bool text) {
  const uint32_t plain = text ? kBlack : kWhite;
  const uint32_t warm = text ? kRed : kLightRed;
  if (type == "SINGLE") {
    auto m = std::make_unique<SingleColorMap>();
    m->v = {plain, 0, 1};
    return m;
  }
  if (type == "CUSTOM") {
    auto m = std::make_unique<CustomColorMap>();
    m->v = {plain, 0, 1};
    return m;
  }
  if (type == "POSNEG") {
    auto m = std::make_unique<PosNegColorMap>();
    m->v = {0, -1, 1, plain, warm};
    return m;
  }
  if (type == "RANGE") {
    auto m = std::make_unique<RangeColorMap>();
    m->v = {1, -1, plain, plain, warm, 0, 0};
    return m;
  }
  if (type == "HILO") {
    auto m = std::make_unique<HiLoMedianColorMap>();
    m->v = {1, -1, 0, 0, plain, warm, warm, warm};
    return m;
  }
  return nullptr;
}

bool depends_on(const nobject& obj, const nobject& source) {
  const NobHeader* h = obj.header();
  return h && h->dependency && h->dependency->DependsOn(source);
}

// The expression must read something, must not name an object that holds no series, and must
// not read an object that depends on the source (it would colour itself in a circle); a formula
// must compute.
bool check_expression(ColorMap& map, nobject* source) {
  // Without a page there is nothing to look names up in, so the expression is accepted unchecked.
  workfile* page = color_map_page_of(source);
  if (!page) return true;
  const vstring detail(map.expression);
  const std::vector<std::string> names = color_map_expression_names(map.expression);
  std::string whole;
  for (char ch : map.expression)
    if (!std::isspace(static_cast<unsigned char>(ch))) whole += ch;
  // The whole expression, without blanks and in upper case, is tried as one object name. This
  // tells a plain name from a formula such as "x + y".
  nobject* named = page->FindObject(vstring(upper_ascii(whole)), 0, false);
  if (names.empty() || (named && !named->IsSeries())) {
    SetErrorText(kErrColorMapSeries, vstring(), detail);
    return false;
  }
  for (const std::string& name : names) {
    nobject* obj = page->FindObject(vstring(name), 0, false);
    // The source may read itself: colouring X by X is fine, while colouring X by a Y that depends
    // on X is refused.
    if (obj && obj != source && depends_on(*obj, *source)) {
      SetErrorText(kErrColorMapCircular, vstring(), detail);
      return false;
    }
  }
  // A plain series name needs no computing; a formula has to yield a series.
  if (named || map.GetSeries()) return true;
  // An undefined name, or a formula that does not compute.
  ClearError();
  SetErrorText(kErrColorMapSeries, vstring(), detail);
  return false;
}

// A high-low-median map takes its points from the values of its series: the lowest, the two
// middle ones (equal for an odd count) and the highest.
void take_points(HiLoMedianColorMap& map) {
  series* data = map.GetSeries();
  if (!data) return;
  std::vector<double> values;
  // NA values are left out, or they would take places in the sort and shift the medians. If
  // nothing remains, the points of the blank map stand.
  for (int i = 0; i < data->Length(); ++i)
    if (!IsNA(data->Value(i))) values.push_back(data->Value(i));
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  map.v.low = values.front();
  map.v.high = values.back();
  // Four values give the indexes 1 and 2, so 1, 3, 5, 9 has the medians 3 and 5; five values give
  // index 2 twice.
  map.v.firstMedian = values[(n - 1) / 2];
  map.v.secondMedian = values[n / 2];
}

}  // namespace

void set_color_word_reader(ColorWordReader reader) { g_reader = reader; }

// Takes the bytes from the lowest up, so 0xA8A8FF becomes "@RGB(255,168,168)".
std::string color_text(uint32_t colour) {
  return "@RGB(" + std::to_string(colour & 0xFF) + "," + std::to_string((colour >> 8) & 0xFF) + "," +
         std::to_string((colour >> 16) & 0xFF) + ")";
}

// A blank before a bracket parts the key from its arguments: "clr (red)" gives the word CLR
// without arguments and a second word with an empty key.
std::vector<ColorMapWord> color_map_words(const std::string& text) {
  std::vector<ColorMapWord> words;
  for (const std::string& piece : split_top(text, " \t,")) words.push_back(parse_word(piece));
  return words;
}

std::unique_ptr<ColorMap> make_color_map(const ColorMap* current, const std::string& mapType,
                                         const std::string& mapText, nobject* source, bool textColors) {
  if (ErrorCode()) return nullptr;
  const std::string type = upper_ascii(unquoted(mapType));
  const std::vector<ColorMapWord> words = color_map_words(mapText);
  uint32_t naColor = kBlack;
  std::string expression;
  bool hasMin = false, hasMax = false;
  double min = 0, max = 0;
  // These words are read before the type is known, so a bad number or colour is reported ahead of
  // a bad type. When a word is repeated, the last one counts.
  for (const ColorMapWord& w : words) {
    const std::string a = argument(w, 0);
    if (w.key == "NACLR" && !read_color(a, naColor)) return nullptr;
    if (w.key == "MAPSER") expression = unquoted(a);
    // The assignment inside the test records that the word was given and stops at once if its
    // number is bad.
    if (w.key == "MIN" && !(hasMin = read_number(a, min))) return nullptr;
    if (w.key == "MAX" && !(hasMax = read_number(a, max))) return nullptr;
  }
  std::unique_ptr<ColorMap> map = blank_map_of_word(type, textColors);
  if (!map) {
    // With a current map, or with an empty type, null comes back without an error; callers must
    // tell this from a failure by the error state.
    if (!current && !type.empty()) SetErrorText(kErrColorMapType, vstring(), vstring(type));
    return nullptr;
  }
  // The extent words last in the kinds that keep min and max; the others rebuild their own.
  if (auto* single = dynamic_cast<SingleColorMap*>(map.get())) {
    if (hasMin) single->v.min = min;
    if (hasMax) single->v.max = max;
  } else if (auto* threshold = dynamic_cast<SingleThresholdColorMap*>(map.get())) {
    if (hasMin) threshold->v.min = min;
    if (hasMax) threshold->v.max = max;
  }
  read_kind_words(*map, words);
  if (ErrorCode()) return nullptr;
  map->SetSource(source);
  if (expression.empty()) {
    // The group test comes first because a group has a name of its own, which is not the series to
    // colour by.
    auto* group = dynamic_cast<var_list*>(source);
    if (group) expression = group->Count() > 0 ? group->ItemName(0).str() : std::string();
    else if (source) expression = source->GetName().str();
  }
  // A single map gets past this test without an expression; the other kinds cannot.
  if (expression.empty() && map->TypeCode() != ColorMap::kSingle) {
    SetError(kErrColorMapExpression);
    return nullptr;
  }
  map->expression = expression;
  if (!check_expression(*map, source)) return nullptr;
  // The points need the source and the expression in place, and must be set before Rebuild.
  if (auto* hilo = dynamic_cast<HiLoMedianColorMap*>(map.get())) take_points(*hilo);
  map->naColor = naColor;
  map->Rebuild();
  return map;
}
