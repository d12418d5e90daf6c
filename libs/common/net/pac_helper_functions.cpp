/*
 * Gives a proxy script its helper functions. Most are script code built on two native functions,
 * one that resolves a name to an IPv4 address and one that finds this machine's own address, and
 * on a clock that may be fixed. Range checks treat days, dates and times as cycles: timeRange(22,
 * 6) compares the second of the day with 79200 and 21599, and since the first is larger, a time at
 * or after it or up to the second matches. An unresolvable host becomes null, which makes isInNet
 * answer false instead of raising an error.
 */
#include "libs/common/net/pac_helper_functions.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace tabrix::net {

namespace {

// Evaluates to a function that defines the helpers on the global object it is given. The natives
// and the clock come in as arguments, so the script sees no names beyond the standard ones.
constexpr const char* kHelperSource = R"JS((function (global, resolve, localAddress, fixedNow) {
  'use strict';
  var DAYS = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
  var MONTHS = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];

  function now() { return fixedNow === null ? new Date() : new Date(fixedNow); }
  function text(v) { return String(v); }
  function lower(v) { return String(v).toLowerCase(); }

  // The four numbers of a dotted IPv4 address, or null.
  function ipv4Parts(s) {
    var m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(text(s));
    if (!m) return null;
    var parts = [];
    for (var i = 1; i <= 4; i++) {
      var n = parseInt(m[i], 10);
      if (n > 255) return null;
      parts.push(n);
    }
    return parts;
  }
  function convert_addr(ip) {
    var p = text(ip).split('.');
    return (((parseInt(p[0], 10) & 0xff) << 24) | ((parseInt(p[1], 10) & 0xff) << 16) |
            ((parseInt(p[2], 10) & 0xff) << 8) | (parseInt(p[3], 10) & 0xff)) >>> 0;
  }
  function dnsResolve(host) { return resolve(text(host)); }

  global.convert_addr = convert_addr;
  global.dnsResolve = dnsResolve;
  global.isResolvable = function (host) { return dnsResolve(host) !== null; };
  global.myIpAddress = function () { return localAddress(); };
  global.isPlainHostName = function (host) { return text(host).indexOf('.') < 0; };
  global.dnsDomainIs = function (host, domain) {
    host = lower(host);
    domain = lower(domain);
    return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
  };
  global.localHostOrDomainIs = function (host, hostdom) {
    host = lower(host);
    hostdom = lower(hostdom);
    return host === hostdom || (host.indexOf('.') < 0 && hostdom.indexOf(host + '.') === 0);
  };
  global.dnsDomainLevels = function (host) { return text(host).split('.').length - 1; };
  global.isInNet = function (host, pattern, mask) {
    var address = ipv4Parts(host) ? text(host) : dnsResolve(host);
    if (address === null || !ipv4Parts(pattern) || !ipv4Parts(mask)) return false;
    var m = convert_addr(mask);
    return ((convert_addr(address) & m) >>> 0) === ((convert_addr(pattern) & m) >>> 0);
  };
  global.shExpMatch = function (str, pattern) {
    var re = '^';
    pattern = text(pattern);
    for (var i = 0; i < pattern.length; i++) {
      var c = pattern.charAt(i);
      if (c === '*') re += '[\\s\\S]*';
      else if (c === '?') re += '[\\s\\S]';
      else if ('\\^$.|+()[]{}/'.indexOf(c) >= 0) re += '\\' + c;
      else re += c;
    }
    return new RegExp(re + '$').test(text(str));
  };

  // The arguments without a trailing "GMT", and whether it was there.
  function splitGmt(args) {
    var list = Array.prototype.slice.call(args);
    var last = list.length > 0 ? list[list.length - 1] : null;
    var gmt = typeof last === 'string' && last.toUpperCase() === 'GMT';
    if (gmt) list.pop();
    return { list: list, gmt: gmt };
  }
  // Whether value lies in first..last, the range running past the end of the cycle when
  // first comes after last (FRI..MON, DEC..JAN, 22:00..06:00).
  function inCycle(value, first, last) {
    return first <= last ? first <= value && value <= last : value >= first || value <= last;
  }

  global.weekdayRange = function () {
    var a = splitGmt(arguments);
    if (a.list.length < 1 || a.list.length > 2) return false;
    var first = DAYS.indexOf(text(a.list[0]).toUpperCase());
    var last = a.list.length === 2 ? DAYS.indexOf(text(a.list[1]).toUpperCase()) : first;
    if (first < 0 || last < 0) return false;
    var d = now();
    return inCycle(a.gmt ? d.getUTCDay() : d.getDay(), first, last);
  };

  // One argument of dateRange: a month name, a day of the month (1-31) or a year.
  function dateField(v) {
    if (typeof v === 'string') {
      var month = MONTHS.indexOf(v.toUpperCase());
      if (month >= 0) return { kind: 1, value: month + 1 };
      if (!/^\d+$/.test(v)) return null;
      v = parseInt(v, 10);
    }
    if (typeof v !== 'number' || v !== Math.floor(v) || v < 1) return null;
    return v <= 31 ? { kind: 0, value: v } : { kind: 2, value: v };
  }
  // A date as one number of the fields present (kinds: 0 day, 1 month, 2 year).
  function dateKey(fields) {
    var key = [0, 0, 0];
    for (var i = 0; i < fields.length; i++) key[fields[i].kind] = fields[i].value;
    return key[2] * 10000 + key[1] * 100 + key[0];
  }
  global.dateRange = function () {
    var a = splitGmt(arguments);
    var n = a.list.length;
    if (n !== 1 && n !== 2 && n !== 4 && n !== 6) return false;
    var fields = [];
    for (var i = 0; i < n; i++) {
      var f = dateField(a.list[i]);
      if (!f) return false;
      fields.push(f);
    }
    var half = n === 1 ? 1 : n / 2;
    var start = fields.slice(0, half), end = n === 1 ? start : fields.slice(half);
    for (var k = 0; k < half; k++) {
      if (start[k].kind !== end[k].kind || (k > 0 && start[k].kind <= start[k - 1].kind)) return false;
    }
    var d = now();
    var today = [{ kind: 0, value: a.gmt ? d.getUTCDate() : d.getDate() },
                 { kind: 1, value: (a.gmt ? d.getUTCMonth() : d.getMonth()) + 1 },
                 { kind: 2, value: a.gmt ? d.getUTCFullYear() : d.getFullYear() }];
    var current = [];
    for (var j = 0; j < half; j++) current.push(today[start[j].kind]);
    var from = dateKey(start), to = dateKey(end), value = dateKey(current);
    // Years do not repeat: a range with a year never runs past its end into a new cycle.
    if (start[half - 1].kind === 2 && from > to) return false;
    return inCycle(value, from, to);
  };

  global.timeRange = function () {
    var a = splitGmt(arguments);
    var n = a.list.length;
    if (n !== 1 && n !== 2 && n !== 4 && n !== 6) return false;
    var v = [];
    for (var i = 0; i < n; i++) {
      var x = Number(a.list[i]);
      if (x !== Math.floor(x) || x < 0) return false;
      v.push(x);
    }
    var d = now();
    var hour = a.gmt ? d.getUTCHours() : d.getHours();
    var seconds = hour * 3600 + (a.gmt ? d.getUTCMinutes() : d.getMinutes()) * 60 +
                  (a.gmt ? d.getUTCSeconds() : d.getSeconds());
    if (n === 1) return hour === v[0];
    // Hours and minutes name the start of the last unit that is left out (9, 17 is 9:00 to
    // 16:59:59); seconds name the last second that is in.
    var unit = n === 2 ? 3600 : n === 4 ? 60 : 1;
    var start, stop;
    if (n === 2) { start = v[0] * 3600; stop = v[1] * 3600; }
    else if (n === 4) { start = v[0] * 3600 + v[1] * 60; stop = v[2] * 3600 + v[3] * 60; }
    else { start = v[0] * 3600 + v[1] * 60 + v[2]; stop = v[3] * 3600 + v[4] * 60 + v[5] + 1; }
    if (stop === start) stop = start + unit;
    return inCycle(seconds, start, (stop - 1 + 86400) % 86400);
  };
}))JS";

