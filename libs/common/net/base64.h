#pragma once
// Base-64 of RFC 4648 (standard alphabet, "=" padding, no line breaks).
#include <string>
#include <string_view>

namespace tabrix::net {

std::string base64_encode(std::string_view bytes);
// Characters outside the alphabet are skipped; the text ends at the first zero byte.
std::string base64_decode(std::string_view text);

}  // namespace tabrix::net
