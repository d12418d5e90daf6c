#pragma once
// Plain-text layout: the line ends of the text files the program writes, and the width a UTF-8
// text takes on a terminal or in a fixed-pitch file, so that columns after "Zürich" or "東京" stay
// aligned.
#include <cstddef>
#include <string>
#include <string_view>

namespace tabrix::common {

// Text, Markdown, LaTeX, HTML and log files end their lines as this platform's tools expect.
inline constexpr const char* kTextLineEnd = "\n";
// CSV keeps the line end of RFC 4180, which every CSV reader takes.
inline constexpr const char* kCsvLineEnd = "\r\n";

// The text with each line break ("\r\n", or a lone "\r" or "\n") written as end.
std::string with_line_ends(std::string_view text, const char* end);

// The bytes of the character that starts at text[at]: 1 for a stray or truncated byte, which then
// stands for one character.
size_t utf8_char_length(std::string_view text, size_t at);
// The columns one character takes: 2 for East Asian wide and fullwidth characters, 0 for
// combining marks and the zero-width joiners, 1 for the others (a stray byte too).
int char_display_width(std::string_view character);
// The columns a text takes: the sum of its characters' widths.
size_t display_width(std::string_view text);
// The text with blanks added before it (right) or after it up to width columns; a wider text
// stays as it is.
std::string pad_to_width(std::string_view text, size_t width, bool right);

}  // namespace tabrix::common
