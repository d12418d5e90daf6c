#pragma once
// Colour maps built from command text: "t=<kind>" options and the map's own words
// (key(arguments), e.g. "posclr(blue) negclr(red) naclr(@rgb(128,128,128))"), as the
// SETTEXTCOLOR and SETFILLCOLOR procedures of series and groups take them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/workfile/series/color_map.h"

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

// The map that a map type ("single", "custom", "posneg", "range", "hilo") and map text describe
// for source (a series or group: its name, or the group's first member, is the expression unless
// "mapser" gives one); none with the error pending, or none without an error when the type names
// no kind and there is a current map (it stays). Text colours choose the defaults of text maps
// over those of fill maps.
std::unique_ptr<ColorMap> make_color_map(const ColorMap* current, const std::string& mapType,
                                         const std::string& mapText, nobject* source, bool textColors);
