// FILL of matrices, vectors and symmetric matrices: values from a comma-separated list, by
// columns (storage order) or by rows, from a start position, optionally looping the list.
#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/matrix/matrix_object.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::char_upper;
using tabrix::common::trim_spaces_and_tabs;

namespace {

// The values of the list: "1, 2, 3".
std::vector<std::string> list_items(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  // The added comma closes the last item. Blank items are dropped, so "1,,2," gives two values.
  for (char c : text + ",") {
    if (c == ',') {
      if (!trim_spaces_and_tabs(item).empty()) items.push_back(trim_spaces_and_tabs(item));
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

// The null character for an empty text matches neither R nor C, so a "b" option without a value is
// rejected.
char first_upper(const std::string& s) { return s.empty() ? '\0' : char_upper(s[0]); }

}  // namespace

// The options and the presence of values are checked before the first element is written, so a
// rejected request leaves the data unchanged.
bool BaseMatrix::FillFromList(const vstring& list, const CommandOptions& options) {
  if (ErrorCode() != 0) return false;
  if (ProtectionFlags() & kProtectNoEdit) {
    SetErrorText(kErrMayNotModify, GetName(), vstring());
    return false;
  }
  const bool symmetric = TypeCode() == kObjSym;
  const bool loop = options.Has("l");
  if (options.Has("s")) {
    SetError(kErrFillOption);
    return false;
  }
  bool byRows = false;
  if (options.Has("b")) {
    const char kind = first_upper(options.Value("b"));
    // A symmetric matrix refuses this option whatever its value, even C.
    if (symmetric || (kind != 'R' && kind != 'C')) {
      SetError(kErrFillOption);
      return false;
    }
    byRows = kind == 'R';
  }
  const int64_t length = Length();
  int64_t start = 0;
  if (options.Has("o")) {
    const std::string from = options.Value("o");
    char* end = nullptr;
    const double k = std::strtod(from.c_str(), &end);
    // The whole text must be a whole number; NaN also fails, because it never equals its own
    // floor.
    if (from.empty() || !end || *end != '\0' || k != std::floor(k)) {
      SetError(kErrFillStart);
      return false;
    }
    // The option counts from 1, so 3 starts at position 2. Comparing as doubles rejects huge
    // values before the cast to an integer.
    if (k < 1 || k - 1 >= static_cast<double>(length)) {
      SetError(kErrBadIndex);
      return false;
    }
    start = static_cast<int64_t>(k) - 1;
  }
  const std::vector<std::string> values = list_items(list.str());
  if (values.empty()) {
    SetError(kErrFillCount);
    return false;
  }
  double* data = Payload();
  const int rows = Rows(), cols = Cols();
  size_t next = 0;
  // With length 6, start 2 and values 1, 2, 3, looping writes 1, 2, 3, 1 to positions 2 to 5;
  // without looping, position 5 keeps its old value.
  for (int64_t k = start; k < length; ++k) {
    if (next == values.size()) {
      if (!loop) break;
      next = 0;
    }
    const double v = vstring(values[next++]).evaluate();
    if (ErrorCode() != 0) return false;
    // By rows, position k is row k / cols and column k % cols of the column-major storage.
    const int64_t at = byRows && cols > 0 ? (k % cols) * rows + k / cols : k;
    // With 2 rows and 3 columns filled by rows, k = 1 maps to storage index 2, the first row's
    // second column.
    data[at] = v;
  }
  // Surplus values are an error only without looping. Those that fitted stay stored, and
  // dependents are still notified although the result is false.
  if (next < values.size() && !loop) SetError(kErrFillCount);
  MarkModified();
  if (ObjectHolder* holder = GetHolder()) holder->NotifyDependents(*this);
  return ErrorCode() == 0;
}

const OptionTable& BaseMatrix::MethodOptions(int code) const {
  return code == kMatrixProcFill ? kMatrixFillOptions : nobject::MethodOptions(code);
}

// A fill returns null whether it succeeds or fails, so the outcome shows only in the error state.
object* BaseMatrix::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode() != 0) return nullptr;
  if (code == kMatrixProcFill) {
    FillFromList(text, options);
    return nullptr;
  }
  return nobject::HandleCommand(code, options, text);
}