// Backs the script's dnsResolve. The returned 1 tells the engine that the value on top of the
// stack is the result.
duk_ret_t js_resolve(duk_context* ctx) {
  std::string address = resolve_ipv4(duk_safe_to_string(ctx, 0));
  // An empty string is the native sign of failure, but the script side tests for null:
  // isResolvable compares with !== null, so an empty text would count as resolved.
  if (address.empty()) duk_push_null(ctx);
  else duk_push_string(ctx, address.c_str());
  return 1;
}

// Backs myIpAddress. The result is always a text, because local_ipv4_address falls back to the
// loopback address. The temporary string lives until the push has copied it.
duk_ret_t js_local_address(duk_context* ctx) {
  duk_push_string(ctx, local_ipv4_address().c_str());
  return 1;
}

// Gives an empty string if the conversion fails, which callers treat as no address.
std::string address_text(const in_addr& a) {
  char buffer[INET_ADDRSTRLEN] = {0};
  return inet_ntop(AF_INET, &a, buffer, sizeof buffer) ? buffer : "";
}

// The address a UDP socket would send from towards a public address; connecting such a socket
// sends nothing.
std::string routed_source_address() {
  // A datagram socket is used because its connect only records the peer and picks a route, with no
  // handshake to wait for. SOCK_CLOEXEC keeps the descriptor from leaking into a program started
  // meanwhile.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(53);
  inet_pton(AF_INET, "192.0.2.1", &target.sin_addr);
  std::string result;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // The order matters: the kernel chooses the source address during connect, and getsockname then
  // reads it. Without a route connect fails, and an address of 0 means none was chosen; both leave
  // result empty, so the caller tries the host name.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_addr.s_addr != 0)
    result = address_text(local.sin_addr);
  ::close(fd);
  return result;
}

}  // namespace

