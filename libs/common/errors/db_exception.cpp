/*
 * Builds message text by looking up a code's template and replacing its '%' marks, from left to
 * right, with the separated parts of the argument. If the lookup gives no template, the result is
 * a default-constructed string.
 */
#include "libs/common/errors/db_exception.h"

#include "libs/common/errors/error_table.h"
#include "libs/common/tokenize/sep_tokenizer.h"

namespace tabrix::common {

work_string error_message_fill(int32_t code, const work_string& argument, char separator) {
  const char* text = error_table_lookup(code);
  if (!text) return work_string();
  const char sep_chars[2] = {separator, '\0'};
  sep_tokenizer parts(argument, work_string(sep_chars), 0);
  std::string out;
  // Once the parts run out, further '%' marks vanish, and surplus parts are ignored. "% in %" with
  // the single part a gives "a in ".
  for (const char* p = text; *p; ++p) {
    if (*p != '%') {
      out.push_back(*p);
    } else if (!parts.exhausted()) {
      out.append(parts.next().view());
    }
  }
  return work_string(std::string_view(out));
}

work_string db_exception::message() const { return error_message_fill(code_, argument_, separator_); }

void db_exception::reset() { set(0, work_string(), ';'); }

void db_exception::set(int32_t code, work_string argument, char separator) {
  code_ = code;
  argument_ = std::move(argument);
  separator_ = separator;
}

}  // namespace tabrix::common
