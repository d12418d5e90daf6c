/*
 * Builds an error's text by copying the table text for its code and replacing each '%' with the
 * next part of the argument.
 */
#include "libs/common/messages/error_message.h"

#include <string>

#include "libs/common/errors/error_table.h"
#include "libs/common/tokenize/sep_tokenizer.h"

namespace tabrix::common {

work_string error_message(const db_exception& e) {
  const char* text = error_table_lookup(e.code());
  if (!text) return work_string();
  const char sep_chars[2] = {e.separator(), '\0'};
  sep_tokenizer parts(work_string(std::string_view(e.argument())), work_string(sep_chars), 0);
  std::string out;
  // A mark left without a part is dropped rather than printed.
  for (const char* p = text; *p; ++p) {
    if (*p != '%') {
      out.push_back(*p);
    } else if (!parts.exhausted()) {
      out.append(parts.next().view());
    }
  }
  return work_string(std::string_view(out));
}

}  // namespace tabrix::common
