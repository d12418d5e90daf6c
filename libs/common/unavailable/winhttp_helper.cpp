/*
 * Fails each HTTP request through one private routine that records the error and tells the
 * callback, while the proxy look-up is passed to the PAC engine. A process-wide flag, set by
 * Initialize, decides whether a helper can be constructed.
 */
#include "libs/common/unavailable/winhttp_helper.h"

#include <atomic>
#include <string>

#include "libs/common/net/pac_proxy.h"

namespace tabrix::sys {

namespace {
std::atomic<bool> g_initialised{false};
constexpr const char* kNoService = "Could not get session handle. (the Windows HTTP services are not available)";
}  // namespace

void WinHttpHelper::Initialize() { g_initialised = true; }

const char* WinHttpHelper::GetProxyFromPac(const char* pac_url, const char* url) {
  // Also allows helpers to be constructed from here on, even if an argument turns out to be null.
  Initialize();
  if (!pac_url || !url) return nullptr;
  thread_local std::string answer;
  answer.clear();
  std::string proxies, error;
  if (net::find_proxy_from_pac(pac_url, url, net::PacOptions{}, proxies, error))
    answer = proxies.substr(0, kMaxProxyAnswer);
  return answer.c_str();
}

WinHttpHelper::WinHttpHelper() {
  if (!g_initialised) throw WinHttpError("WinHttpHelper not initialized");
}

bool WinHttpHelper::fail(WinHttpHelperCallback* callback) {
  // The state is set before the callback runs, so OnError can already read the kind and text from
  // the helper.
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
