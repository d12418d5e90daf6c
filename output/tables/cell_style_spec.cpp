/*
 * Parses colour and font descriptions and writes a font as text. ParseColorSpec tries a table of
 * names, then @RGBADJ, @RGB and @HEX, and returns red in the low byte, green in the next and blue
 * in the third. ParseFontSpec starts from a complete default font, overrides what the words state
 * and records in given which parts were stated, so a caller can tell a choice from a default.
 * Failures go to the error state; a failed colour returns 0, which is also black, so only the
 * error state tells them apart.
 */
#include "output/tables/cell_style_spec.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/render/hls_colour.h"
#include "platform/canvas/font_families.h"

using tabrix::common::trim_spaces_and_tabs;

namespace {

// The checker is built on first use and handed out by reference, which lets set_font_face_checker
// replace it for all later calls.
FontFaceChecker& face_checker() {
  static FontFaceChecker checker = [](const std::string& face) {
    if (face.rfind("DejaVu", 0) == 0) return true;
    return canvas::MapFontFamily(face).rfind("DejaVu", 0) == 0;
  };
  return checker;
}

int colour_error(const std::string& text) {
  SetErrorText(kErrIllegalColor, vstring(""), vstring(text));
  return 0;
}

// The comma-separated list in the parentheses after the keyword at pos.
std::vector<std::string> argument_list(const std::string& text, size_t pos) {
  std::vector<std::string> out;
  // The list ends at the first closing parenthesis, so arguments cannot contain parentheses
  // themselves. Missing or reversed parentheses give an empty list, which the callers' count
  // checks refuse.
  const size_t open = text.find('(', pos), close = text.find(')', pos);
  if (open == std::string::npos || close == std::string::npos || close < open) return out;
  std::stringstream in(text.substr(open + 1, close - open - 1));
  std::string part;
  while (std::getline(in, part, ',')) out.push_back(trim_spaces_and_tabs(part));
  return out;
}

bool component(const std::string& word, int& v) {
  if (word.empty()) return false;
  char* end = nullptr;
  const double x = std::strtod(word.c_str(), &end);
  // The whole word must be a number without a fraction: "255.0" passes, "12.5" and "256" do not.
  if (*end != '\0' || x < 0 || x > 255 || x != static_cast<int>(x)) return false;
  v = static_cast<int>(x);
  return true;
}

bool hex_pair(const char* p, int& v) {
  // Both characters are tested first because strtol alone would also take a blank or a sign, as in
  // "+5".
  if (!std::isxdigit(static_cast<unsigned char>(p[0])) || !std::isxdigit(static_cast<unsigned char>(p[1]))) return false;
  v = static_cast<int>(std::strtol(std::string(p, 2).c_str(), nullptr, 16));
  return true;
}

}  // namespace

// The checker must be callable: an empty function would throw at the next quoted face.
void set_font_face_checker(FontFaceChecker checker) { face_checker() = std::move(checker); }

int ParseColorSpec(const std::string& raw) {
  const std::string text = trim_spaces_and_tabs(raw);
  static const std::pair<const char*, int> kNamed[] = {
      {"BLUE", 0xFF0000},  {"RED", 0x0000FF},  {"GREEN", 0x008000},  {"BLACK", 0x000000},  {"WHITE", 0xFFFFFF},
      {"PURPLE", 0x800080}, {"ORANGE", 0x007FFF}, {"YELLOW", 0x00FFFF}, {"GRAY", 0x808080},  {"GREY", 0x808080},
      {"LTGRAY", 0xC0C0C0}, {"LTGREY", 0xC0C0C0}, {"LTRED", 0xA8A8FF},
  };
  for (const auto& [name, value] : kNamed)
    if (text == name) return value;
  std::string up = text;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // This has to come before the @RGB test, which would also match "@RGBADJ" and then refuse its
  // four arguments. The search uses the upper-cased copy, whose positions are equally valid in
  // text.
  if (size_t at = up.find("@RGBADJ"); at != std::string::npos) {
    const std::vector<std::string> a = argument_list(text, at);
    int r, g, b;
    char* end = nullptr;
    if (a.size() != 4 || !component(a[0], r) || !component(a[1], g) || !component(a[2], b)) return colour_error(text);
    const double f = std::strtod(a[3].c_str(), &end);
    if (a[3].empty() || *end != '\0') return colour_error(text);
    uint16_t h, l, s;
    RGBToHLS(static_cast<uint32_t>(r | (g << 8) | (b << 16)), &h, &l, &s);
    // The factor moves the luminance towards its maximum: 0 keeps the colour, 0.5 goes half the
    // way and 1 gives the full value, while a negative factor darkens. The clamp below catches
    // factors that overshoot either end.
    const int lum = static_cast<int>(l + (kHlsMax - l) * f);
    return static_cast<int>(HLSToRGB(h, std::clamp(lum, 0, kHlsMax), s));
  }
  if (size_t at = up.find("@RGB"); at != std::string::npos) {
    const std::vector<std::string> a = argument_list(text, at);
    int r, g, b;
    if (a.size() != 3 || !component(a[0], r) || !component(a[1], g) || !component(a[2], b)) return colour_error(text);
    // Red goes lowest, so @RGB(255,128,0) gives 0x0080FF; @HEX(FF8000), with its digits in red,
    // green, blue order, gives the same value.
    return r | (g << 8) | (b << 16);
  }
  if (size_t at = up.find("@HEX"); at != std::string::npos) {
    const std::vector<std::string> a = argument_list(text, at);
    int r, g, b;
    if (a.size() != 1 || a[0].size() != 6 || !hex_pair(a[0].c_str(), r) || !hex_pair(a[0].c_str() + 2, g) ||
        !hex_pair(a[0].c_str() + 4, b))
      return colour_error(text);
    return r | (g << 8) | (b << 16);
  }
  return colour_error(text);
}

