// A test double of the base utilities' object-name check, linked into these tests only while
// the base utilities' library does not build it yet: upper-case letters, digits, "_" and "$", a letter or
// "_" first, at most maxLength characters, and not a reserved word.
#include <cctype>
#include <string>

#include "core/errors/error_state.h"
#include "core/base/name_rules.h"

int check_object_name(const char* text, bool report, int maxLength) {
  const vstring name(text);
  static const char* const kReserved[] = {"D",    "EXP",   "LOG",  "SIN",  "COS",  "CNORM", "PRN",  "DLOG",
                                          "DNORM", "CON",  "COM1", "COM2", "LPT1", "LPT2",  "NA",   "NRND",
                                          "RND",  "SQR",   "ABS",  "LOGIT", "AR",  "MA",    "SAR",  "SMA",
                                          "GARCH", "THEN", "ELSE", "ENDIF", "AND", "OR",    "NOT",  "UNTITLED"};
  const std::string& n = name.str();
  bool bad = n.empty() || static_cast<int>(n.size()) > maxLength;
  for (const char* r : kReserved) bad = bad || n == r;
  for (size_t i = 0; !bad && i < n.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(n[i]);
    const bool ok = (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && (std::isdigit(c) || c == '$'));
    bad = !ok;
  }
  if (bad && report) SetErrorText(17, n.empty() ? vstring("An empty string") : name, "");
  return bad ? 1 : 0;
}
