#pragma once
// The short specification by which SAS programs name a format or an informat ("COMMA10.2",
// "$CHAR8.", "8.2"): the name, its code in the informat table, the width and the decimals.
#include <cstdint>
#include <string>

namespace tabrix::io {

struct sas_format_spec {
  std::string name;  // at most 8 characters
  int32_t code = 0;  // informat_code of the name
  int16_t width = 0;
  int16_t decimals = 0;
};

// A specification from its parts: the name is cut to 8 characters and its code looked up.
sas_format_spec make_sas_format_spec(const std::string& name, int32_t width, int32_t decimals);

// Reads "name width . decimals" after any leading white space. The name starts with "$" or a
// letter and runs over letters and digits less its trailing digits, which are the width; a text
// starting with a digit has the empty name (w.d).
sas_format_spec parse_sas_format_spec(const std::string& text);

}  // namespace tabrix::io
