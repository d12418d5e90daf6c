#pragma once
// Scrambled settings values: each byte XORed with a cyclic 8-character key and written as two
// lower-case hexadecimal digits. This only keeps a value out of plain sight; the settings files
// themselves are owner-only.
#include <string>
#include <string_view>

std::string scramble_setting(std::string_view text);
// The inverse; a trailing odd character is ignored, a pair that is no hexadecimal number reads as 0.
std::string unscramble_setting(std::string_view hex);
