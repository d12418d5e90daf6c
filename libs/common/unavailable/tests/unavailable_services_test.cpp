#include <gtest/gtest.h>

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
  WinHttpHelper::Initialize();
  WinHttpHelper helper;
  EXPECT_FALSE(helper.Get("https://example.org/", &recorder));
  EXPECT_EQ(helper.GetErrorKind(), WinHttpHelper::kOtherError);
  EXPECT_TRUE(helper.HasError());
  EXPECT_EQ(recorder.error, helper.GetLastMessage());
  EXPECT_EQ(WinHttpHelper::GetProxyFromPac("http://pac", "http://x"), nullptr);
}

TEST(UnavailableServices, ComScopeAndDde) {
  try {
    com_scope_enter();
    FAIL() << "no COM here";
  } catch (const com_error& e) {
    EXPECT_EQ(e.result(), kComNotImplemented);
  }
  DdeError err;
  EXPECT_FALSE(dde_execute("excel|sheet1", "[x]", err));
  EXPECT_EQ(err.message(), "DDE server 'excel' not found");
  EXPECT_FALSE(dde_execute("no bar", "[x]", err));
  EXPECT_EQ(err.message(), "syntax error in DDE command");
}

}  // namespace
}  // namespace tabrix::sys
