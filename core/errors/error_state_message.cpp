// Building the shown text of the pending error.
#include <cerrno>
#include <cstring>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/message_table.h"
#include "core/errors/scratch_strings.h"

namespace {

// Limits the table text only; name and detail are added in full length.
constexpr size_t kResourceTextMax = 191;

std::string doubled_ampersands(const std::string& s, bool doubleThem) {
  if (!doubleThem) return s;
  std::string out;
  for (char c : s) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace

// Joins name, table text and detail in that order. With name "x", text "is not found." and detail
// "in y", the text's full stop is dropped before the detail and put back at the end: "x is not
// found in y."
vstring& ErrorMessage(bool doubleAmpersands) {
  ErrorState& e = CurrentErrorState();
  vstring& result = temp_vstring();
  result = "";
  int32_t n = e.code;
  if (n == 0 || n == kErrSilent) return result;
  if ((n >= 500 && n < 600) || n == 200) {
    // These codes share the text of 500, so the number moves into the detail: 512 with detail "x"
    // gives "512 x".
    e.detail = vstring(std::to_string(n)) + " " + e.detail;
    n = kErrInternal;
  }
  const char* resource = message_text(2000 + n);
  std::string text = resource ? std::string(resource).substr(0, kResourceTextMax) : std::string();
  // A bare table text without a full stop stays without one.
  bool period = text.find('.') != std::string::npos;
  if (!e.name.isNull()) {
    const std::string name = doubled_ampersands(e.name.str(), doubleAmpersands);
    text = text.empty() ? name : name + " " + text;
    period = true;
  }
  if (!e.detail.isNull()) {
    const std::string detail = doubled_ampersands(e.detail.str(), doubleAmpersands);
    if (!text.empty() && text.back() == '.') text.pop_back();
    text += " " + detail;
    period = true;
  }
  if (text.empty()) text = "Error " + std::to_string(n);
  if (period && text.back() != '.') text += '.';
  result.str() = std::move(text);
  return result;
}

void GetAndClearErrorText(vstring& out) {
  if (ErrorCode() == 0) return;
  // The message is built from the pending state, so it must be taken before ClearError.
  out = ErrorMessage(false);
  ClearError();
}

vstring& SystemErrorText(bool fallback) {
  // Saved first, because the calls below may change errno.
  const int err = errno;
  vstring& result = temp_vstring();
  char buffer[256] = {0};
  // The GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = err ? strerror_r(err, buffer, sizeof buffer) : nullptr;
  if (text && *text) result = text;
  else result = fallback ? "unknown system error" : "";
  return result;
}
