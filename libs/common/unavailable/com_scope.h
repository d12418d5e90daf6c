#pragma once
// COM data conversions of the database extensions: COM does not exist on this system, so the
// scope that would initialise it fails with E_NOTIMPL and no VARIANT ever reaches the
// libraries. Callers that enter the scope get a com_error with that result code.
#include <cstdint>
#include <stdexcept>

namespace tabrix::sys {

inline constexpr int32_t kComNotImplemented = static_cast<int32_t>(0x80004001u);  // E_NOTIMPL

class com_error : public std::runtime_error {
 public:
  explicit com_error(int32_t hr) : std::runtime_error("COM is not available on this system"), hr_(hr) {}
  int32_t result() const { return hr_; }

 private:
  int32_t hr_;
};

// Throws com_error(kComNotImplemented).
void com_scope_enter();
void com_scope_leave();

}  // namespace tabrix::sys
