#include "data/readwrite/matrix_read_write.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/readwrite/foreign_target.h"
#include "data/readwrite/read_write_foreign.h"
#include "platform/tabrixcommon/vstring_array.h"

namespace {

// The procedure codes of READ and WRITE in the keyword lists of matrices and vectors.
constexpr int kMatrixReadCode = 201;
constexpr int kMatrixWriteCode = 202;

bool is_matrix_object(const nobject& obj) {
  const int type = obj.TypeCode();
  return type == kObjSym || type == kObjMatrix || type == kObjVector || type == kObjCoef || type == kObjRowVector;
}

// "a, b=c" as its option words, through the command language's own splitting.
std::vector<std::string> option_words(const vstring& text) {
  vstringArray items;
  vstring("(" + text.str() + ")").split_options(items);
  std::vector<std::string> words;
  for (int i = 0; i < items.Size(); ++i)
    if (!vstring(items[i]).trim().isNull()) words.push_back(vstring(items[i]).trim().str());
  return words;
}

object* run_procedure(nobject& obj, int& code, const CommandOptions& methodOptions, const vstring& text, bool* handled) {
  const vstring options = method_option_text(methodOptions);
  if ((code != kMatrixReadCode && code != kMatrixWriteCode) || !is_matrix_object(obj)) return nullptr;
  *handled = true;
  matrix_read_write(obj, code == kMatrixWriteCode, text.str(), option_words(options));
  return nullptr;
}

}  // namespace

void matrix_read_write(nobject& obj, bool write, const std::string& text, const std::vector<std::string>& options) {
  if (ErrorCode()) return;
  auto* matrix = dynamic_cast<nvMatrix*>(&obj);
  if (!matrix || !is_matrix_object(obj)) {
    SetError(kErrInternal);
    return;
  }
  // A row vector is read and written as a one-row matrix.
  const int type = obj.TypeCode() == kObjRowVector ? kTargetMatrix : obj.TypeCode();
  MatrixTarget target(*matrix, type);
  ForeignFileOptions fileOptions;
  ForeignRunResult result;
  read_write_foreign(target, fileOptions, write, text, options, result);
  if (!write && !ErrorCode()) obj.MarkModified();
}

void register_matrix_read_write() {
  static const bool registered = (register_object_view_hook(ObjectViewHook{nullptr, nullptr, run_procedure}), true);
  (void)registered;
}
