/*
 * Pins down how these services answer on a system without their Windows counterparts: the probes
 * say no, HTTP and DDE requests fail with a set text, and entering a COM scope throws. The proxy
 * look-up differs in that it does real work, so its test writes a script to a temporary file and
 * runs it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "libs/common/unavailable/com_scope.h"
#include "libs/common/unavailable/dde_client.h"
#include "libs/common/unavailable/dotnet_probe.h"
#include "libs/common/unavailable/winhttp_helper.h"

namespace tabrix::sys {
namespace {

TEST(UnavailableServices, DotnetProbesAnswerNotPresent) {
  EXPECT_TRUE(dotnet_available(0));
  for (int code : {10, 11, 12, 20, 30, 35, 40, 45, 46}) EXPECT_FALSE(dotnet_available(code)) << code;
  EXPECT_FALSE(dotnet_runtime_available("v2.0.50727"));
  EXPECT_FALSE(registry_version_at_least("Software\\x", "Version", 3, 0, 0, 0));
#if defined(__x86_64__)
  EXPECT_EQ(native_architecture_flag(), 4);
#endif
}

TEST(UnavailableServices, WinHttpRequestsFailWithKindAndText) {
  struct Recorder : WinHttpHelperCallback {
    std::string error;
    void OnError(const char* text) override { error = text; }
  } recorder;
  // Has to come before the constructor, which throws WinHttpError while the flag is unset.
  WinHttpHelper::Initialize();
  WinHttpHelper helper;
  EXPECT_FALSE(helper.Get("https://example.org/", &recorder));
  EXPECT_EQ(helper.GetErrorKind(), WinHttpHelper::kOtherError);
  EXPECT_TRUE(helper.HasError());
  EXPECT_EQ(recorder.error, helper.GetLastMessage());
}

TEST(UnavailableServices, ProxyFromPacRunsTheScript) {
  char name[] = "/tmp/tabrix-winhttp-pac-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // A host without a dot gets DIRECT and others get two proxies, so one script covers both
  // branches.
  std::string script = "function FindProxyForURL(url, host) {\n"
                       "  return isPlainHostName(host) ? 'DIRECT' : 'PROXY p.lan:3128; SOCKS5 s.lan:1080';\n"
                       "}\n";
  ASSERT_EQ(::write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  ::close(fd);
  std::string pac = std::string("file://") + name;
  EXPECT_STREQ(WinHttpHelper::GetProxyFromPac(pac.c_str(), "https://www.example.com/x"),
               "p.lan:3128;socks5h://s.lan:1080");
  // DIRECT and an unreadable script both give an empty string, whereas a null argument gives a
  // null pointer.
  EXPECT_STREQ(WinHttpHelper::GetProxyFromPac(pac.c_str(), "http://intranet/x"), "");
  EXPECT_STREQ(WinHttpHelper::GetProxyFromPac("file:///no/such/proxy.pac", "http://www.example.com/"), "");
  EXPECT_EQ(WinHttpHelper::GetProxyFromPac(nullptr, "http://x"), nullptr);
  EXPECT_EQ(WinHttpHelper::GetProxyFromPac(pac.c_str(), nullptr), nullptr);
  std::remove(name);
}

TEST(UnavailableServices, ComScopeAndDde) {
  try {
    com_scope_enter();
    FAIL() << "no COM here";
  } catch (const com_error& e) {
    EXPECT_EQ(e.result(), kComNotImplemented);
  }
  DdeError err;
  // The same err serves both calls, as each failure replaces the code and the argument.
  EXPECT_FALSE(dde_execute("excel|sheet1", "[x]", err));
  EXPECT_EQ(err.message(), "DDE server 'excel' not found");
  EXPECT_FALSE(dde_execute("no bar", "[x]", err));
  EXPECT_EQ(err.message(), "syntax error in DDE command");
}

}  // namespace
}  // namespace tabrix::sys
