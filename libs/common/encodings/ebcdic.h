#pragma once
// Byte-by-byte translation between ASCII text and the EBCDIC of mainframe data files.
#include <cstdint>

namespace tabrix::common {

void ascii_to_ebcdic(uint8_t* destination, const uint8_t* source, int32_t length);
void ebcdic_to_ascii(uint8_t* destination, const uint8_t* source, int32_t length);

}  // namespace tabrix::common
