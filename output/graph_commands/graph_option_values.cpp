/*
 * Converts the option texts of graph commands into stored codes, colours and font fields. The
 * readers strip quotes with unquoted and parse numbers with graph_number, which gives NA for a
 * text that is not wholly a number, so range checks test for NA as well. Bad colours, axis
 * positions and angles raise the thread's error, while bad units and font sizes leave the field as
 * it was. Some codes share one byte, so their writers mask out just their own bits.
 */
#include "output/graph_commands/graph_option_values.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/attributes/gr_attributes.h"
#include "output/graph/attributes/gr_font.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/numeric_axis_range.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// Red sits in the lowest byte: rgb(255, 128, 0) gives 0x0080FF.
constexpr std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

bool named_colour(const std::string& upper, std::uint32_t* out) {
  static const struct {
    const char* name;
    std::uint32_t colour;
  } kNames[] = {{"BLUE", rgb(0, 0, 255)},       {"RED", rgb(255, 0, 0)},         {"GREEN", rgb(0, 128, 0)},
                {"BLACK", rgb(0, 0, 0)},        {"WHITE", rgb(255, 255, 255)},   {"PURPLE", rgb(128, 0, 128)},
                {"ORANGE", rgb(255, 128, 0)},   {"YELLOW", rgb(255, 255, 0)},    {"GRAY", rgb(128, 128, 128)},
                {"GREY", rgb(128, 128, 128)},   {"LTGRAY", rgb(192, 192, 192)},  {"LTGREY", rgb(192, 192, 192)},
                {"LTRED", rgb(255, 128, 128)}};
  for (const auto& n : kNames) {
    if (upper == n.name) {
      *out = n.colour;
      return true;
    }
  }
  return false;
}

// Accepts whole numbers from 0 to 255; 12.5 or 256 fails and leaves the target untouched.
bool channel(const std::string& text, int* v) {
  const double x = graph_number(text);
  if (IsNA(x) || x < 0 || x > 255 || x != std::floor(x)) return false;
  *v = static_cast<int>(x);
  return true;
}

// @RGB(r, g, b) and HEX forms ("#RRGGBB").
bool functional_colour(const std::string& text, std::uint32_t* out) {
  const std::string u = upper_ascii(text);
  if (u.size() == 7 && u[0] == '#') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(u.c_str() + 1, &end, 16);
    // The end check demands that strtoul has read the text to its end. "#FF8000" has red first and
    // gives 255, 128 and 0, which rgb then packs with red lowest.
    if (end && *end == 0) {
      *out = rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF));
      return true;
    }
  }
  std::string name;
  std::vector<std::string> args;
  if (split_word_arguments(u, &name, &args) && (name == "@RGB" || name == "RGB") && args.size() == 3) {
    int r = 0, g = 0, b = 0;
    if (channel(args[0], &r) && channel(args[1], &g) && channel(args[2], &b)) {
      *out = rgb(r, g, b);
      return true;
    }
  }
  return false;
}

}  // namespace

// The whole text must be used up apart from trailing blanks: "12 " gives 12, "12pt" gives NA.
// Quotes are dropped first, so a quoted number counts as a number.
double graph_number(const std::string& text) {
  const std::string t = unquoted(text);
  if (t.empty()) return dNA;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  return end && *end == 0 ? v : dNA;
}

std::string unquoted(const std::string& text) {
  std::string t = trim_white_space(text);
  // Blanks are trimmed before the quotes go, so blanks inside the quotes stay. A lone quote mark
  // is kept, as a pair needs two characters.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return t;
}

std::uint32_t read_graph_colour(const std::vector<std::string>& texts, int maxTexts) {
  const std::string first = texts.empty() ? std::string() : unquoted(texts[0]);
  std::uint32_t colour = 0;
  // Names and functional forms are tried before three separate numbers. Black is 0 as well, so a
  // caller can tell it from a failure only by the error state.
  if (named_colour(upper_ascii(first), &colour) || functional_colour(first, &colour)) return colour;
  if (maxTexts >= 3 && texts.size() >= 3) {
    int r = 0, g = 0, b = 0;
    if (channel(texts[0], &r) && channel(texts[1], &g) && channel(texts[2], &b)) return rgb(r, g, b);
  }
  SetErrorText(kErrIllegalColor, vstring(), vstring(first));
  return 0;
}

int read_axis_position(const std::string& text) {
  const std::string u = upper_ascii(unquoted(text));
  if (u.empty()) return kAxisNone;
  static const char* const kWords[] = {"LEFT", "RIGHT", "BOTTOM", "TOP", "L", "R", "B", "T"};
  for (int i = 0; i < 8; ++i) {
    // The short forms repeat the order of the long ones, so "BOTTOM" at 2 and "B" at 6 both give
    // 2.
    if (u == kWords[i]) return i % 4;
  }
  SetErrorText(kErrBadAxis, vstring(), vstring(text));
  return kAxisNone;
}

