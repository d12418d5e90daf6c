#include "libs/common/unavailable/winhttp_helper.h"

#include <atomic>

namespace tabrix::sys {

namespace {
std::atomic<bool> g_initialised{false};
constexpr const char* kNoService = "Could not get session handle. (the Windows HTTP services are not available)";
}  // namespace

void WinHttpHelper::Initialize() { g_initialised = true; }

const char* WinHttpHelper::GetProxyFromPac(const char* pac_url, const char* url) {
  Initialize();
  return nullptr;
}

WinHttpHelper::WinHttpHelper() {
  if (!g_initialised) throw WinHttpError("WinHttpHelper not initialized");
}

bool WinHttpHelper::fail(WinHttpHelperCallback* callback) {
  error_kind_ = kOtherError;
  message_ = kNoService;
  if (callback) {
    try {
      callback->OnError(kNoService);
    } catch (...) {
      // A callback's exception must not cross the helper.
    }
  }
  return false;
}

bool WinHttpHelper::Get(const char*, WinHttpHelperCallback* callback) { return fail(callback); }
bool WinHttpHelper::Post(const char*, const char*, WinHttpHelperCallback* callback) { return fail(callback); }

}  // namespace tabrix::sys