bool ParseFontSpec(const std::string& text, LogFont& font, int& given) {
  font = LogFont();
  // 9 points at 96 dots per inch: 96*9/72 = 12, stored as -12.
  font.height = -(96 * 9 / 72);
  font.weight = 400;
  font.SetFace("Arial");
  given = 0;
  // Words are split at blanks, keeping quoted faces whole.
  std::vector<std::string> words;
  // At most 50 words are collected; the rest of the text is not looked at.
  for (size_t i = 0; i < text.size() && words.size() < 50;) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end;
    if (text[i] == '"') {
      end = text.find('"', i + 1);
      // An unclosed quote takes in the rest of the text. Such a word then fails the test for a
      // quoted face and has no effect.
      end = end == std::string::npos ? text.size() : end + 1;
    } else {
      end = text.find_first_of(" \t", i);
      if (end == std::string::npos) end = text.size();
    }
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  bool accepted = false;
  for (const std::string& w : words) {
    std::string up = w;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool sign = up.size() == 2 && (up[0] == '+' || up[0] == '-');
    const char letter = up.size() == 1 ? up[0] : sign ? up[1] : 0;
    // "B" and "+B" switch bold on. "-B" leaves the default, which is off, but still sets the given
    // bit and counts as an accepted word.
    const bool on = up.size() == 1 || up[0] == '+';
    if (letter == 'B' || letter == 'I' || letter == 'U' || letter == 'S') {
      if (letter == 'B') { if (on) font.weight = 700; given |= kFontGivenBold; }
      if (letter == 'I') { if (on) font.italic = 1; given |= kFontGivenItalic; }
      if (letter == 'U') { if (on) font.underline = 1; given |= kFontGivenUnderline; }
      if (letter == 'S') { if (on) font.strikeOut = 1; given |= kFontGivenStrikeout; }
      accepted = true;
      continue;
    }
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') {
      const std::string face = w.substr(1, w.size() - 2);
      // A refused face is passed over, so the call can still succeed through another word.
      if (!face.empty() && face_checker()(face)) {
        font.SetFace(face);
        given |= kFontGivenFace;
        accepted = true;
      }
      continue;
    }
    // Without "PT" the search returns npos and the whole word is tried as a number; "PT" alone
    // leaves nothing and is ignored.
    const std::string number = up.substr(0, up.find("PT"));
    char* end = nullptr;
    const double size = std::strtod(number.c_str(), &end);
    if (!number.empty() && *end == '\0') {
      // Both limits are exclusive. A size outside them ends the call at once, unlike an unknown
      // word, and may leave font and given partly filled.
      if (size <= 0 || size >= 50) {
        SetError(kErrFontSize);
        return false;
      }
      // The fraction is dropped, so "10.5pt" stores 10, as a positive number unlike the default
      // height.
      font.height = static_cast<int32_t>(size);
      given |= kFontGivenSize;
      accepted = true;
    }
  }
  if (!accepted) {
    // An error already recorded is kept instead of being replaced by the general one.
    if (!ErrorCode()) SetErrorText(kErrFontOptions, vstring(""), vstring(text));
    return false;
  }
  return true;
}

// Each style is written out, with a minus when off, and the text ends in a comma and a blank: bold
// Arial with height 10 gives "Arial", 10pt, b, -I, -u, -s, when points are asked for. Only weight
// 700, the value ParseFontSpec sets, counts as bold.
std::string FontSpecText(const LogFont& font, bool withPoints) {
  std::string s = "\"" + font.Face() + "\", " + std::to_string(font.height) + (withPoints ? "pt" : "") + ", ";
  s += font.weight == 700 ? "b, " : "-b, ";
  s += font.italic ? "I, " : "-I, ";
  s += font.underline ? "u, " : "-u, ";
  s += font.strikeOut ? "s, " : "-s, ";
  return s;
}
