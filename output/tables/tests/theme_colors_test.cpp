// The colour theme: the colour arithmetic (checked against Python's colorsys on the 0..240
// scale), the theme word's scheme, caption style and background, and the settings round trip.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "output/graph/render/hls_colour.h"
#include "output/tables/theme_colors.h"

namespace {

// Channels may differ by one from a floating-point conversion.
void ExpectNear(uint32_t actual, uint32_t expected, int tolerance = 1) {
  for (int shift : {0, 8, 16})
    EXPECT_LE(std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)), tolerance)
        << std::hex << actual << " vs " << expected;
}

TEST(ThemeArithmetic, DarkenAndLightenMoveTheLightness) {
  // colorsys: RGB(200, 100, 50) has lightness 118; half of it is 59 -> (100, 50, 25).
  ExpectNear(darken_color(ThemeRgb(200, 100, 50), 0.5), ThemeRgb(100, 50, 25));
  // Navy has lightness 60; halfway to white is 150 -> (64, 64, 255).
  ExpectNear(lighten_color(ThemeRgb(0, 0, 128), 0.5), ThemeRgb(64, 64, 255));
  // (30, 144, 255) has lightness 134; (240 - 134) * 0.6 + 134 = 197 -> (164, 210, 255).
  ExpectNear(lighten_color(ThemeRgb(30, 144, 255), 0.4), ThemeRgb(164, 210, 255));
  for (uint32_t c : {ThemeRgb(200, 100, 50), ThemeRgb(0, 0, 128), ThemeRgb(240, 240, 240), ThemeRgb(12, 200, 90)}) {
    ExpectNear(darken_color(c, 1.0), c, 3);  // up to the rounding of the conversions
    ExpectNear(lighten_color(c, 1.0), c, 3);
  }
}

class Theme : public ::testing::Test {
protected:
  ThemeColors Build(int word) { return BuildThemeColors(word, user, system); }
  // A settings file in a fresh folder of its own, removed after the test.
  std::string FreshSettingsFile(const char* folder) {
    // The process id keeps runs in other build trees out of this folder.
    settingsDir = std::filesystem::temp_directory_path() / (std::string(folder) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(settingsDir);
    std::filesystem::create_directories(settingsDir);
    return (settingsDir / "settings.ini").string();
  }
  void TearDown() override {
    if (!settingsDir.empty()) std::filesystem::remove_all(settingsDir);
  }
  ThemeUserChoice user;
  ThemeSystem system;
  std::filesystem::path settingsDir;
};

TEST_F(Theme, SchemeCaptionStyleAndLook) {
  const ThemeColors teal = Build(kDefaultThemeWord);
  EXPECT_EQ(teal.scheme, kSchemeTeal);
  EXPECT_EQ(teal.look, kLookFull);
  EXPECT_FALSE(teal.vistaCaptions);
  EXPECT_FALSE(teal.systemCaptions);
  EXPECT_FALSE(teal.darkCaptionText);
  EXPECT_TRUE(Build(kSchemeLightBlue).darkCaptionText);
  EXPECT_TRUE(Build(0x202).vistaCaptions);
  EXPECT_TRUE(Build(0x302).systemCaptions);
  EXPECT_EQ(Build(12).scheme, kSchemeLightBlue);  // no such scheme, full colour
  const ThemeColors classic = Build(kSchemeClassic);
  EXPECT_TRUE(classic.systemCaptions);
  EXPECT_EQ(classic.look, kLookMinimal);
  EXPECT_EQ(classic.buttonFace, system.buttonFace);
  system.fullColour = false;
  EXPECT_EQ(Build(12).scheme, kSchemeClassic);
  EXPECT_EQ(Build(kDefaultThemeWord).look, kLookMinimal);
  EXPECT_STREQ(ThemeSchemeName(kSchemeSystemDerived), "XP Theme Derived");
  EXPECT_STREQ(ThemeBackgroundName(9), "Purple");
  EXPECT_STREQ(ThemeCaptionStyleName(3), "Operating system drawn");
}

TEST_F(Theme, BackgroundsReplaceWorkspaceAndStatusColours) {
  // Light Gray: the status face 200 grey (lightness 188) darkened by 0.85 is lightness 159,
  // grey (159 * 136) >> 7 = 168; its border is lightness 158 * 0.9 = 142, grey 150.
  const ThemeColors grey = Build(kSchemeTeal | 1 << 12);
  EXPECT_EQ(grey.workspaceTop, ThemeRgb(235, 235, 235));
  EXPECT_EQ(grey.workspaceBottom, ThemeRgb(210, 210, 210));
  EXPECT_EQ(grey.statusFaceLight, ThemeRgb(255, 255, 255));
  EXPECT_EQ(grey.statusFace, ThemeRgb(168, 168, 168));
  EXPECT_EQ(grey.statusBorder, ThemeRgb(150, 150, 150));
  const ThemeColors purple = Build(kSchemeSilver | 9 << 12), tealBack = Build(kSchemeSilver | 8 << 12);
  EXPECT_EQ(purple.workspaceTop, tealBack.workspaceTop);
  EXPECT_EQ(purple.workspaceBottom, tealBack.workspaceBottom);
  EXPECT_EQ(purple.statusFace, tealBack.statusFace);
  EXPECT_EQ(purple.statusFaceLight, tealBack.statusFaceLight);
  // A derived status light comes from the face before it is darkened.
  const ThemeColors lightBlue = Build(kSchemeTeal | 5 << 12);
  EXPECT_EQ(lightBlue.statusFaceLight, lighten_color(HLSToRGB(143, 198, 160), 0.65));
  EXPECT_EQ(lightBlue.statusFace, darken_color(HLSToRGB(143, 198, 160), 0.85));
}

TEST_F(Theme, DerivedEntriesFollowTheirPartners) {
  const ThemeColors t = Build(kDefaultThemeWord);
  EXPECT_EQ(t.buttonFaceBottom, darken_color(t.buttonFace, 0.93));
  EXPECT_EQ(t.buttonFaceTop, lighten_color(t.buttonFace, 0.68));
  EXPECT_EQ(t.selectionLight, lighten_color(t.selectionFace, 0.45));
  EXPECT_EQ(t.menuFaceEdge, t.menuFace);  // no Vista captions
  EXPECT_EQ(t.mainActiveDeep, t.activeDeep);
  EXPECT_EQ(t.barShade, darken_color(t.barFace, 0.9));
  EXPECT_EQ(t.buttonBarHeight, 18);  // 8 points at 96 pixels per inch
  EXPECT_EQ(t.menuBarRowHeight, 19);
  system.fullColour = false;
  const ThemeColors flat = Build(kDefaultThemeWord);
  EXPECT_EQ(flat.workspaceTop, flat.workspaceBottom);
  EXPECT_EQ(flat.buttonFaceTop, flat.buttonFace);
  EXPECT_EQ(flat.statusFace, flat.menuFace);
  // Every entry is filled in.
  for (int word : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x202, 0x204, 0x205, 0x206, 0x2A01}) {
    const ThemeColors c = Build(word);
    for (uint32_t e : {c.activePale, c.inactivePale, c.frameOutlineActive, c.frameFaceInactive, c.captionFirstActive,
                       c.captionGlyphHot, c.menuBarGlyphNormal, c.menuHighlightTop, c.barFaceLighter,
                       c.mainInactivePale, c.captionButtonFrame, c.menuFaceEdge, c.statusBorder})
      EXPECT_NE(e, kThemeUnset) << std::hex << word;
  }
}

