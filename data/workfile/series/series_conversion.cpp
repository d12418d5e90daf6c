/*
 * Turns method words into a single code and stores it on a series. The code is threaded through:
 * read_words hands the result of each word to the next, and the part after a backslash continues
 * from the code of the part before it. Without a registered reader the code stays as it started,
 * so series_set_conversion then refuses any text that is not blank.
 */
#include "data/workfile/series/series_conversion.h"

#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// The function-local static is initialised at first use, so a reader can be registered during
// static initialisation of another file.
FreqMethodWordReader& word_reader() {
  static FreqMethodWordReader reader = nullptr;
  return reader;
}

int read_words(const std::string& part, int code) {
  const FreqMethodWordReader reader = word_reader();
  if (!reader) return code;
  size_t pos = 0;
  while (pos < part.size()) {
    const size_t start = part.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    const size_t end = part.find_first_of(" \t", start);
    const std::string word = part.substr(start, end == std::string::npos ? std::string::npos : end - start);
    code = reader(word, code);
    pos = end == std::string::npos ? part.size() : end;
  }
  return code;
}

}  // namespace

void set_freq_method_word_reader(FreqMethodWordReader reader) { word_reader() = reader; }

int parse_freq_method(const vstring& text, int start) {
  const std::string upper = upper_ascii(text.str());
  const size_t slash = upper.find('\\');
  if (slash == std::string::npos) return read_words(upper, start);
  const int code = read_words(upper.substr(0, slash), start);
  return read_words(upper.substr(slash + 1), code);
}

bool series_set_conversion(series& s, const vstring& text) {
  if (ErrorCode()) return false;
  const int code = parse_freq_method(text, 0);
  vstring shown(text);
  shown.trim();
  // Code 0 has two meanings here: blank text clears the methods and is accepted, but 0 from real
  // words means that none was recognised.
  if (code == 0 && !shown.isNull()) {
    SetErrorText(kErrFreqConvOption, vstring(), shown);
    return false;
  }
  s.SetConversionMethods(static_cast<uint16_t>(code));
  s.MarkModified();
  return true;
}
