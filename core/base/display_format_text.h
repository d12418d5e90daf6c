#pragma once
// Reading a display-format text ("f.2", "ft(.3)", "g.12", "f..2%", or a date pattern) into the
// 16-bit FormatCode. Numeric texts are read here; anything else goes to the date-pattern reader
// that the tables layer registers, since the date tokens live there.
#include "core/base/display_format.h"

// True with code set when the text is a date pattern; false (code untouched) otherwise.
using DateDisplayFormatReader = bool (*)(const char* text, FormatCode& code);
void set_date_display_format_reader(DateDisplayFormatReader reader);

// Parses text (enclosing quotes stripped, case ignored; the plus sign before or after the type
// letter) into code and returns code. A numeric
// text with a pad width sets error 1520, a type letter with no display kind error 998; a text
// that no reader accepts leaves code unchanged.
FormatCode parse_display_format(FormatCode& code, const char* text);
