/*
 * Turns error codes into readable messages and passes progress lines to one handler shared by the
 * whole process. A message is built on demand from the fixed text and the stored argument, so
 * setting an error costs no formatting.
 */
#include "libs/common/net/net_error.h"

#include <utility>

namespace tabrix::net {

namespace {
// A local static is built on first use, so the slot is ready even for calls made while other
// globals are being set up.
StatusHandler& handler_slot() {
  static StatusHandler handler;
  return handler;
}
}  // namespace

const char* net_error_text(int code) {
  switch (code) {
    case kUserAbort: return "operation aborted by user";
    case kWinsockStart: return "unable to initialize internet networking";
    case kServiceUnknown: return "unable to find port number for service";
    case kLocalHostName: return "could not obtain local host name";
    case kHostLookup: return "host name lookup failed";
    case kAddressLookup: return "couldn't find name for ip";
    case kSocketOpen: return "unable to open network socket";
    case kConnect: return "unable to connect to '%'";
    case kLocalInfo: return "local host infomation not found";
    case kPeerInfo: return "remote host information not found";
    case kWrite: return "unable to write to network";
    case kRead: return "unable to read from network";
    case kUnexpectedEnd: return "unexpected end of file when reading from network";
    case kBind: return "unable to bind network socket to port";
    case kListen: return "listen failed on network socket";
    case kAccept: return "accept failed on network socket";
    case kWebServer: return "web server error: %";
    case kBadHeader: return "web document has invalid header";
    case kSmtpServer: return "SMTP server error: %";
    case kSmtpLogin: return "SMTP login error: %";
    case kBadMask: return "'%' is not a valid IP mask";
    case kSelect: return "select failed on network socket";
    case kReadTimeout: return "timeout occurred when reading from network socket";
    case kTls: return "secure connection failed: %";
    default: return "";
  }
}

std::string NetError::message() const {
  std::string text = net_error_text(code);
  size_t pct = text.find('%');
  // Only the first "%" is replaced, so one inside the argument stays as it is. Without a
  // placeholder the argument is appended: kRead with "x" gives "unable to read from network (x)",
  // while kHostLookup puts it in single quotes.
  if (pct != std::string::npos) text.replace(pct, 1, argument);
  else if (!argument.empty() && code != kHostLookup) text += " (" + argument + ")";
  else if (!argument.empty()) text += " '" + argument + "'";
  return text;
}

// An empty handler uninstalls the current one, after which status_line answers true.
void set_status_handler(StatusHandler handler) { handler_slot() = std::move(handler); }

bool status_line(std::string_view line) {
  const StatusHandler& h = handler_slot();
  return h ? h(line) : true;
}

}  // namespace tabrix::net
