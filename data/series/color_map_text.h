#pragma once
// Colour maps built from command text: "t=<kind>" options and the map's own words
// (key(arguments), e.g. "posclr(blue) negclr(red) naclr(@rgb(128,128,128))"), as the
// SETTEXTCOLOR and SETFILLCOLOR procedures of series and groups take them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/series/color_map.h"

inline constexpr int32_t kErrIllegalColor = 833;
inline constexpr int32_t kErrColorMapType = 2906;
inline constexpr int32_t kErrColorMapExpression = 2907;
inline constexpr int32_t kErrColorMapSeries = 2908;
inline constexpr int32_t kErrRangeOrder = 2926;
inline constexpr int32_t kErrInvalidValue = 2929;
inline constexpr int32_t kErrRangeColor = 2930;
inline constexpr int32_t kErrOuterRange = 2931;
inline constexpr int32_t kErrRangeWord = 2932;
inline constexpr int32_t kErrThresholdWord = 2933;
inline constexpr int32_t kErrBelowColor = 2934;
inline constexpr int32_t kErrAboveColor = 2935;
inline constexpr int32_t kErrColorSource = 2937;
inline constexpr int32_t kErrColorMapCircular = 2965;
inline constexpr int32_t kErrThresholdValue = 1582;

// Colour words (names, @RGB(r,g,b), ...) are read by the tables layer, which installs its
// reader at start-up: 0x00BBGGRR, or error 833 for a text that is no colour.
using ColorWordReader = int (*)(const std::string& text);
void set_color_word_reader(ColorWordReader reader);

// "@RGB(r,g,b)".
std::string color_text(uint32_t colour);

// One word of a map text: its key (upper-cased) and its arguments.
struct ColorMapWord {
  std::string key;
  std::vector<std::string> arguments;
};
// The words of a text, split at blanks and commas outside brackets and quotes.
std::vector<ColorMapWord> color_map_words(const std::string& text);

// The map that options ("T=..." or "TYPE=...", among other key=value words) and map text
// describe for source (a series or group: its name, or the group's first member, is the
// expression unless "mapser" gives one); none with the error pending, or none without an error
// when the options name no kind and there is a current map (it stays). Text colours choose the
// defaults of text maps over those of fill maps.
std::unique_ptr<ColorMap> make_color_map(const ColorMap* current, const std::vector<std::string>& options,
                                         const std::string& mapText, nobject* source, bool textColors);
