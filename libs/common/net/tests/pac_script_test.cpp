#include <gtest/gtest.h>

#include <string>

#include "libs/common/net/pac_sandbox.h"

namespace tabrix::net {
namespace {

// 2024-03-15 13:45:30 UTC, a Friday.
constexpr int64_t kFridayAfternoonUtc = 1710510330000;

struct ScriptRun {
  bool ok = false;
  std::string answer, error;
};

ScriptRun run(const std::string& script, const std::string& url = "http://www.example.com/a/b.csv",
        const std::string& host = "www.example.com", PacLimits limits = {}) {
  ScriptRun r;
  r.ok = run_pac_script(script, url, host, limits, kFridayAfternoonUtc, r.answer, r.error);
  return r;
}

// The text of one expression over url and host, as FindProxyForURL gives it back.
std::string value_of(const std::string& expression, const std::string& url, const std::string& host) {
  ScriptRun r = run("function FindProxyForURL(url, host) { return String(" + expression + "); }", url, host);
  EXPECT_TRUE(r.ok) << expression << ": " << r.error;
  return r.answer;
}

TEST(PacScript, AnswersAsTheScriptSays) {
  EXPECT_EQ(run("function FindProxyForURL(url, host) { return 'PROXY p.lan:3128; DIRECT'; }").answer,
            "PROXY p.lan:3128; DIRECT");
  ScriptRun r = run(
      "function FindProxyForURL(url, host) {\n"
      "  if (isPlainHostName(host) || dnsDomainIs(host, '.intranet.lan')) return 'DIRECT';\n"
      "  if (shExpMatch(url, 'ftp:*')) return 'SOCKS s.lan:1080';\n"
      "  return 'PROXY p.lan:3128';\n"
      "}",
      "ftp://files.example.com/x", "files.example.com");
  EXPECT_EQ(r.answer, "SOCKS s.lan:1080");
}

TEST(PacScript, HelperFunctions) {
  struct Case {
    const char* expression;
    const char* url;
    const char* host;
    const char* value;
  } cases[] = {
      {"isPlainHostName(host)", "http://intranet/", "intranet", "true"},
      {"isPlainHostName(host)", "http://www.example.com/", "www.example.com", "false"},
      {"dnsDomainIs(host, '.example.com')", "", "www.Example.COM", "true"},
      {"dnsDomainIs(host, '.example.com')", "", "www.example.org", "false"},
      {"dnsDomainIs(host, 'example.com.au')", "", "com.au", "false"},
      {"localHostOrDomainIs(host, 'www.example.com')", "", "www.example.com", "true"},
      {"localHostOrDomainIs(host, 'www.example.com')", "", "www", "true"},
      {"localHostOrDomainIs(host, 'www.example.com')", "", "www.example.org", "false"},
      {"localHostOrDomainIs(host, 'www.example.com')", "", "home", "false"},
      {"dnsDomainLevels(host)", "", "www.example.com", "2"},
      {"dnsDomainLevels(host)", "", "intranet", "0"},
      {"shExpMatch(url, '*/a/*')", "http://h/a/b.csv", "h", "true"},
      {"shExpMatch(host, '*.example.?\?\?')", "", "www.example.com", "true"},
      {"shExpMatch(host, '*.example.?\?\?')", "", "www.example.co", "false"},
      {"shExpMatch(host, 'www.example.com')", "", "wwwXexampleXcom", "false"},
      {"shExpMatch(url, 'http://h/(x)+[y]?')", "http://h/(x)+[y]z", "h", "true"},
      {"isInNet(host, '127.0.0.0', '255.0.0.0')", "", "127.0.0.1", "true"},
      {"isInNet(host, '10.0.0.0', '255.0.0.0')", "", "127.0.0.1", "false"},
      {"isInNet(host, '127.0.0.1', '255.255.255.255')", "", "localhost", "true"},
      {"isInNet(host, '192.168.1.0', '255.255.255.0')", "", "192.168.1.77", "true"},
      {"isInNet(host, '192.168.1.0', '255.255.255.0')", "", "192.168.2.77", "false"},
      {"isInNet(host, '127.0.0.0', 'x')", "", "127.0.0.1", "false"},
      {"isInNet(host, '0.0.0.0', '0.0.0.0')", "", "no-such-host.invalid", "false"},
      {"convert_addr('192.168.1.2')", "", "", "3232235778"},
      {"dnsResolve('127.0.0.1')", "", "", "127.0.0.1"},
      {"dnsResolve('localhost')", "", "", "127.0.0.1"},
      {"dnsResolve('no-such-host.invalid')", "", "", "null"},
      {"isResolvable('localhost')", "", "", "true"},
      {"isResolvable('no-such-host.invalid')", "", "", "false"},
      {"/^\\d+\\.\\d+\\.\\d+\\.\\d+$/.test(myIpAddress())", "", "", "true"},
      // The clock stands at Friday 2024-03-15 13:45:30 UTC.
      {"weekdayRange('FRI', 'GMT')", "", "", "true"},
      {"weekdayRange('MON', 'FRI', 'GMT')", "", "", "true"},
      {"weekdayRange('SAT', 'THU', 'GMT')", "", "", "false"},
      {"weekdayRange('THU', 'MON', 'GMT')", "", "", "true"},
      {"weekdayRange('XYZ', 'GMT')", "", "", "false"},
      {"dateRange(15, 'GMT')", "", "", "true"},
      {"dateRange('MAR', 'GMT')", "", "", "true"},
      {"dateRange(2024, 'GMT')", "", "", "true"},
      {"dateRange(2025, 'GMT')", "", "", "false"},
      {"dateRange(1, 14, 'GMT')", "", "", "false"},
      {"dateRange('NOV', 'MAR', 'GMT')", "", "", "true"},
      {"dateRange('APR', 'OCT', 'GMT')", "", "", "false"},
      {"dateRange(15, 'MAR', 20, 'MAR', 'GMT')", "", "", "true"},
      {"dateRange(16, 'MAR', 20, 'MAR', 'GMT')", "", "", "false"},
      {"dateRange('DEC', 2023, 'MAR', 2024, 'GMT')", "", "", "true"},
      {"dateRange(1, 'JAN', 2024, 14, 'MAR', 2024, 'GMT')", "", "", "false"},
      {"dateRange(1, 'JAN', 2024, 15, 'MAR', 2024, 'GMT')", "", "", "true"},
      {"dateRange('MAR', 2025, 'JAN', 2024, 'GMT')", "", "", "false"},
      {"timeRange(13, 'GMT')", "", "", "true"},
      {"timeRange(9, 14, 'GMT')", "", "", "true"},
      {"timeRange(9, 13, 'GMT')", "", "", "false"},
      {"timeRange(13, 13, 'GMT')", "", "", "true"},
      {"timeRange(22, 6, 'GMT')", "", "", "false"},
      {"timeRange(13, 45, 13, 46, 'GMT')", "", "", "true"},
      {"timeRange(13, 46, 14, 0, 'GMT')", "", "", "false"},
      {"timeRange(13, 45, 0, 13, 45, 30, 'GMT')", "", "", "true"},
      {"timeRange(13, 45, 0, 13, 45, 29, 'GMT')", "", "", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(c.expression, c.url, c.host), c.value) << c.expression << " / " << c.host;
}

TEST(PacScript, GivesTheScriptNoOtherHostAccess) {
  EXPECT_EQ(value_of("[typeof require, typeof print, typeof alert, typeof readFile, typeof XMLHttpRequest]", "", ""),
            "undefined,undefined,undefined,undefined,undefined");
}

TEST(PacScript, FailuresAreReported) {
  struct Case {
    const char* script;
    const char* error_part;
  } cases[] = {
      {"function FindProxyForURL(url, host) { return 'DIRECT'", "SyntaxError"},
      {"var x = 1;", "defines no function FindProxyForURL"},
      {"function FindProxyForURL(url, host) { return 42; }", "did not answer a text"},
      {"function FindProxyForURL(url, host) { throw new Error('no way'); }", "no way"},
      {"throw new TypeError('at load');", "at load"},
  };
  for (const Case& c : cases) {
    ScriptRun r = run(c.script);
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.script << ": " << r.error;
  }
}

TEST(PacScript, LimitsStopAHostileScript) {
  const std::string looping = "function FindProxyForURL(url, host) { for (;;) {} }";
  PacLimits cpu;
  cpu.cpu_seconds = 1;
  cpu.wall_ms = 20000;
  ScriptRun r = run(looping, "http://h/", "h", cpu);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("processor time"), std::string::npos) << r.error;

  PacLimits wall;
  wall.cpu_seconds = 30;
  wall.wall_ms = 300;
  r = run(looping, "http://h/", "h", wall);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("did not answer within 300 ms"), std::string::npos) << r.error;

  PacLimits heap;
  heap.heap_bytes = size_t{4} << 20;
  r = run("function FindProxyForURL(url, host) { var a = []; for (;;) a.push(new Array(1000).join('x') + a.length); }",
          "http://h/", "h", heap);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());

  // The process that ran them is still fine for the next script.
  EXPECT_EQ(run("function FindProxyForURL(url, host) { return 'DIRECT'; }").answer, "DIRECT");
}

}  // namespace
}  // namespace tabrix::net
