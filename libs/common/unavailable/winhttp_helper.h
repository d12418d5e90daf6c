#pragma once
// The Windows HTTP services helper of the web data clients. The services do not exist on this
// system: a helper can be made, but every request fails at once with the report of a session
// that cannot be opened (error kind 6). The network clients of libs/common/net do this work here;
// the proxy-script look-up runs the script with libs/common/net's own engine.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace tabrix::sys {

class WinHttpHelperCallback {
 public:
  virtual bool IsCancelled() { return false; }
  virtual void OnStatus(const char*) {}
  virtual void OnError(const char*) {}
  virtual void OnContentLength(unsigned) {}
  virtual void OnProgress(unsigned) {}
  virtual void OnComplete() {}

 protected:
  ~WinHttpHelperCallback() = default;
};

class WinHttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WinHttpHelper {
 public:
  static constexpr int kOtherError = 6;

  static void Initialize();
  static bool IsAvailable() { return false; }
  static constexpr size_t kMaxProxyAnswer = 999;
  // The proxy list that the auto-config script at pac_url names for url (entries joined by ";",
  // not yet picked for the scheme); "" when it answers DIRECT or cannot be fetched or run; null
  // when either text is absent. The text stays valid on this thread until its next call.
  static const char* GetProxyFromPac(const char* pac_url, const char* url);

  WinHttpHelper();  // throws WinHttpError before Initialize
  virtual ~WinHttpHelper() = default;

  bool Get(const char* url, WinHttpHelperCallback* callback = nullptr);
  bool Post(const char* url, const char* body, WinHttpHelperCallback* callback = nullptr);

  int GetErrorKind() const { return error_kind_; }
  const char* GetLastMessage() const { return message_.c_str(); }
  unsigned GetResponseSize() const { return 0; }
  bool IsComplete() const { return false; }
  bool HasError() const { return error_kind_ != 0; }

 private:
  bool fail(WinHttpHelperCallback* callback);
  int error_kind_ = 0;
  std::string message_;
};

}  // namespace tabrix::sys
