/*
 * Checks the settings store from its name tables up to whole option groups: typed and scrambled
 * values, clamping and defaults on load, proxy fallback, frame placement, recent files, current
 * path and cloud location lines. The fixture points the configuration variable at a scratch
 * folder. Tests either write raw text to the settings file and then call Load, or change one
 * TTabrixIni, save, and read through a second object, so that the values must have passed through
 * the file. Load also sets process-wide date settings, which the test that changes them puts back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/base/date_settings.h"
#include "core/settings/scramble.h"
#include "core/settings/tabrix_ini.h"
#include "core/settings/tests/test_settings_folder.h"
#include "platform/settings/profile_file.h"
#include "platform/tabrixcommon/common_services.h"

namespace fs = std::filesystem;
using S = IniSection;
using K = IniKey;

namespace {

// A settings folder of its own per test: TABRIX_CONFIG_DIR points into it while the test runs.
class SettingsStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep the scratch folders of different tests apart.
    scratch_.emplace(std::string("store-") + info->test_suite_name() + "-" + info->name());
    folder_ = scratch_->path();
    fs::create_directories(folder_ / "program");
    scratch_->UseAsSettings(folder_ / "settings");
    overrides_.program = (folder_ / "program").string();
  }
  void TearDown() override { scratch_.reset(); }
  std::string SettingsFile() const { return (folder_ / "settings" / "Tabrix32.ini").string(); }
  void WriteSettings(const std::string& text) {
    // Needed because a test may write the file before any TTabrixIni has made the folder.
    fs::create_directories(folder_ / "settings");
    // Opening the stream truncates the file, so each call replaces all earlier content, including
    // keys that a previous object wrote.
    std::ofstream(SettingsFile()) << text;
  }
  std::string ReadSettings() const {
    std::ifstream in(SettingsFile());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::optional<TestSettingsFolder> scratch_;
  fs::path folder_;
  FolderOverrides overrides_;
};

TEST(SettingsTables, NamesInEnumeratorOrder) {
  // Count follows the last enumerator, so it equals the number of names; 325 below is therefore
  // the last valid key.
  EXPECT_EQ(static_cast<int>(IniKey::Count), 326);
  EXPECT_EQ(static_cast<int>(IniSection::Count), 11);
  EXPECT_STREQ(ini_key_text(K::Printer), "Printer");
  EXPECT_STREQ(ini_key_text(K::F0), "F0");
  // ini_key_at steps from the first key of a numbered run, here F0 + 9 = F9, which requires the
  // run to stay contiguous in both the enumeration and the name table.
  EXPECT_STREQ(ini_key_text(ini_key_at(K::F0, 9)), "F9");
  EXPECT_STREQ(ini_key_text(ini_key_at(K::COM0, 49)), "COM49");
  EXPECT_STREQ(ini_key_text(ini_key_at(K::CustomColor0, 15)), "Custom Color 15");
  EXPECT_STREQ(ini_key_text(K::PathV14), "Path v14");
  EXPECT_STREQ(ini_key_text(static_cast<IniKey>(325)), "Prefer Windows Font Encoding In PDF");
  EXPECT_STREQ(ini_section_text(S::Printers), "Printers");
  EXPECT_STREQ(ini_section_text(S::WatchSection), "Watch Section");
}

TEST_F(SettingsStoreTest, AccessorsReadNoneForMissingAndWriteThrough) {
  TTabrixIni ini(overrides_);
  EXPECT_EQ(ini.FilePath(), SettingsFile());
  EXPECT_EQ(ini.ReadString(S::Options, K::ProxyServer), "none");
  EXPECT_EQ(ini.ReadStringOr(S::Options, K::ProxyServer, "x"), "x");
  EXPECT_EQ(ini.ReadInt(S::Options, K::PoolThreads, 7), 7);
  ASSERT_TRUE(ini.WriteString(S::Options, K::ProxyServer, "proxy:3128"));
  ASSERT_TRUE(ini.WriteInt(S::Position, K::X_6, -20));
  ASSERT_TRUE(ini.WriteStringByName(S::Options, "Built Key 3", "v"));
  EXPECT_EQ(ini.ReadString(S::Options, K::ProxyServer), "proxy:3128");
  EXPECT_EQ(ini.ReadInt(S::Position, K::X_6, 0), -20);
  // Lookup by name ignores case: the key was written as "Built Key 3".
  EXPECT_EQ(ini.ReadStringByName(S::Options, "built key 3"), "v");
  EXPECT_EQ(ini.ReadInt(S::Options, K::X_6, 99), 99);  // a key belongs to its section
  const auto lines = ini.ReadSection(S::Options);
  // New keys go to the end of the section in the order written. The checks count from the end
  // because the constructor has already written a key of its own, and the size assertion keeps
  // size() - 2 from wrapping around.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Proxy Server=proxy:3128");
  EXPECT_EQ(lines.back(), "Built Key 3=v");
}

TEST_F(SettingsStoreTest, FirstConstructionWritesTheFirstRunKeyOnce) {
  // The temporary object is gone after this statement, so the second construction can learn of the
  // first only through the file.
  EXPECT_TRUE(TTabrixIni(overrides_).FirstRun());
  // The fallback of -1 tells a missing key from a stored 0.
  EXPECT_EQ(ProfileReadInt(SettingsFile(), "Options", "Tabrix 14 First Run", -1), 0);
  EXPECT_FALSE(TTabrixIni(overrides_).FirstRun());
}

TEST(Scrambling, RoundTripsAndWritesTwoHexDigitsPerByte) {
  EXPECT_EQ(unscramble_setting(scramble_setting("abc")), "abc");
  EXPECT_EQ(scramble_setting(""), "");
  std::string all;
  // Covers every byte value, including zero and those above 127, so the functions must go by
  // length and not stop at a zero byte.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string hex = scramble_setting(all);
  ASSERT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(unscramble_setting(hex), all);
  // Seven digits hold three whole pairs, hence three bytes, and one digit left over.
  EXPECT_EQ(unscramble_setting(hex.substr(0, 7)), all.substr(0, 3));  // odd character ignored
  // The key repeats every 8 bytes: equal bytes 8 apart scramble alike.
  const std::string nine = scramble_setting("aaaaaaaaa");
  // Byte 0 takes digits 0 and 1; byte 8 takes digits 16 and 17.
  EXPECT_EQ(nine.substr(0, 2), nine.substr(16, 2));
}

TEST_F(SettingsStoreTest, ScrambledValuesAndTheirLimit) {
  TTabrixIni ini(overrides_);
  ASSERT_TRUE(ini.WriteScrambled(S::Options, K::ProxyPwd, "s3cret"));
  EXPECT_NE(ini.ReadString(S::Options, K::ProxyPwd), "s3cret");
  EXPECT_EQ(ini.ReadScrambled(S::Options, K::ProxyPwd), "s3cret");
  // The letter a is a valid hex digit, so it is the length alone that makes this value unreadable.
  ini.WriteString(S::Options, K::ProxyPwd, std::string(100, 'a'));
  EXPECT_EQ(ini.ReadScrambled(S::Options, K::ProxyPwd), "");  // 100 characters or more
  // 49 bytes become 98 digits, the longest even length below 100.
  ini.WriteScrambled(S::Options, K::ProxyPwd, std::string(49, 'p'));  // 98 characters stored
  EXPECT_EQ(ini.ReadScrambled(S::Options, K::ProxyPwd), std::string(49, 'p'));
  // A key that was never written gives empty text here, not the "none" that ReadString returns.
  EXPECT_EQ(ini.ReadScrambled(S::Options, K::ProxyUser), "");
}

// One stored text and the number Load should make of it. The expected value is a double so that
// integer and floating-point fields share one table.
struct ClampCase {
  const char* key;
  const char* stored;
  double expected;
};

TEST_F(SettingsStoreTest, LoadClampsStoredNumbers) {
  // Numbers outside a range move to its nearer end, while text that is no number gives the
  // default, as "abc" does for Convergence. FrequencyConversion 3 comes back as 0x103, which is 3
  // + 256, whereas 514 is 0x202, already has a bit above the low byte, and is kept.
  const ClampCase cases[] = {
      {"Popup Delay", "20000", 10000},      {"Popup Delay", "-5", 0},
      {"Popup Delay", "2500", 2500},        {"Snapshot Every Count", "0", 1},
      {"Snapshot Every Count", "5000", 1000}, {"Snapshot Limit Count", "99", 50},
      {"Snapshot Limit Count", "0", 1},     {"Snapshot Auto Time Limit", "12000", 9999},
      {"Snapshot Auto Time Limit", "-1", 0}, {"Convergence", "5", 0.2},
      {"Convergence", "abc", 0.0001},       {"Convergence", "1e-30", 1e-24},
      {"Convergence", "0.001", 0.001},      {"FrequencyConversion", "3", 0x103},
      {"FrequencyConversion", "514", 514},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    // Snapshot Automatic has to be present: without it Load replaces the stored snapshot values
    // with those in memory, and the snapshot cases would test nothing.
    WriteSettings(std::string("[Options]\nSnapshot Automatic=1\n") + c.key + "=" + c.stored + "\n");
    TTabrixIni ini(overrides_);
    ini.Load();
    const std::string key = c.key;
    double got = 0;
    // The last branch takes whatever key is not named before it, so a new key in the table needs
    // its own branch here.
    if (key == "Popup Delay") got = ini.popups.popupDelayMs;
    else if (key == "Snapshot Every Count") got = ini.snapshots.everyCount;
    else if (key == "Snapshot Limit Count") got = ini.snapshots.limitCount;
    else if (key == "Snapshot Auto Time Limit") got = ini.snapshots.autoTimeLimit;
    else if (key == "Convergence") got = ini.options.convergence;
    else got = ini.options.frequencyConversion;
    EXPECT_DOUBLE_EQ(got, c.expected);
  }
}

TEST_F(SettingsStoreTest, LoadWithoutSnapshotKeySwitchesSnapshotsOnAndWritesFourKeys) {
  // The time limit is stored but Snapshot Automatic is not, and it is the absence of that one key
  // that triggers the write. The 30 is lost: 10 ends up both in the file and in the field.
  WriteSettings("[Options]\nSnapshot Auto Time Limit=30\n");
  TTabrixIni ini(overrides_);
  ini.Load();
  EXPECT_EQ(ini.snapshots.automatic, 1);
  EXPECT_EQ(ini.snapshots.lastSave, 1);
  const std::string f = SettingsFile();
  EXPECT_EQ(ProfileReadInt(f, "Options", "Snapshot Automatic", -1), 1);
  EXPECT_EQ(ProfileReadInt(f, "Options", "Snapshot Last Save", -1), 1);
  // The current in-memory values, not the stored ones, are written then.
  EXPECT_EQ(ProfileReadInt(f, "Options", "Snapshot Auto Time Limit", -1), 10);
  EXPECT_EQ(ProfileReadInt(f, "Options", "Snapshot Auto Time Limit Prompt", -1), 1);
  EXPECT_EQ(ini.snapshots.autoTimeLimit, 10);

  // The whole file is replaced, so the keys written by the first Load are gone. Automatic is now
  // present with the value 0: presence counts, not the value, and so Snapshot Last Save stays
  // absent below.
  WriteSettings("[Options]\nSnapshot Automatic=0\nSnapshot Every Type= hours \n");
  TTabrixIni second(overrides_);
  second.Load();
  EXPECT_EQ(second.snapshots.automatic, 0);
  // The stored text " hours " loses its blanks and takes the standard capital letter.
  EXPECT_EQ(second.snapshots.everyType, "Hours");
  EXPECT_EQ(ProfileReadInt(f, "Options", "Snapshot Last Save", -1), -1);
}

TEST_F(SettingsStoreTest, LoadDefaultsOnAnEmptyFile) {
  TTabrixIni ini(overrides_);
  ini.Load();
  EXPECT_EQ(ini.options.frequencyConversion, 257);
  EXPECT_EQ(ini.options.maxIterations, 500);
  EXPECT_DOUBLE_EQ(ini.options.convergence, 0.0001);
  EXPECT_EQ(ini.options.dbStorageOptions, 238);
  EXPECT_EQ(ini.windows.oneUntitled, (std::array<int, 6>{1, 0, 1, 0, 1, 1}));
  EXPECT_EQ(ini.customColors[0], 0x5A5AFF);
  EXPECT_EQ(ini.customColors[15], 0xE8E8E8);
  EXPECT_EQ(ini.seriesLiveStats, (std::array<std::string, 6>{"MEAN", "STD DEV", "SUM", "OBS", "", ""}));
  EXPECT_EQ(ini.update.lastUpdate, "1/1/2007");
  EXPECT_EQ(ini.editorFont.face, "Arial");
  EXPECT_EQ(ini.printerFont.height, 10);
  EXPECT_EQ(ini.commandCapturePlacement.left, -1);
  EXPECT_DOUBLE_EQ(ini.page.width, 8.5);
  EXPECT_EQ(ini.CurrentPath(), std::filesystem::current_path().string()) << "the folder the program started in";
}

TEST_F(SettingsStoreTest, LoadReadsDatesFontsPageAndLiveStats) {
  WriteSettings(
      "[Options]\nDateFormat=1\nDateFormat2=2\nFreq in Date Format=0\n"
      "EFH6=12\nEFW6=700\nEFI6=1\nEditor Font=Courier New\n"
      "TFH6=0\nTable Font=Ignored\n"
      "Page Width=none\nPage Height=14\nPage Margin Top=0.25\n"
      "Series Live Stat1=MEDIAN\nGroup Live Stat4=MAX\n"
      "Custom Color 3=255\n"
      "[Printers]\nPFH=11\nPFW=400\nPFI=0\nPrinter Font=Times\n");
  TTabrixIni ini(overrides_);
  ini.Load();
  EXPECT_EQ(ini.options.dateFormat, 2);  // the newer key wins
  // Load hands the date options on to the process-wide settings, not just to the fields of ini.
  EXPECT_EQ(CurrentDateSettings().dateOrder, 2);
  EXPECT_EQ(CurrentDateSettings().frequencyDelimiter, 0);
  EXPECT_EQ(CommonDateHint(), 0x4000018);
  EXPECT_EQ(ini.editorFont.height, 12);
  EXPECT_EQ(ini.editorFont.weight, 700);
  EXPECT_EQ(ini.editorFont.italic, 1);
  EXPECT_EQ(ini.editorFont.face, "Courier New");
  EXPECT_EQ(ini.tableFont.face, "Arial");  // a zero height leaves the group alone
  EXPECT_EQ(ini.printerFont.face, "Times");
  EXPECT_EQ(ini.printerFont.height, 11);
  // The word "none" counts as no value, so the default width stays.
  EXPECT_DOUBLE_EQ(ini.page.width, 8.5);
  EXPECT_DOUBLE_EQ(ini.page.height, 14);
  EXPECT_DOUBLE_EQ(ini.page.marginTop, 0.25);
  // The number in the key is the array index, counted from 0: Series Live Stat1 fills slot 1 and
  // slot 0 keeps its default.
  EXPECT_EQ(ini.seriesLiveStats[0], "MEAN");
  EXPECT_EQ(ini.seriesLiveStats[1], "MEDIAN");
  EXPECT_EQ(ini.groupLiveStats[4], "MAX");
  EXPECT_EQ(ini.customColors[3], 255);
  // Both settings belong to the process, so tests that run later would otherwise inherit the
  // values loaded here.
  CurrentDateSettings() = DateSettings{};
  SetCommonDateHint(kDateHintMonthFirst);
}

TEST_F(SettingsStoreTest, GroupSavesReadBack) {
  TTabrixIni ini(overrides_);
  ini.snapshots.everyCount = 7;
  ini.snapshots.everyType = "Hours";
  ini.snapshots.location = "/snap";
  ini.popups.popupDelayMs = 300;
  ini.windows.warnOnClose[2] = 0;
  ini.windows.oneUntitled[1] = 1;
  ini.customColors[5] = 0x123456;
  // Each call stores one group, so a changed group whose save is left out would not reach the
  // second object.
  ini.SaveSnapshotOptions();
  ini.SavePopupOptions();
  ini.SaveWindowOptions();
  ini.SaveCustomColors();
  TTabrixIni back(overrides_);
  back.Load();
  EXPECT_EQ(back.snapshots.everyCount, 7);
  EXPECT_EQ(back.snapshots.everyType, "Hours");
  EXPECT_EQ(back.snapshots.location, "/snap");
  EXPECT_EQ(back.popups.popupDelayMs, 300);
  EXPECT_EQ(back.windows.warnOnClose[2], 0);
  EXPECT_EQ(back.windows.oneUntitled[1], 1);
  EXPECT_EQ(back.customColors[5], 0x123456);
}

TEST_F(SettingsStoreTest, ProxyFromTheSettingsOrTheOlderInternetFile) {
  {
    TTabrixIni ini(overrides_);
    ini.WriteString(S::Options, K::ProxyServer, "proxy:8080");
    ini.WriteString(S::Options, K::ProxyUser, "me");
    ini.WriteScrambled(S::Options, K::ProxyPwd, "pw");
    ini.WriteInt(S::Options, K::ProxyUseSame, 0);
    // The Write calls change the file; Load is what brings the values into ini.proxy.
    ini.Load();
    EXPECT_EQ(ini.proxy.server, "proxy:8080");
    EXPECT_EQ(ini.proxy.user, "me");
    EXPECT_EQ(ini.proxy.password, "pw");
    EXPECT_EQ(ini.proxy.sameServer, 0);
    // With sameServer at 0 the SSL server is not filled in from the main one.
    EXPECT_EQ(ini.proxy.sslServer, "");
  }
  // Without this the proxy keys stored above would still be found, and the older file in the
  // program folder would not be consulted.
  fs::remove(SettingsFile());
  std::ofstream(folder_ / "program" / "internet.ini")
      << "[Network]\nProxy Server=old:80\nProxy Pwd=\nProxy Pwd Clear=plain\n";
  TTabrixIni ini(overrides_);
  ini.Load();
  EXPECT_EQ(ini.proxy.server, "old:80");
  // The scrambled password is empty, so the clear one is taken.
  EXPECT_EQ(ini.proxy.password, "plain");
  EXPECT_EQ(ini.proxy.sameServer, 1);
}

TEST_F(SettingsStoreTest, FramePlacement) {
  TTabrixIni ini(overrides_);
  const ScreenArea screen{0, 0, 1366, 728, 96};
  FramePlacement f = ini.LoadFramePlacement(screen);  // nothing stored
  EXPECT_EQ(f.x, 10);
  EXPECT_EQ(f.y, 5);
  EXPECT_EQ(f.width, 800);
  EXPECT_EQ(f.height, 640);
  // The size is cut to what is left beyond the position: 700 - 10 = 690 and 500 - 5 = 495.
  f = ini.LoadFramePlacement(ScreenArea{0, 0, 700, 500, 96});
  EXPECT_EQ(f.width, 690);
  EXPECT_EQ(f.height, 495);
  // 240 against 96 is a ratio of 2.5, but the expected size is 800 by 640 times the whole factor
  // 3.
  f = ini.LoadFramePlacement(ScreenArea{0, 0, 3840, 2160, 240});
  EXPECT_EQ(f.width, 2400);
  EXPECT_EQ(f.height, 1920);

  // 50 by 60 is raised to 120 by 90 first. Then 1300 + 120 passes the right edge at 1366, so x
  // moves to 1246, while 40 + 90 fits within 728 and y stays.
  ini.SaveFramePlacement(FramePlacement{false, 1300, 40, 50, 60}, false);
  f = ini.LoadFramePlacement(screen);
  EXPECT_EQ(f.width, 120);   // at least 120 by 90
  EXPECT_EQ(f.height, 90);
  EXPECT_EQ(f.x, 1366 - 120);  // pulled back onto the screen
  EXPECT_EQ(f.y, 40);
  ini.SaveFramePlacement(FramePlacement{true, 1, 2, 3, 4}, false);  // maximised: only "Max"
  f = ini.LoadFramePlacement(screen);
  EXPECT_TRUE(f.maximized);
  EXPECT_EQ(f.y, 40);
}

TEST_F(SettingsStoreTest, RecentFiles) {
  TTabrixIni ini(overrides_);
  // Each file goes to the front, so adding J down to A leaves the list in the order A to J, with
  // all ten places taken.
  for (char c = 'J'; c >= 'A'; --c) ini.AddRecentFile(std::string("/d/") + c + ".wf1", true);
  EXPECT_EQ(ini.RecentFiles()[2], "/d/C.wf1");
  ini.AddRecentFile("\"/d/C.wf1\"", true);  // third moves to the top, the rest keep their order
  const std::array<std::string, 10> expected{"/d/C.wf1", "/d/A.wf1", "/d/B.wf1", "/d/D.wf1",
                                             "/d/E.wf1", "/d/F.wf1", "/d/G.wf1", "/d/H.wf1",
                                             "/d/I.wf1", "/d/J.wf1"};
  EXPECT_EQ(ini.RecentFiles(), expected);
  ini.AddRecentFile("/d/data.csv", true);  // no format claims it: list unchanged
  EXPECT_EQ(ini.RecentFiles(), expected);
  ini.AddRecentFile("/d/prog.PRG", true);
  EXPECT_EQ(ini.RecentFiles()[0], "/d/prog.PRG");
  EXPECT_EQ(ini.RecentFiles()[9], "/d/I.wf1");

  TTabrixIni back(overrides_);
  back.LoadRecentFiles();
  EXPECT_EQ(back.RecentFiles(), ini.RecentFiles());
  // First and Next share a position in the list and return paths in quotes. These two calls use
  // entries 0 and 1, the loop uses 2 to 9, and the call after it finds the end.
  EXPECT_EQ(back.FirstRecentFile(), "\"/d/prog.PRG\"");
  EXPECT_EQ(back.NextRecentFile(), "\"/d/C.wf1\"");
  for (int i = 2; i < 10; ++i) back.NextRecentFile();
  EXPECT_EQ(back.NextRecentFile(), "");
}

TEST_F(SettingsStoreTest, CurrentPath) {
  TTabrixIni ini(overrides_);
  ini.SetCurrentPath("/data/work/  ", true);
  EXPECT_EQ(ini.CurrentPath(), "/data/work");
  EXPECT_EQ(ini.ReadString(S::Position, K::PathV14), "/data/work");
  // A relative path is not usable as the current path: the documents folder takes its place and
  // the stored value stays as it was.
  ini.SetCurrentPath("relative/dir", true);  // not stored
  EXPECT_EQ(ini.CurrentPath(), ini.Folders().documents);
  EXPECT_EQ(ini.ReadString(S::Position, K::PathV14), "/data/work");
  // The root must survive the removal of trailing slashes.
  ini.SetCurrentPath("/", false);
  EXPECT_EQ(ini.CurrentPath(), "/");
}

TEST(CloudLocationLines, ParsedAsTheSectionHoldsThem) {
  CloudLocation loc;
  ASSERT_TRUE(parse_cloud_location_line("My Drive  =(type=gdrive, user=me@x, uselocalcache=0)", loc));
  EXPECT_EQ(loc.name, "My Drive");
  EXPECT_EQ(loc.type, "gdrive");
  EXPECT_EQ(loc.user, "me@x");
  EXPECT_FALSE(loc.useLocalCache);
  // The same loc is used again, and its useLocalCache is false from the line before. The parser
  // must therefore reset fields the new line does not mention, or the check for true below would
  // fail.
  ASSERT_TRUE(parse_cloud_location_line("B=(type=box,rawcode=abc)", loc));
  EXPECT_EQ(loc.code, "abc");
  EXPECT_TRUE(loc.useLocalCache);
  EXPECT_FALSE(parse_cloud_location_line("C=(type=box", loc));  // no closing parenthesis
  EXPECT_FALSE(parse_cloud_location_line("D=()", loc));
}

}  // namespace
