#pragma once
// Failures of the network clients: a code of the library's message table (1700-1721, 902 for a
// user abort) and its argument, reported by result. Progress goes to a status handler that the
// host installs; its answer can abort a long step.
#include <functional>
#include <string>
#include <string_view>

namespace tabrix::net {

inline constexpr int kUserAbort = 902;
inline constexpr int kWinsockStart = 1700;
inline constexpr int kServiceUnknown = 1701;
inline constexpr int kLocalHostName = 1702;
inline constexpr int kHostLookup = 1703;
inline constexpr int kAddressLookup = 1704;
inline constexpr int kSocketOpen = 1705;
inline constexpr int kConnect = 1706;
inline constexpr int kLocalInfo = 1707;
inline constexpr int kPeerInfo = 1708;
inline constexpr int kWrite = 1709;
inline constexpr int kRead = 1710;
inline constexpr int kUnexpectedEnd = 1711;
inline constexpr int kBind = 1712;
inline constexpr int kListen = 1713;
inline constexpr int kAccept = 1714;
inline constexpr int kWebServer = 1715;
inline constexpr int kBadHeader = 1716;
inline constexpr int kSmtpServer = 1717;
inline constexpr int kSmtpLogin = 1718;
inline constexpr int kBadMask = 1719;
inline constexpr int kSelect = 1720;
inline constexpr int kReadTimeout = 1721;
inline constexpr int kTls = 1722;

struct NetError {
  int code = 0;
  std::string argument;

  bool ok() const { return code == 0; }
  void set(int c, std::string_view arg = {}) {
    code = c;
    argument = std::string(arg);
  }
  void clear() { code = 0; argument.clear(); }
  // The table text with its "%" replaced by the argument.
  std::string message() const;
};

// The fixed text of a code ("unable to connect to '%'"), "" for a code of no network Part.
const char* net_error_text(int code);

// Status lines: the handler returns false when the user asked to abort.
using StatusHandler = std::function<bool(std::string_view line)>;
void set_status_handler(StatusHandler handler);
// Passes the line to the handler; true to go on (also when none is installed).
bool status_line(std::string_view line);

}  // namespace tabrix::net
