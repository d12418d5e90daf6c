// FILL of matrices, vectors and symmetric matrices: values from a comma-separated list, by
// columns (storage order) or by rows, from a start position, optionally looping the list.
#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "core/objects/object_method.h"
#include "data/workfile/matrix/matrix_object.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::char_upper;
using tabrix::common::trim_spaces_and_tabs;

namespace {

// The option words of "a, b=c".
std::vector<std::string> option_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + ",") {
    if (c == ',') {
      if (!trim_spaces_and_tabs(word).empty()) words.push_back(trim_spaces_and_tabs(word));
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

char first_upper(const std::string& s) { return s.empty() ? '\0' : char_upper(s[0]); }

// The value after "=" of the option that begins with the letter, or none.
bool letter_option_value(const std::vector<std::string>& words, char letter, std::string& value) {
  for (const std::string& w : words) {
    const size_t eq = w.find('=');
    if (first_upper(w) == letter && eq != std::string::npos) {
      value = trim_spaces_and_tabs(w.substr(eq + 1));
      return true;
    }
  }
  return false;
}

bool has_letter_option(const std::vector<std::string>& words, char letter) {
  for (const std::string& w : words)
    if (first_upper(w) == letter && w.find('=') == std::string::npos) return true;
  return false;
}

}  // namespace

bool BaseMatrix::FillFromList(const vstring& list, const vstring& options) {
  if (ErrorCode() != 0) return false;
  if (ProtectionFlags() & kProtectNoEdit) {
    SetErrorText(kErrMayNotModify, GetName(), vstring());
    return false;
  }
  const bool symmetric = TypeCode() == kObjSym;
  const std::vector<std::string> words = option_words(options.str());
  const bool loop = has_letter_option(words, 'L');
  if (has_letter_option(words, 'S')) {
    SetError(kErrFillOption);
    return false;
  }
  bool byRows = false;
  std::string by;
  if (letter_option_value(words, 'B', by)) {
    const char kind = first_upper(by);
    if (symmetric || (kind != 'R' && kind != 'C')) {
      SetError(kErrFillOption);
      return false;
    }
    byRows = kind == 'R';
  }
  const int64_t length = Length();
  int64_t start = 0;
  std::string from;
  if (letter_option_value(words, 'O', from)) {
    char* end = nullptr;
    const double k = std::strtod(from.c_str(), &end);
    if (from.empty() || !end || *end != '\0' || k != std::floor(k)) {
      SetError(kErrFillStart);
      return false;
    }
    if (k < 1 || k - 1 >= static_cast<double>(length)) {
      SetError(kErrBadIndex);
      return false;
    }
    start = static_cast<int64_t>(k) - 1;
  }
  const std::vector<std::string> values = option_words(list.str());
  if (values.empty()) {
    SetError(kErrFillCount);
    return false;
  }
  double* data = Payload();
  const int rows = Rows(), cols = Cols();
  size_t next = 0;
  for (int64_t k = start; k < length; ++k) {
    if (next == values.size()) {
      if (!loop) break;
      next = 0;
    }
    const double v = vstring(values[next++]).evaluate();
    if (ErrorCode() != 0) return false;
    // By rows, position k is row k / cols and column k % cols of the column-major storage.
    const int64_t at = byRows && cols > 0 ? (k % cols) * rows + k / cols : k;
    data[at] = v;
  }
  if (next < values.size() && !loop) SetError(kErrFillCount);
  MarkModified();
  if (ObjectHolder* holder = GetHolder()) holder->NotifyDependents(*this);
  return ErrorCode() == 0;
}

object* BaseMatrix::HandleCommand(int& code, const CommandOptions& methodOptions, const vstring& text) {
  const vstring options = method_option_text(methodOptions);
  if (ErrorCode() != 0) return nullptr;
  if (code == kMatrixProcFill) {
    FillFromList(text, options);
    return nullptr;
  }
  return nobject::HandleCommand(code, methodOptions, text);
}