void read_axis_angle(GrAxisAttr& axis, const std::string& text) {
  const std::string u = upper_ascii(unquoted(text));
  if (u == "AUTO" || u == "A") {
    // 0 is free to mean automatic because the largest angle, 90, already gives code 1. The angle
    // field keeps its last value here.
    axis.angleSpec = 0;
    return;
  }
  const double a = graph_number(u);
  if (IsNA(a) || a < -90 || a > 90) {
    SetErrorText(kErrBadArgument, vstring(), vstring(text));
    return;
  }
  // 90 gives code 1, 0 gives 7, -90 gives 13; other angles step up to the next multiple of 15.
  const int code = static_cast<int>(std::trunc((105 - a) / 15));
  axis.angleSpec = static_cast<std::uint8_t>(code);
  axis.angle = axis.angleSpec;
}

void read_axis_units(GrAxisAttr& axis, const std::string& text) {
  const std::string u = upper_ascii(unquoted(text));
  static const char* const kUnits = "NPKMBT";
  // The length test must come before strchr: for an empty text strchr would find the terminating
  // null and yield 6, which is no unit. "M" gives 3, stored in the low four bits beside the
  // decimals in the high four.
  if (u.size() != 1) return;
  const char* p = std::strchr(kUnits, u[0]);
  if (!p) return;
  axis.attr2 = static_cast<std::uint8_t>((axis.attr2 & 0xF0) | (p - kUnits));
}

bool strip_switch_sign(std::string& text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return true;
  const bool on = text[0] == '+';
  text.erase(0, 1);
  return on;
}

void read_number_format(GrAxisAttr& axis, const std::vector<std::string>& texts) {
  for (size_t i = 0; i < texts.size() && i < 50; ++i) {
    std::string t = unquoted(texts[i]);
    if (t.empty()) break;
    const bool on = strip_switch_sign(t);
    const size_t eq = t.find('=');
    if (eq == std::string::npos) {
      const std::string u = upper_ascii(t);
      auto set = [&](std::uint8_t bit, bool value) { axis.attr = value ? (axis.attr | bit) : (axis.attr & ~bit); };
      if (u == "COMMADEC") set(NumericAxisSettings::kCommaDecimal, on);
      // The stored bit means that there are no separators, so the switch is turned round.
      if (u == "KSEP") set(NumericAxisSettings::kNoThousands, !on);
      if (u == "LEADZERO") set(NumericAxisSettings::kLeadingZero, on);
      continue;
    }
    const std::string key = upper_ascii(unquoted(t.substr(0, eq)));
    const std::string value = unquoted(t.substr(eq + 1));
    if (key == "DEC") {
      const double d = graph_number(value);
      if (!IsNA(d) && d >= 0 && d <= 9 && d == std::floor(d)) {
        // The high four bits hold the decimals plus one, which leaves 0 for automatic. DEC=2
        // stores 0x30 and DEC=9 stores 0xA0, with the units in the low bits kept.
        axis.attr2 = static_cast<std::uint8_t>((axis.attr2 & 0x0F) | ((static_cast<int>(d) + 1) << 4));
      } else if (value.size() > 1 && std::toupper(static_cast<unsigned char>(value[1])) == 'A') {
        axis.attr2 &= 0x0F;  // automatic decimals
      }
    } else if (key == "PREFIX") {
      axis.prefix = value.empty() ? 0 : static_cast<std::uint8_t>(value[0]);
    } else if (key == "SUFFIX") {
      axis.suffix = value.empty() ? 0 : static_cast<std::uint8_t>(value[0]);
    }
  }
}

void set_font_height(GrFont& font, double points) {
  // Both limits are excluded, and a size outside them keeps the old height. 12 points become
  // -1200.
  if (IsNA(points) || !(points > 0.5 && points < 100)) return;
  font.height = -static_cast<std::int32_t>(std::trunc(points * 100));
}

void read_font_spec(GrFont& font, const std::vector<std::string>& texts) {
  // The description starts from the font's present state, so attributes that the texts do not
  // mention survive the write-back at the end.
  GraphFontDescription d = DefaultGraphLogFont();
  font.GetLogFont(d);
  for (const std::string& raw : texts) {
    const std::string t = unquoted(raw);
    if (t.empty()) continue;
    const double size = graph_number(t);
    if (!IsNA(size)) {
      set_font_height(font, size);
      d.height = font.height;
      continue;
    }
    // Quotes turn a switch letter into a face name: B sets bold, while "B" in quotes asks for a
    // face called B. Numbers were handled above and count as sizes even when quoted.
    const bool quoted = raw.find('"') != std::string::npos;
    std::string u = upper_ascii(t);
    bool on = true;
    if (!quoted && (u[0] == '+' || u[0] == '-')) {
      on = u[0] == '+';
      u.erase(0, 1);
    }
    if (!quoted && u == "B") {
      d.weight = on ? kFontWeightBold : 400;
    } else if (!quoted && u == "I") {
      d.italic = on;
    } else if (!quoted && u == "U") {
      d.underline = on;
    } else if (!quoted && u == "S") {
      d.strikeOut = on;
    } else {
      d.faceName = t.substr(0, 31);
      font.faceName = d.faceName;
    }
  }
  d.height = font.height;
  font.SetFromLogFont(d);
}