// Returns one dotted IPv4 address, or an empty string on failure. It blocks for as long as the
// system resolver takes, so a script that calls dnsResolve waits here too.
std::string resolve_ipv4(const std::string& host) {
  // Empty and overlong names are turned away before the resolver is asked.
  if (host.empty() || host.size() > 253) return {};
  in_addr literal{};
  if (inet_pton(AF_INET, host.c_str(), &literal) == 1) return address_text(literal);
  addrinfo hints{};
  // Restricting the family to IPv4 is what makes the cast to sockaddr_in below valid; a host with
  // only IPv6 addresses therefore counts as unresolvable.
  hints.ai_family = AF_INET;
  // Naming one socket type avoids getting the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
  // Takes the first address in the resolver's order and ignores the rest. The text must be made
  // before freeaddrinfo, which releases the memory that ai_addr points to.
  std::string result = address_text(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
  freeaddrinfo(found);
  return result;
}

// Tries three sources in turn: the source address of the outgoing route, the address that the
// machine's own name resolves to, and finally 127.0.0.1. The route comes first because it names
// the interface that traffic really leaves by, whereas a host name may map to a loopback address.
std::string local_ipv4_address() {
  std::string address = routed_source_address();
  if (!address.empty()) return address;
  char name[256] = {0};
  // The buffer is zeroed and one byte is held back, so the name is terminated even if gethostname
  // cuts it short.
  if (gethostname(name, sizeof name - 1) == 0) address = resolve_ipv4(name);
  return address.empty() ? "127.0.0.1" : address;
}

// Must run before the proxy script is loaded, because the script's top level may already call the
// helpers. Both outcomes leave the engine's stack as it was found.
bool install_pac_helper_functions(duk_context* ctx, std::optional<int64_t> now_ms, std::string& error) {
  // Evaluating the source defines nothing yet: it leaves a function on the stack, which the call
  // below runs with its arguments. A failure leaves the error value there instead, and it is
  // copied before the pop.
  if (duk_peval_string(ctx, kHelperSource) != 0) {
    error = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    return false;
  }
  // The pushes must follow the parameter order of that function: global, resolve, localAddress,
  // fixedNow.
  duk_push_global_object(ctx);
  // The fixed count of 1 makes the engine pad or cut the arguments, so index 0 is present in
  // js_resolve.
  duk_push_c_function(ctx, js_resolve, 1);
  duk_push_c_function(ctx, js_local_address, 0);
  // With a number, each date and time helper sees that same instant, which makes answers
  // repeatable; with null, each call reads the current clock. A double holds whole milliseconds
  // exactly up to 2^53.
  if (now_ms) duk_push_number(ctx, static_cast<double>(*now_ms));
  else duk_push_null(ctx);
  bool ok = duk_pcall(ctx, 4) == 0;
  if (!ok) error = duk_safe_to_string(ctx, -1);
  // The protected call leaves exactly one value, the unused result or the error, so a single pop
  // serves both cases.
  duk_pop(ctx);
  return ok;
}

}  // namespace tabrix::net
