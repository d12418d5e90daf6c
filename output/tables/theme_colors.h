#pragma once
// The colour theme of everything the program draws itself: one record of colours (and the
// interface font choices), derived from a theme word that selects a colour scheme, a caption
// style and a background colour. Every colour comes from one or two base colours through
// hue-lightness-saturation arithmetic on the 0..240 scale. Colours are red + green*256 +
// blue*65536.
#include <cstdint>
#include <functional>
#include <string>

inline constexpr uint32_t kThemeUnset = 0xFFFFFFFFu;
inline constexpr int kDefaultThemeWord = 2;  // "Teal", default captions, theme background
inline constexpr int kThemeSchemeCount = 10;
inline constexpr int kThemeBackgroundCount = 11;
inline constexpr int kLookFull = 5226;
inline constexpr int kLookMinimal = 5221;

enum ThemeScheme : int {
  kSchemeLightBlue = 0,
  kSchemeMediumBlue = 1,
  kSchemeTeal = 2,
  kSchemeSilver = 3,
  kSchemeBlack = 4,
  kSchemeBrown = 5,
  kSchemeViolet = 6,
  kSchemeSystemDerived = 7,
  kSchemeClassic = 8,
  kSchemeCustom = 9,
};
// The recipes of the custom scheme ("User Theme").
inline constexpr int kUserRecipeMedium = 11;
inline constexpr int kUserRecipeBold = 12;
inline constexpr int kUserRecipeWashed = 13;

uint32_t ThemeRgb(int r, int g, int b);
// The lightness times x, truncated.
uint32_t darken_color(uint32_t colour, double x);
// The lightness L becomes (240 - L)(1 - x) + L, truncated: smaller x moves towards white.
uint32_t lighten_color(uint32_t colour, double x);

// The names the options dialog lists, in order.
const char* ThemeSchemeName(int scheme);
const char* ThemeBackgroundName(int background);
const char* ThemeCaptionStyleName(int style);

// What the theme takes from the system it runs on.
struct ThemeSystem {
  uint32_t buttonFace = 0xF0F0F0, buttonText = 0, windowText = 0, greyText = 0x6D6D6D;
  uint32_t highlight = 0xD77800, highlightText = 0xFFFFFF;
  uint32_t activeCaption = 0xD1B499, inactiveCaption = 0xDBCDBF;
  uint32_t captionText = 0, inactiveCaptionText = 0x544E43;
  uint32_t appWorkspace = 0xABABAB, menuText = 0;
  bool fullColour = true;     // gradients available, more than 8 bits a pixel, no high contrast
  bool systemVersion6 = false;
  bool workstation = false;
  int pixelsPerInch = 96;
  // Whether a font face is installed (the interface face is the first installed of a list).
  std::function<bool(const std::string&)> fontInstalled;
};

struct ThemeFont {
  std::string face;
  int points = 8;
  int weight = 400;
};

struct ThemeColors {
  // Button faces and edges.
  uint32_t buttonFace = 0, buttonFaceBottom = 0, buttonFaceTop = 0, buttonText = 0, headerText = 0;
  uint32_t pressedFace = 0, pressedFaceBottom = 0, pressedFaceTop = 0, darkFace = 0, lightFace = 0;
  uint32_t borderLine = 0, lightLine = 0;
  // The workspace behind document windows.
  uint32_t workspaceTop = 0, workspaceBottom = 0;
  // Button bars.
  uint32_t barFace = 0, barFaceLight = 0, barFaceLighter = 0, barShade = 0, barLightShade = 0, barLighterShade = 0;
  uint32_t barLine = 0, barFill = 0, hotFace = 0, hotFaceLight = 0, hotBorder = 0, barText = 0, barGreyText = 0;
  // The status bar.
  uint32_t statusFace = 0, statusFaceLight = 0, statusBorder = 0, statusText = 0;
  // Selections and list windows.
  uint32_t selectionFace = 0, selectionLight = 0, selectionBorder = 0, selectionText = 0;
  uint32_t listHeaderFace = 0, listHeaderLight = 0, listText = 0, listSeparator = 0;
  // Dialogs and windows.
  uint32_t dialogFace = 0, dialogTint = 0, tabFace = 0, pageFace = 0, linkText = 0, dialogAccent = 0;
  uint32_t lightGreyLine = 0, windowFace = 0;
  // Captions and frames (document windows and dialogs, then the main frame).
  uint32_t activeDeep = 0, inactiveDeep = 0, activePale = 0, inactivePale = 0;
  uint32_t captionFirstActive = 0, captionFirstInactive = 0, captionSecondActive = 0, captionSecondInactive = 0;
  uint32_t mainActiveDeep = 0, mainInactiveDeep = 0, mainActivePale = 0, mainInactivePale = 0;
  uint32_t frameOutlineActive = 0, frameOutlineInactive = 0, frameInnerLine = 0, frameHighlightLine = 0;
  uint32_t frameFaceActive = 0, frameFaceInactive = 0;
  // Menus.
  uint32_t menuFace = 0, menuFaceEdge = 0, menuBarText = 0, menuBarHotText = 0, menuBarDisabledText = 0;
  uint32_t menuText = 0, menuHighlightText = 0, menuDisabledText = 0, popupFace = 0;
  uint32_t menuHighlightBottom = 0, menuHighlightTop = 0, menuHighlightBorder = 0;
  // Caption-button glyphs.
  uint32_t captionGlyphNormal = 0, captionGlyphHot = 0, menuBarGlyphNormal = 0, menuBarGlyphHot = 0;
  uint32_t captionButtonFrame = 0, menuBarButtonFrame = 0;
  // Flags.
  bool systemCaptions = false, vistaCaptions = false, darkCaptionText = false;
  bool fullColour = false, workstation = false;
  int scheme = 0;  // the scheme in force (a word's scheme 10 or more is mapped)
  int look = 0;    // kLookFull or kLookMinimal
  // Fonts.
  ThemeFont dialogFont, interfaceFont, statusFont, captionFont, captionFontNormal, captionFontBold, shellFont;
  int buttonBarHeight = 0, menuBarRowHeight = 0;
};

// The user's custom colour and recipe (the options dialog sets them before a build).
struct ThemeUserChoice {
  uint32_t colour = 0;
  int recipe = 0;
};

// Builds the record for a theme word (bits 0-7 scheme, 8-11 caption style, 12-19 background).
ThemeColors BuildThemeColors(int themeWord, const ThemeUserChoice& user, const ThemeSystem& system);

// The settings: "Tabrix 14 Theme" (default 2), "User Theme" and "User Color" (default 0) of
// section "Options". Build with a negative word reads them; with another word writes them back.
ThemeColors BuildThemeFromSettings(int themeWord, ThemeUserChoice& user, const ThemeSystem& system,
                                   const std::string& settingsPath);

// The process-wide record: zero before the first build (CTHEME and the options dialog rebuild it).
const ThemeColors& theme_colors();
void set_theme_colors(const ThemeColors& colours);
// The process-wide user colour and recipe, which the options dialog sets before a rebuild.
ThemeUserChoice& theme_user_choice();
// Rebuilds the process-wide record from the settings file (a negative word reads the word and
// the user choice from it; another word is written back with the user choice).
void rebuild_theme_colors(int themeWord, const std::string& settingsPath);
