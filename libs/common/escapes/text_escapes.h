#pragma once
// Six-character codes of 32-bit numbers, URL percent-encoding and XML character-data escapes.
#include <cstdint>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

work_string number_code_encode(uint32_t value);
// 0 for a text shorter than 6 characters; characters after the sixth are ignored.
uint32_t number_code_decode(const work_string& text);
work_string url_encode(const work_string& text);
work_string url_decode(const work_string& text);
work_string xml_escape(const work_string& text);

}  // namespace tabrix::common
