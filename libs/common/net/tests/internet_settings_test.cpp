#include "libs/common/net/internet_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace tabrix::net {
namespace {

class SettingsFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& text) {
    char name[] = "/tmp/tabrix-ini-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    std::ofstream(name) << text;
    files_.push_back(name);
    return name;
  }
  void TearDown() override {
    for (auto& f : files_) std::remove(f.c_str());
  }
  std::vector<std::string> files_;
};

// The scrambled form of a text, built the way the settings writer stores it.
std::string scramble(const std::string& plain, const std::string& key = kDefaultScrambleKey) {
  std::string out;
  char hex[3];
  for (size_t i = 0; i < plain.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(plain[i] ^ key[i % 8]));
    out += hex;
  }
  return out;
}

TEST_F(SettingsFiles, MainFileWithProxy) {
  std::string main = write("[Options]\nProxy Server = proxy.local:3128\nproxy user=ann\nProxy Pwd=" + scramble("pw!") +
                           "\n");
  InternetSettings s = read_internet_settings(main, write("[Network]\nProxy Server=other:1\n"));
  EXPECT_EQ(s.proxy_server, "proxy.local:3128");
  EXPECT_EQ(s.proxy_user, "ann");
  EXPECT_EQ(s.proxy_password, "pw!");
  EXPECT_EQ(s.ssl_proxy_server, "proxy.local:3128");  // "Proxy Use Same" missing means the same
}

TEST_F(SettingsFiles, NoneFallsBackAndPlainPassword) {
  std::string main = write("[Options]\nProxy Server=NONE\nProxy PAC=none\n");
  std::string fallback =
      write("[network]\nProxy PAC=http://pac/x.pac\nProxy User=bob\nProxy Pwd=\nProxy Pwd Clear=plain\n"
            "Proxy Use Same=0\nProxy SSL Server=ssl:443\n");
  InternetSettings s = read_internet_settings(main, fallback);
  EXPECT_EQ(s.pac_url, "http://pac/x.pac");
  EXPECT_EQ(s.proxy_server, "");
  EXPECT_EQ(s.proxy_user, "bob");
  EXPECT_EQ(s.proxy_password, "plain");
  EXPECT_EQ(s.ssl_proxy_server, "ssl:443");
}

TEST_F(SettingsFiles, MissingFilesGiveEmptyValues) {
  InternetSettings s = read_internet_settings("/nonexistent/a.ini", "/nonexistent/b.ini");
  EXPECT_EQ(s.proxy_server, "");
  EXPECT_EQ(s.proxy_password, "");
}

TEST(SettingsUnscramble, PairsOfHexDigits) {
  EXPECT_EQ(settings_unscramble(scramble("abcdefghij")), "abcdefghij");
  EXPECT_EQ(settings_unscramble(""), "");
  EXPECT_EQ(settings_unscramble(scramble("ab") + "4"), "ab");  // an odd last digit is ignored
  EXPECT_EQ(settings_unscramble(scramble("ab") + "32" /* key character '2': a zero byte */ + scramble("zz")), "ab");
}

}  // namespace
}  // namespace tabrix::net
