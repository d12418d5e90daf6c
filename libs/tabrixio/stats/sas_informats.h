#pragma once
// SAS informats and formats: the table of their names and codes, the INFILE option names, and the
// decoding of one raw-data field by an informat.
#include <cstdint>
#include <string>

namespace tabrix::io {

// The code of an informat or format name (any case, at most 8 characters; "" is w.d, 43), or 0.
int32_t informat_code(const std::string& name);
// The name of a code from the table; empty for a code outside it.
std::string informat_name(int32_t code);
// The length of a character variable read with a character informat of this width, else -1.
int16_t informat_char_length(int32_t code, int32_t width);
bool is_date_informat(int32_t code);
// The code of an INFILE option name (any case), or -1.
int32_t infile_option_code(const std::string& name);

// Decodes a field into `out` (column_size bytes: text for character informats, one double for
// numeric ones). False when the bytes are not valid for a binary, packed or zoned informat; a
// numeric text that does not read gives the missing value and true. Informats without decoding
// raise 1920.
bool decode_informat_field(uint8_t* out, int32_t column_size, int32_t code, int16_t width, int16_t decimals,
                           const char* field, int32_t field_length);

}  // namespace tabrix::io
