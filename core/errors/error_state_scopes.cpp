// ErrorHolder and ErrorCollector.
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

ErrorHolder::ErrorHolder() {
  ErrorState& e = CurrentErrorState();
  if (e.code == 0) return;
  code_ = e.code;
  name_ = e.name;
  detail_ = e.detail;
  lineText_ = ErrorLineText();
  // A sticky code survives this call, and SetErrorText in the destructor then leaves it untouched.
  ClearError();
}

ErrorHolder::~ErrorHolder() {
  if (code_ == 0) return;
  SetErrorText(code_, name_, detail_);
  ErrorLineText() = lineText_;
  code_ = 0;
}

void ErrorCollector::Collect() {
  ErrorState& e = CurrentErrorState();
  const int32_t pending = e.code;
  if (pending == 0 || pending == kErrSticky) return;
  if (code_ == 0) {
    code_ = pending;
    name_ = e.name;
    detail_ = e.detail;
  } else if (pending == code_) {
    if (pending == kErrMathRange && !(e.name == name_)) name_ = "More than one";
  } else {
    // Once merged, the code stays: 68 then 60 gives 65, and any further code that is collected
    // keeps 65.
    code_ = kErrMathMerged;
    name_ = "";
    detail_ = "";
  }
  // With the code back at 0, the next step can record its own error; math_error_result sets none
  // while one is pending.
  e.code = 0;
}

ErrorCollector::~ErrorCollector() {
  if (code_ == 0) return;
  ErrorState& e = CurrentErrorState();
  if (e.code == kErrSticky) return;
  e.code = code_;
  e.name = name_;
  e.detail = detail_;
  code_ = 0;
}
