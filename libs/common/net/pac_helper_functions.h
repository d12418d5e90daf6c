#pragma once
// The functions a proxy auto-config script may call (isPlainHostName, dnsDomainIs, shExpMatch,
// isInNet, dnsResolve, myIpAddress, weekdayRange, dateRange, timeRange, ...), installed as globals
// of a script engine. Name look-ups of IPv4 addresses are the only access to the host they give.
#include <duktape.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tabrix::net {

// Installs the functions on the engine's global object; now_ms fixes the clock of the date and
// time functions (milliseconds since 1970, UTC), otherwise they read the system clock. False
// with the engine's message when the installation failed (the heap ran out).
bool install_pac_helper_functions(duk_context* ctx, std::optional<int64_t> now_ms, std::string& error);

// The first IPv4 address of a host name (or the address itself), "" when it does not resolve.
std::string resolve_ipv4(const std::string& host);
// This machine's IPv4 address on its route to the outside, "127.0.0.1" when it has none.
std::string local_ipv4_address();

}  // namespace tabrix::net
