/*
 * Decides whether a text can serve as an object name or a file name, and sets the error text when
 * asked to report. The object checks compare exact upper-case text, so callers must convert case
 * first, whereas the file check does its own conversion. Results are 1 for an unacceptable name
 * and 0 otherwise.
 */
#include "core/base/name_rules.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

// The longest name the database client keeps; generated names must fit it too.
constexpr int kDatabaseNameLimit = kMaxObjectNameLength;

const char* const kReservedWords[] = {"D",    "EXP",  "LOG",   "SIN",  "COS",  "CNORM", "PRN",  "DLOG",
                                      "DNORM", "CON", "COM1",  "COM2", "LPT1", "LPT2",  "NA",   "NRND",
                                      "RND",  "SQR",  "ABS",   "LOGIT", "AR",  "MA",    "SAR",  "SMA",
                                      "GARCH", "THEN", "ELSE", "ENDIF", "AND", "OR",    "NOT",  "UNTITLED"};

bool blank_only(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t') return false;
  return true;
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

int is_reserved_word(const char* text, bool includeCandResid) {
  if (text == nullptr) return 0;
  for (const char* w : kReservedWords)
    if (std::strcmp(text, w) == 0) return 1;
  if (includeCandResid && (std::strcmp(text, "C") == 0 || std::strcmp(text, "RESID") == 0)) return 1;
  return 0;
}

// The first character must be an upper-case letter or underscore; digits and $ are accepted after
// it, so X1 passes while 1X and x1 fail. Null counts as empty and fails.
int check_object_name(const char* name, bool report, int maxLength) {
  const char* n = name ? name : "";
  const int length = static_cast<int>(std::strlen(n));
  bool ok = length > 0 && length <= maxLength && !is_reserved_word(n, false);
  if (ok) ok = is_upper(n[0]) || n[0] == '_';
  for (int i = 1; ok && i < length; ++i) {
    const char c = n[i];
    ok = is_upper(c) || (c >= '0' && c <= '9') || c == '_' || c == '$';
  }
  if (ok) return 0;
  if (report) SetErrorText(kErrIllegalName, blank_only(n) ? "An empty string" : n, "");
  return 1;
}

// Stricter than check_object_name: C and RESID pass there but are refused here. The first check
// also stops null.
int is_unusable_name(const char* name) {
  if (check_object_name(name, false, kDatabaseNameLimit)) return 1;
  return is_reserved_word(name, true);
}

int is_reserved_file_name(const char* path, bool report) {
  std::string p = path ? path : "";
  std::string unquoted;
  for (char c : p)
    if (c != '"') unquoted += c;
  const size_t slash = unquoted.find_last_of("/\\");
  std::string base = slash == std::string::npos ? unquoted : unquoted.substr(slash + 1);
  // Cutting at the first dot, not the last, lets con.tar.gz reduce to CON and be caught.
  const size_t dot = base.find('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool reserved = base == "CON" || base == "PRN" || base == "AUX" || base == "CLOCKS" || base == "NUL";
  // COM1 to COM9 and LPT1 to LPT9 are reserved; COM0 and COM10 are not.
  if (!reserved && base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0))
    reserved = base[3] >= '1' && base[3] <= '9';
  if (!reserved) return 0;
  if (report) {
    std::string subject = "\"" + p + "\"";
    for (char& c : subject) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetErrorText(kErrReservedName, subject, "");
  }
  return 1;
}