TEST_F(Theme, CustomColourTakesTheUsersHue) {
  user.recipe = kUserRecipeBold;
  user.colour = HLSToRGB(144, 200, 150);
  const ThemeColors custom = Build(kSchemeCustom);
  EXPECT_TRUE(custom.darkCaptionText);
  EXPECT_EQ(custom.buttonFace, HLSToRGB(143, 214, 110));  // the default recipe, hue 144 taken as 143
  user.recipe = kUserRecipeMedium;
  EXPECT_EQ(Build(kSchemeCustom).dialogAccent, HLSToRGB(143, 170, 60));
}

TEST_F(Theme, SettingsRoundTrip) {
  const std::string ini = FreshSettingsFile("tabrix_theme_test");
  ThemeUserChoice choice;
  EXPECT_EQ(BuildThemeFromSettings(-1, choice, system, ini).scheme, kSchemeTeal);  // no file yet
  choice.colour = ThemeRgb(10, 20, 30);
  choice.recipe = kUserRecipeWashed;
  BuildThemeFromSettings(kSchemeBrown | 3 << 12, choice, system, ini);
  ThemeUserChoice read;
  const ThemeColors again = BuildThemeFromSettings(-1, read, system, ini);
  EXPECT_EQ(again.scheme, kSchemeBrown);
  EXPECT_EQ(again.workspaceTop, ThemeRgb(105, 105, 105));
  EXPECT_EQ(read.colour, ThemeRgb(10, 20, 30));
  EXPECT_EQ(read.recipe, kUserRecipeWashed);
}

// The process-wide record and user choice: a rebuild from the settings keeps what it read, so a
// later rebuild with a new word writes the same user choice back.
TEST_F(Theme, ProcessWideRebuildKeepsTheUsersChoice) {
  const std::string ini = FreshSettingsFile("tabrix_theme_rebuild_test");
  ThemeUserChoice stored;
  stored.colour = ThemeRgb(200, 10, 10);
  stored.recipe = kUserRecipeWashed;
  BuildThemeFromSettings(kSchemeBrown, stored, system, ini);

  rebuild_theme_colors(-1, ini);
  EXPECT_EQ(theme_colors().scheme, kSchemeBrown);
  EXPECT_EQ(theme_user_choice().colour, ThemeRgb(200, 10, 10));
  EXPECT_EQ(theme_user_choice().recipe, kUserRecipeWashed);

  rebuild_theme_colors(kSchemeTeal, ini);
  EXPECT_EQ(theme_colors().scheme, kSchemeTeal);
  ThemeUserChoice read;
  EXPECT_EQ(BuildThemeFromSettings(-1, read, system, ini).scheme, kSchemeTeal);
  EXPECT_EQ(read.colour, ThemeRgb(200, 10, 10));
  EXPECT_EQ(read.recipe, kUserRecipeWashed);
  theme_user_choice() = ThemeUserChoice{};
  set_theme_colors(ThemeColors{});
}

}  // namespace
