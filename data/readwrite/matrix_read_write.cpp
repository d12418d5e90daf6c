#include "data/readwrite/matrix_read_write.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"
#include "core/options/command_options.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/readwrite/foreign_target.h"
#include "data/readwrite/read_write_foreign.h"

namespace {

// The procedure codes of READ and WRITE in the keyword lists of matrices and vectors.
constexpr int kMatrixReadCode = 201;
constexpr int kMatrixWriteCode = 202;

bool is_matrix_object(const nobject& obj) {
  const int type = obj.TypeCode();
  return type == kObjSym || type == kObjMatrix || type == kObjVector || type == kObjCoef || type == kObjRowVector;
}

bool is_read_write(const nobject& obj, int code) {
  return (code == kMatrixReadCode || code == kMatrixWriteCode) && is_matrix_object(obj);
}

// The READ and WRITE vocabulary (file types, ranges, names, ...) is the foreign-file reader's,
// which checks the words it is given.
bool read_write_word(std::string_view) { return true; }
constexpr OptionTable kReadWriteOptions{.accepts = read_write_word};

const OptionTable* read_write_options(const nobject& obj, int code) {
  return is_read_write(obj, code) ? &kReadWriteOptions : nullptr;
}

object* run_procedure(nobject& obj, int& code, const CommandOptions& options, const vstring& text, bool* handled) {
  if (!is_read_write(obj, code)) return nullptr;
  *handled = true;
  matrix_read_write(obj, code == kMatrixWriteCode, text.str(), options.Words());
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
  CommandOptions words;
  if (!words.Fill(options, kForeignFileOptions, write ? "WRITE" : "READ")) return;
  ForeignFileOptions fileOptions;
  ForeignRunResult result;
  read_write_foreign(target, fileOptions, write, text, words, result);
  if (!write && !ErrorCode()) obj.MarkModified();
}

void register_matrix_read_write() {
  static const bool registered =
      (register_object_view_hook(ObjectViewHook{nullptr, read_write_options, run_procedure}), true);
  (void)registered;
}
