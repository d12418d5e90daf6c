#pragma once
// Colour and font specifications of table commands: named colours, @RGB(r,g,b),
// @RGBADJ(r,g,b,f) and @HEX(rrggbb); fonts as face in double quotes, a size in points and the
// options b, i, u, s (each switched on alone or with "+", off with "-").
#include <functional>
#include <string>

#include "output/tables/table_entries.h"

// Given-fields mask of a font specification.
inline constexpr int kFontGivenFace = 0x1;
inline constexpr int kFontGivenSize = 0x2;
inline constexpr int kFontGivenItalic = 0x4;
inline constexpr int kFontGivenUnderline = 0x8;
inline constexpr int kFontGivenBold = 0x10;
inline constexpr int kFontGivenStrikeout = 0x20;

// A colour as 0x00BBGGRR; 0 with error 833 when the text is no colour.
int ParseColorSpec(const std::string& text);
// Fills font (height in points when a size is given) and the given mask; false with error 1507
// or 1509 when nothing valid was found.
bool ParseFontSpec(const std::string& text, LogFont& font, int& given);
// "\"Arial\", 9, -b, -I, -u, -s, "; with points, the size is followed by "pt".
std::string FontSpecText(const LogFont& font, bool withPoints = false);

// Whether a font face is installed; faces that are not are ignored by ParseFontSpec. The default
// knows the common office faces and the DejaVu families; the interface layer may install one
// that asks the font system.
using FontFaceChecker = std::function<bool(const std::string& face)>;
void set_font_face_checker(FontFaceChecker checker);
