#pragma once
// Readers of the values that graph procedures take in parentheses: colours, axis positions,
// angles, units, number formats, font specifications, sizes and line widths. Each reader raises
// its own error with the offending text as detail and returns the value its callers store.
#include <cstdint>
#include <string>
#include <vector>

struct GrAxisAttr;
struct GrFont;

// A colour name (BLUE, RED, GREEN, BLACK, WHITE, PURPLE, ORANGE, YELLOW, GRAY/GREY, LTGRAY/LTGREY,
// LTRED, and @RGB(r, g, b) or HEX forms) or, when up to three texts may be read, red, green and
// blue from 0 to 255; 0 after error 833.
std::uint32_t read_graph_colour(const std::vector<std::string>& texts, int maxTexts);

// LEFT/L 0, RIGHT/R 1, BOTTOM/B 2, TOP/T 3; an empty text gives 6 (no axis), any other text 6
// with error 837.
int read_axis_position(const std::string& text);

// A number from -90 to 90 (degrees) or AUTO/A into the axis's angle; error 862 otherwise.
void read_axis_angle(GrAxisAttr& axis, const std::string& text);
// N, P, K, M, B, T: the units code of the axis labels; other texts are ignored.
void read_axis_units(GrAxisAttr& axis, const std::string& text);
// COMMADEC, KSEP, LEADZERO, DEC=d, PREFIX=t, SUFFIX=t (a leading - turns a switch off).
void read_number_format(GrAxisAttr& axis, const std::vector<std::string>& texts);

// A font specification: a face name (quoted or a word), a size in points, and the switches
// B, I, U, S (bold, italic, underline, strike-out; - turns them off).
void read_font_spec(GrFont& font, const std::vector<std::string>& texts);
// A size in points strictly between 0.5 and 100 stored as -(points × 100); others are ignored.
void set_font_height(GrFont& font, double points);

// A number, or NA for a text that is not one.
double graph_number(const std::string& text);
std::string unquoted(const std::string& text);
// Drops a leading "+" or "-" from an option word; false when it was "-" (the switch turned off).
bool strip_switch_sign(std::string& text);
