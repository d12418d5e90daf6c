/*
 * Derives a complete colour and font record from a theme word, the user's custom colour and a set
 * of system values. One builder run picks a base colour, keeps its hue and saturation, lets a
 * recipe set the main faces, overlays the chosen background and Vista caption faces, then computes
 * the remaining entries from what is already there. Entries still to be derived hold kThemeUnset,
 * so the steps depend on running in their written order. The free functions at the end wrap this
 * run with settings access and a process-wide record that callers fetch by reference.
 */
#include "output/tables/theme_colors.h"

#include <algorithm>
#include <array>

#include "output/graph/render/hls_colour.h"
#include "platform/settings/profile_file.h"

namespace {

// White has a zero top byte and so differs from kThemeUnset; a recipe can choose white without
// fill taking the entry for a missing one.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr const char* kSettingsSection = "Options";

struct Hls {
  int h = 0, l = 0, s = 0;
};

// Colours are stored as 8-bit RGB, so a lightness read back here can differ by a step from the one
// passed to hls.
Hls hls_of(uint32_t colour) {
  uint16_t h = 0, l = 0, s = 0;
  RGBToHLS(colour, &h, &l, &s);
  return {h, l, s};
}

uint32_t hls(int h, int l, int s) { return HLSToRGB(h, l, s); }

// Averages each channel on its own and truncates, so no carry runs from one channel into the next:
// 235 and 210 give 222.
uint32_t average(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return out;
}

// The first writer wins: a colour set by a recipe, a background or a Vista face survives, and the
// derived value is a fallback.
void fill(uint32_t& entry, uint32_t value) {
  if (entry == kThemeUnset) entry = value;
}

// The Vista caption faces of a recipe, in the order active deep, active pale, inactive deep,
// inactive pale, then the main frame's.
struct VistaFaces {
  // An element left at kThemeUnset means that ApplyVista keeps the colour the recipe already gave
  // that caption face.
  std::array<uint32_t, 4> window{kThemeUnset, kThemeUnset, kThemeUnset, kThemeUnset};
  std::array<uint32_t, 4> mainFrame{kThemeUnset, kThemeUnset, kThemeUnset, kThemeUnset};
  uint32_t glyph = kThemeUnset, menuEdge = kThemeUnset;
};

class ThemeBuilder {
public:
  ThemeBuilder(const ThemeUserChoice& user, const ThemeSystem& system) : user_(user), sys_(system) {}

  // Bits 0-7 of the word are the scheme, 8-11 the caption style and 12-19 the background. For
  // 0x3207 that is scheme 7, style 2 (Vista) and background 3. The record is reset first, so
  // nothing carries over from an earlier build.
  ThemeColors Build(int word) {
    c_ = ThemeColors();
    int scheme = word & 0xFF;
    // A scheme number of 10 or more has no recipe; it becomes Light Blue on a full-colour display
    // and Classic otherwise.
    if (scheme >= kThemeSchemeCount) scheme = sys_.fullColour ? kSchemeLightBlue : kSchemeClassic;
    const int caption = (word >> 8) & 0xF;
    const int background = (word >> 12) & 0xFF;
    c_.scheme = scheme;
    // Style 0 leaves the choice to the system: Vista faces on version 6, neither flag set on older
    // ones. Style 1 sets neither flag on both.
    c_.vistaCaptions = caption == 2 || (caption == 0 && sys_.systemVersion6);
    c_.systemCaptions = caption == 3;
    c_.fullColour = sys_.fullColour;
    c_.workstation = sys_.workstation;
    SystemMenuDefaults();
    // recipe_ starts equal to the scheme, but BaseColours replaces it with 11, 12 or 13 for the
    // custom scheme. Later steps that take the scheme as an argument therefore still see 9.
    recipe_ = scheme;
    uint32_t base = 0, second = kThemeUnset;
    BaseColours(scheme, base, second);
    // Must follow BaseColours, because the Classic scheme turns systemCaptions on there.
    if (sys_.systemVersion6 && c_.systemCaptions) c_.darkCaptionText = true;
    // The base colour's lightness is dropped; the recipes supply their own lightness for each face
    // and take the hue from h_.
    const Hls b = hls_of(base);
    h_ = b.h;
    s_ = b.s;
    // Applies to the custom recipes, whose numbers lie above 8: a user's hue of 142 to 146 snaps
    // to 143, the hue of the fixed blues used for hot items and links.
    if (recipe_ > 8 && h_ >= 142 && h_ <= 146) h_ = 143;
    // A missing second colour becomes a pale tone of the base hue. Its saturation is half the
    // base's, held at 80 from 160 upwards: 100 gives 50, 200 gives 80. A grey base stays grey.
    if (second == kThemeUnset) second = s_ == 0 ? hls(h_, 210, 0) : hls(h_, 215, s_ > 159 ? 80 : s_ / 2);
    second_ = second;
    // Has to run before ApplyRecipe, since it would otherwise wipe the recipe's colours, and after
    // h_ and s_ are known, since the list separator uses them.
    MarkUnset();
    ApplyRecipe();
    // Comes after the recipe, whose workspace and status colours it replaces, and before
    // FillDerived, which works out a missing light status face from the new one.
    ApplyBackground(background);
    if (c_.vistaCaptions) ApplyVista();
    FillCaptionTexts();
    FillDerived();
    MenuEdge(scheme);
    FillBarColours();
    if (!sys_.fullColour) FlattenForFewColours(scheme);
    // Runs after the flattening so that the shades and the status border match the faces finally
    // in the record.
    Shades();
    c_.dialogTint = DialogTint(c_.dialogFace);
    MakeFonts(scheme);
    return c_;
  }

private:
  // Step 3: what the menus take from the system.
  void SystemMenuDefaults() {
    c_.menuFace = sys_.buttonFace;
    c_.menuBarText = sys_.buttonText;
    c_.menuBarHotText = sys_.menuText;
    c_.menuBarDisabledText = c_.menuDisabledText = sys_.greyText;
    c_.menuText = c_.menuHighlightText = sys_.windowText;
    c_.popupFace = ThemeRgb(248, 248, 248);
    c_.darkCaptionText = false;
    c_.look = sys_.fullColour ? kLookFull : kLookMinimal;
  }

  // Leaves second untouched for Teal, Violet and the custom scheme; the caller passes it in as
  // kThemeUnset and detects that afterwards. Some schemes also decide here whether caption text is
  // dark.
  void BaseColours(int scheme, uint32_t& base, uint32_t& second) {
    switch (scheme) {
      case kSchemeLightBlue:
        base = hls(143, 220, 165), second = hls(143, 210, 130), c_.darkCaptionText = true;
        break;
      case kSchemeMediumBlue: base = hls(143, 220, 165), second = hls(143, 210, 130); break;
      case kSchemeTeal: base = hls(132, 220, 165); break;
      case kSchemeSilver:
        base = ThemeRgb(170, 174, 181), second = ThemeRgb(210, 230, 240), c_.darkCaptionText = true;
        break;
      case kSchemeBlack: base = ThemeRgb(180, 180, 180), second = ThemeRgb(230, 230, 230); break;
      case kSchemeBrown: base = hls(27, 213, 83), second = hls(27, 195, 80), c_.darkCaptionText = true; break;
      case kSchemeViolet: base = ThemeRgb(0, 0, 128), c_.darkCaptionText = true; break;
      case kSchemeSystemDerived:
        base = sys_.systemVersion6 ? ThemeRgb(0, 84, 227) : sys_.activeCaption, second = sys_.buttonFace;
        break;
      case kSchemeClassic:
        base = second = sys_.buttonFace;
        // Classic forces system captions and the minimal look whatever the word's caption style or
        // the display says.
        c_.systemCaptions = true;
        c_.look = kLookMinimal;
        break;
      default:  // custom: the user's colour through one of three recipes
        base = user_.colour;
        // A recipe number other than Medium or Washed counts as Bold, including the 0 read when
        // the settings hold no "User Theme".
        recipe_ = user_.recipe == kUserRecipeMedium || user_.recipe == kUserRecipeWashed ? user_.recipe : kUserRecipeBold;
        c_.darkCaptionText = true;
        break;
    }
  }

  // Step 6: entries that later steps derive, and the common values.
  void MarkUnset() {
    // An entry that a recipe may leave out belongs in this list if a later fill is to supply it.
    // The record starts at zero, and fill ignores zero, so an unlisted and unassigned entry would
    // stay black.
    for (uint32_t* e : {&c_.buttonFaceBottom, &c_.buttonFaceTop, &c_.pressedFaceBottom, &c_.pressedFaceTop,
                        &c_.activeDeep, &c_.inactiveDeep, &c_.activePale, &c_.inactivePale, &c_.mainActiveDeep,
                        &c_.mainInactiveDeep, &c_.mainActivePale, &c_.mainInactivePale, &c_.captionFirstActive,
                        &c_.captionFirstInactive, &c_.captionSecondActive, &c_.captionSecondInactive,
                        &c_.frameOutlineActive, &c_.frameOutlineInactive, &c_.frameFaceActive, &c_.frameFaceInactive,
                        &c_.statusFaceLight, &c_.statusBorder, &c_.selectionLight, &c_.selectionBorder,
                        &c_.listHeaderLight, &c_.menuHighlightBottom, &c_.menuHighlightTop, &c_.menuHighlightBorder,
                        &c_.menuFaceEdge, &c_.barFaceLight, &c_.barFaceLighter, &c_.captionGlyphNormal,
                        &c_.captionGlyphHot, &c_.menuBarGlyphNormal, &c_.menuBarGlyphHot, &c_.captionButtonFrame})
      *e = kThemeUnset;
    c_.headerText = c_.listText = c_.barText = c_.selectionText = kBlack;
    c_.barGreyText = ThemeRgb(128, 128, 128);
    c_.menuBarButtonFrame = kWhite;
    c_.dialogAccent = ThemeRgb(170, 170, 170);
    c_.lightGreyLine = ThemeRgb(210, 210, 210);
    // Half the base saturation, capped at 50: 80 gives 40, 165 gives 50.
    c_.listSeparator = hls(h_, 120, s_ < 100 ? s_ / 2 : 50);
    c_.linkText = hls(143, 90, 220);
    // These blues are defaults that recipes such as Teal and Silver overwrite, while the Blue
    // recipe keeps them. Classic skips them and takes the system highlight instead.
    if (c_.scheme != kSchemeClassic) {
      c_.hotFace = hls(143, 175, 170);
      c_.hotFaceLight = hls(143, 215, 170);
      c_.hotBorder = hls(143, 140, 170);
    }
    c_.frameHighlightLine = hls(120, 110, 170);
    c_.statusText = kBlack;
  }

  // Shorthand for a face in the theme's hue; both arguments are on the 0 to 240 scale.
  uint32_t L(int l, int s) const { return hls(h_, l, s); }
  // The button text and edges that most recipes share.
  void ButtonEdges() {
    // Half the base saturation with a ceiling of 100: 201 still gives 100 by division, and from
    // 202 the constant takes over.
    c_.buttonText = L(60, s_ < 202 ? s_ / 2 : 100);
    c_.borderLine = L(145, 40);
    c_.lightLine = L(185, 40);
  }

  void ApplyRecipe() {
    switch (recipe_) {
      case kSchemeLightBlue:
      case kSchemeMediumBlue:
      case kUserRecipeMedium:
      // The true flag selects the stronger variant, for Medium Blue and the custom "Washed". The
      // custom "Medium" shares the false variant with Light Blue.
      case kUserRecipeWashed: Blue(recipe_ == kSchemeMediumBlue || recipe_ == kUserRecipeWashed); break;
      case kSchemeSilver: Silver(); break;
      case kSchemeBlack: Black(); break;
      case kSchemeBrown:
      case kSchemeViolet: BrownViolet(recipe_ == kSchemeViolet); break;
      case kSchemeSystemDerived:
        // The Teal recipe lays a full set of colours in the base hue first; SystemDerived then
        // replaces part of it, so barFace and pageFace, for instance, remain Teal's.
        Teal();
        SystemDerived();
        break;
      case kSchemeClassic: Classic(); break;
      // Takes both the Teal scheme and the custom "Bold" recipe, which differ here in the hue and
      // saturation of their base.
      default: Teal(); break;
    }
  }

  // Saturations are fixed numbers, so the base saturation matters just through ButtonEdges. The
  // main frame's four faces stay unset and, without Vista faces, FillDerived copies the window
  // caption's into them.
  void Teal() {
    c_.buttonFace = L(214, 110);
    c_.pressedFace = L(190, 110);
    c_.darkFace = L(60, 80);
    ButtonEdges();
    c_.lightFace = L(222, 190);
    c_.workspaceTop = L(190, 85);
    c_.workspaceBottom = L(155, 85);
    c_.barFace = L(210, 90);
    c_.barLine = L(100, 60);
    c_.barFill = L(195, 80);
    c_.hotFace = L(175, 160);
    c_.hotFaceLight = L(225, 160);
    c_.hotBorder = L(130, 100);
    c_.statusFace = L(195, 90);
    c_.statusFaceLight = L(216, 90);
    c_.selectionFace = L(220, 220);
    c_.listHeaderFace = L(212, 95);
    c_.dialogFace = L(224, 70);
    c_.tabFace = L(215, 100);
    c_.pageFace = L(230, 80);
    c_.windowFace = L(200, 90);
    c_.activeDeep = L(105, 115);
    c_.inactiveDeep = L(160, 80);
    c_.activePale = L(150, 115);
    c_.inactivePale = L(180, 90);
    c_.captionFirstActive = L(220, 90);
    c_.captionFirstInactive = L(225, 90);
    c_.captionSecondActive = kWhite;
    c_.captionSecondInactive = L(235, 90);
    c_.frameInnerLine = L(190, 60);
    c_.frameHighlightLine = L(200, 240);
    c_.frameFaceActive = L(205, 80);
    c_.frameFaceInactive = L(210, 80);
    c_.menuFace = L(208, 95);
    c_.captionGlyphNormal = L(230, 90);
    c_.captionGlyphHot = kBlack;
    c_.menuBarGlyphNormal = L(115, 70);
    c_.menuBarGlyphHot = kBlack;
    c_.captionButtonFrame = L(230, 220);
  }

  // Light Blue and Medium Blue (and the custom "Medium" and "Washed").
  void Blue(bool medium) {
    // Both variants share most faces and differ in the workspace, the status bar and the captions.
    // Whatever a variant leaves unset, such as the pale caption faces when medium is true, comes
    // from the later fill steps.
    c_.buttonFace = L(214, 145);
    c_.pressedFace = L(190, 150);
    c_.lightFace = L(224, 225);
    ButtonEdges();
    c_.darkFace = L(60, 80);
    c_.workspaceTop = medium ? L(165, 140) : L(205, 150);
    c_.workspaceBottom = medium ? L(110, 140) : L(175, 150);
    c_.barFace = L(210, 120);
    c_.barLine = L(100, 60);
    c_.barFill = L(195, 80);
    c_.statusFace = medium ? L(100, 200) : L(198, 160);
    // The text has to change with the face above it: white on lightness 100, black on lightness
    // 198.
    c_.statusText = medium ? kWhite : kBlack;
    c_.selectionFace = L(220, 230);
    c_.listHeaderFace = L(212, 150);
    c_.dialogFace = medium ? L(226, 70) : L(222, 90);
    c_.tabFace = L(210, 115);
    c_.pageFace = L(230, 80);
    c_.windowFace = L(200, 140);
    c_.menuFace = medium ? L(212, 150) : L(215, 150);
    if (medium) c_.menuBarText = kBlack;
    c_.activeDeep = medium ? L(100, 215) : L(194, 140);
    c_.inactiveDeep = medium ? L(160, 150) : L(211, 115);
    if (!medium) {
      c_.activePale = L(215, 140);
      c_.inactivePale = L(225, 95);
      c_.mainActiveDeep = L(194, 145);
      c_.mainInactiveDeep = L(209, 130);
      c_.mainActivePale = L(215, 145);
      c_.mainInactivePale = L(225, 130);
      c_.captionFirstActive = L(95, 40);
      c_.captionSecondActive = kBlack;
    } else {
      c_.captionFirstInactive = L(220, 220);
      c_.captionSecondInactive = L(230, 230);
      c_.frameFaceActive = L(185, 140);
      // Reads inactiveDeep, so it must stay below that assignment. Moving a twentieth of the way
      // to white turns lightness 160 into about 164. Being set here, it does not follow a Vista
      // face chosen later.
      c_.frameFaceInactive = lighten_color(c_.inactiveDeep, 0.95);
    }
    c_.frameInnerLine = L(medium ? 220 : 230, 60);
    c_.frameHighlightLine = hls(120, 110, 170);
    c_.captionGlyphNormal = medium ? L(230, 200) : L(90, 70);
    c_.menuBarGlyphNormal = L(115, 70);
    c_.dialogAccent = L(170, 60);
  }

  void Silver() {
    // Passing s_ almost throughout keeps the faces as nearly grey as the base colour, whose
    // saturation is about 17 of 240.
    c_.buttonFace = L(218, s_);
    c_.pressedFace = L(190, s_);
    c_.lightFace = L(223, s_);
    ButtonEdges();
    // The mean of the base saturation and 80 gives the dark face a clearer tint: 17 becomes 48.
    c_.darkFace = L(60, (s_ + 80) / 2);
    c_.workspaceTop = L(185, s_);
    c_.workspaceBottom = L(155, s_);
    c_.barFace = L(212, s_);
    c_.barLine = hls(0, 100, 0);
    c_.hotFace = hls(143, 195, 160);
    c_.hotFaceLight = hls(143, 225, 160);
    c_.hotBorder = hls(143, 150, 160);
    c_.statusFace = L(190, s_);
    c_.selectionFace = L(217, s_);
    c_.listHeaderFace = L(215, s_);
    c_.dialogFace = L(226, s_);
    c_.tabFace = L(215, s_);
    c_.pageFace = L(232, s_);
    c_.windowFace = L(215, s_);
    // Copied from windowFace, so it has to follow that assignment.
    c_.barFill = c_.windowFace;
    c_.menuFace = L(210, s_);
    c_.activeDeep = L(170, s_);
    c_.inactiveDeep = L(200, s_);
    c_.activePale = L(210, s_);
    c_.inactivePale = L(230, s_);
    c_.mainInactiveDeep = L(200, s_);
    c_.mainInactivePale = L(220, s_);
    c_.frameInnerLine = L(240, 60);
    c_.frameHighlightLine = hls(120, 220, 90);
    c_.captionGlyphNormal = ThemeRgb(90, 90, 90);
    c_.captionButtonFrame = ThemeRgb(240, 240, 245);
  }

  void Black() {
    c_.buttonFace = ThemeRgb(224, 224, 224);
    c_.pressedFace = ThemeRgb(200, 200, 200);
    c_.lightFace = hls(143, 225, 230);
    ButtonEdges();
    c_.darkFace = L(60, (s_ + 80) / 2);
    c_.workspaceTop = ThemeRgb(45, 45, 45);
    c_.workspaceBottom = kBlack;
    c_.barFace = ThemeRgb(215, 215, 215);
    c_.barLine = hls(0, 100, 0);
    // Without Vista captions the hot items keep the blue defaults that MarkUnset stored.
    if (c_.vistaCaptions) {
      c_.hotFace = hls(132, 175, 160);
      c_.hotFaceLight = hls(132, 230, 160);
      c_.hotBorder = hls(132, 130, 100);
    }
    c_.statusFace = kBlack;
    c_.statusText = kWhite;
    c_.selectionFace = hls(143, 220, 230);
    c_.listHeaderFace = ThemeRgb(210, 210, 210);
    c_.dialogFace = ThemeRgb(232, 232, 232);
    c_.tabFace = ThemeRgb(205, 205, 205);
    c_.pageFace = ThemeRgb(240, 240, 240);
    c_.windowFace = ThemeRgb(150, 150, 150);
    c_.barFill = c_.windowFace;
    // The minimal look pairs a light menu with the system's text colour; the full look pairs a
    // dark menu with white text. Face and text belong together, also because FlattenForFewColours
    // copies both to the status bar.
    if (c_.look == kLookMinimal) {
      c_.menuFace = ThemeRgb(220, 220, 220);
    } else {
      c_.menuFace = ThemeRgb(83, 83, 83);
      c_.menuBarText = kWhite;
      c_.menuBarHotText = kBlack;
    }
    c_.activeDeep = ThemeRgb(10, 10, 10);
    c_.inactiveDeep = ThemeRgb(40, 40, 40);
    c_.activePale = ThemeRgb(95, 95, 95);
    // Equal to activeDeep above, so without Vista faces the main frame's active caption is one
    // even colour.
    c_.mainActivePale = ThemeRgb(10, 10, 10);
    c_.captionFirstActive = c_.captionFirstInactive = ThemeRgb(210, 210, 210);
    c_.captionSecondActive = ThemeRgb(245, 245, 245);
    c_.captionSecondInactive = ThemeRgb(235, 235, 235);
    c_.frameFaceActive = ThemeRgb(145, 145, 145);
    c_.frameOutlineActive = kBlack;
    c_.frameOutlineInactive = ThemeRgb(60, 60, 60);
    c_.frameInnerLine = L(180, 60);
    c_.frameHighlightLine = hls(120, 160, 100);
    c_.captionGlyphNormal = c_.menuBarGlyphNormal = ThemeRgb(225, 225, 225);
  }

  // The two schemes differ by their base hue and the workspace colours; the flag controls just the
  // latter.
  void BrownViolet(bool violet) {
    c_.buttonFace = L(212, 70);
    c_.pressedFace = L(185, 90);
    c_.lightFace = L(215, 210);
    c_.buttonText = L(50, 10);
    c_.borderLine = L(145, 35);
    c_.lightLine = L(190, 35);
    c_.darkFace = L(60, 50);
    c_.workspaceTop = violet ? L(185, 80) : L(190, 60);
    c_.workspaceBottom = violet ? L(60, 60) : L(155, 60);
    c_.barFace = L(216, 60);
    c_.barLine = L(100, 40);
    // Hot items use the fixed hue 29 in both schemes rather than the theme's hue.
    c_.hotFace = hls(29, 181, 230);
    c_.hotFaceLight = hls(29, 224, 230);
    c_.hotBorder = hls(29, 100, 235);
    c_.statusFace = L(175, 60);
    c_.selectionFace = L(215, 210);
    c_.selectionLight = L(230, 200);
    c_.selectionBorder = L(205, 200);
    c_.listHeaderFace = L(200, 70);
    c_.listSeparator = L(120, 30);
    c_.dialogFace = L(230, 40);
    c_.tabFace = L(210, 40);
    c_.pageFace = L(230, 40);
    c_.windowFace = L(190, 60);
    c_.barFill = c_.windowFace;
    c_.menuFace = L(205, 60);
    c_.activeDeep = L(155, 75);
    c_.inactiveDeep = L(195, 55);
    c_.activePale = L(180, 60);
    c_.mainActiveDeep = L(145, 70);
    c_.mainInactiveDeep = L(185, 60);
    c_.mainInactivePale = L(200, 60);
    // Setting the four texts here means the fills in FillCaptionTexts skip them.
    c_.captionFirstActive = c_.captionFirstInactive = c_.captionSecondActive = c_.captionSecondInactive =
        ThemeRgb(70, 70, 70);
    c_.frameInnerLine = L(220, 60);
    c_.frameHighlightLine = L(160, 230);
    c_.captionGlyphNormal = L(65, 60);
  }

  // Step 8: on top of the default recipe, the system's colours.
  void SystemDerived() {
    // The workspace keeps 60 percent of the base saturation, truncated: 240 becomes 144.
    c_.workspaceTop = L(165, static_cast<int>(s_ * 0.6));
    c_.workspaceBottom = L(120, static_cast<int>(s_ * 0.6));
    // With system captions, or before version 6, deep and pale are the same system colour, which
    // makes the caption flat. Otherwise the deep faces come from the base hue and the pale ones
    // stay as Teal set them.
    if (c_.systemCaptions || !sys_.systemVersion6) {
      c_.activeDeep = c_.activePale = sys_.activeCaption;
      c_.inactiveDeep = c_.inactivePale = sys_.inactiveCaption;
      c_.captionFirstActive = c_.captionSecondActive = sys_.captionText;
      c_.captionFirstInactive = c_.captionSecondInactive = sys_.inactiveCaptionText;
    } else {
      c_.activeDeep = L(100, (s_ + 225) / 2);
      c_.inactiveDeep = L(180, (s_ + 140) / 2);
    }
    // Replaces the earlier choice by measuring the face just set. The default active caption has a
    // lightness near 170 and gets dark text; the face of lightness 100 built above gets light
    // text.
    c_.darkCaptionText = hls_of(c_.activeDeep).l > 140;
    c_.dialogFace = c_.tabFace = c_.menuFace = sys_.buttonFace;
    c_.windowFace = darken_color(sys_.buttonFace, 0.98);
    // Buttons and lists from the second colour, selections and hot items in the highlight's hue.
    c_.buttonFace = c_.listHeaderFace = second_;
    c_.pressedFace = darken_color(second_, 0.9);
    const Hls hi = hls_of(sys_.highlight);
    // Pulls the highlight's saturation halfway to 170, which tempers strong colours and
    // strengthens dull ones: 240 gives 205.
    const int sat = (hi.s + 170) / 2;
    c_.selectionFace = hls(hi.h, 220, sat);
    c_.hotFace = hls(hi.h, 175, sat);
    c_.hotFaceLight = hls(hi.h, 225, sat);
    c_.hotBorder = hls(hi.h, 130, sat);
    c_.statusFace = L(90, static_cast<int>(s_ * 0.8));
    c_.statusText = kWhite;
  }

  // Step 9: the system's own look.
  void Classic() {
    // Deep and pale faces receive the same system colour below, so captions and the workspace show
    // no gradient.
    c_.captionFirstActive = c_.captionSecondActive = sys_.captionText;
    c_.captionFirstInactive = c_.captionSecondInactive = sys_.inactiveCaptionText;
    c_.activeDeep = c_.activePale = sys_.activeCaption;
    c_.inactiveDeep = c_.inactivePale = sys_.inactiveCaption;
    c_.workspaceTop = c_.workspaceBottom = sys_.appWorkspace;
    c_.dialogFace = c_.tabFace = c_.pageFace = c_.windowFace = c_.menuFace = c_.listHeaderFace = c_.statusFace =
        sys_.buttonFace;
    c_.selectionFace = c_.selectionLight = c_.selectionBorder = sys_.highlight;
    c_.hotFace = c_.hotFaceLight = c_.hotBorder = sys_.highlight;
    c_.menuHighlightText = c_.selectionText = sys_.highlightText;
    c_.buttonFace = sys_.buttonFace;
    // The bar is a very light tone of the button face's hue with a third of its saturation.
    c_.barFace = L(230, s_ / 3);
    c_.barFill = c_.windowFace;
    c_.barLine = ThemeRgb(80, 80, 80);
    c_.borderLine = ThemeRgb(120, 120, 120);
    c_.lightLine = ThemeRgb(200, 200, 200);
    c_.darkFace = ThemeRgb(64, 64, 64);
    c_.pressedFace = ThemeRgb(180, 180, 180);
    c_.lightFace = ThemeRgb(169, 178, 202);
    c_.buttonText = kBlack;
    c_.frameInnerLine = L(190, 60);
  }

  // Step 10: a background other than the theme's own.
  void ApplyBackground(int background) {
    struct Row {
      uint32_t top, bottom, face, light, text;
    };
    // A row marked derived stores kThemeUnset over the recipe's statusFaceLight, which reopens
    // that entry for FillDerived. Without this, Teal's light status face would remain beside the
    // new background.
    auto derived = kThemeUnset;
    Row row{};
    switch (background) {
      case 1: row = {ThemeRgb(235, 235, 235), ThemeRgb(210, 210, 210), ThemeRgb(200, 200, 200), kWhite, kBlack}; break;
      case 2:
        row = {ThemeRgb(205, 205, 205), ThemeRgb(160, 160, 160), ThemeRgb(165, 165, 165), ThemeRgb(220, 220, 220), kBlack};
        break;
      case 3:
        row = {ThemeRgb(105, 105, 105), ThemeRgb(60, 60, 60), ThemeRgb(70, 70, 70), ThemeRgb(130, 130, 130), kWhite};
        break;
      case 4: row = {ThemeRgb(65, 65, 65), kBlack, kBlack, ThemeRgb(135, 135, 135), kWhite}; break;
      case 5: row = {hls(143, 205, 150), hls(143, 175, 150), hls(143, 198, 160), derived, kBlack}; break;
      case 6: row = {hls(143, 165, 140), hls(143, 110, 140), hls(143, 100, 200), derived, kWhite}; break;
      case 7: row = {hls(143, 105, 165), hls(142, 70, 180), hls(143, 75, 200), derived, kWhite}; break;
      case 8:
      case 9: row = {hls(132, 190, 85), hls(132, 155, 85), hls(132, 195, 90), hls(132, 216, 90), kBlack}; break;
      case 10: {
        const Hls red = hls_of(ThemeRgb(205, 138, 148));
        // The red starts at a lightness of about 161, so the bottom of the workspace lies near
        // 116.
        row = {hls(red.h, red.l, red.s), hls(red.h, red.l - 45, red.s), hls(red.h, 198, 160), derived, kBlack};
        break;
      }
      // Background 0 is the theme's own, and numbers above 10 are treated the same way: the
      // recipe's workspace and status colours stay.
      default: return;
    }
    c_.workspaceTop = row.top;
    c_.workspaceBottom = row.bottom;
    c_.statusFace = row.face;
    c_.statusFaceLight = row.light;
    c_.statusText = row.text;
  }

  // Step 11: the Vista caption faces of the scheme.
  void ApplyVista() {
    VistaFaces v;
    switch (recipe_) {
      case kSchemeLightBlue:
      case kUserRecipeMedium:
        v.window = {L(175, 100), L(205, 140), L(195, 90), L(225, 125)};
        v.mainFrame = {L(165, 100), L(205, 140), L(180, 90), L(215, 125)};
        break;
      case kSchemeMediumBlue:
      case kUserRecipeWashed:
        v.window = {L(115, 160), L(165, 180), L(155, 140), L(180, 150)};
        v.mainFrame = {L(100, 160), L(165, 180), L(155, 140), L(180, 150)};
        break;
      case kSchemeSilver:
        v.window = {L(175, s_), L(207, s_), L(195, s_), L(228, s_)};
        // The two unset faces let the recipe's own inactive main-frame colours stand.
        v.mainFrame = {L(165, s_), L(202, s_), kThemeUnset, kThemeUnset};
        v.menuEdge = L(235, s_);
        break;
      case kSchemeBlack:
        v.window = {kBlack, ThemeRgb(80, 80, 80), ThemeRgb(70, 70, 70), ThemeRgb(140, 140, 140)};
        // Uses the menu face as the recipe left it; MenuEdge darkens that face later but finds
        // this edge already set.
        v.menuEdge = lighten_color(c_.menuFace, 0.7);
        break;
      case kSchemeBrown:
        v.window = {L(155, 60), L(190, 80), L(185, 50), L(215, 70)};
        v.mainFrame = {L(145, 60), L(190, 80), L(185, 60), L(200, 60)};
        break;
      case kSchemeViolet:
        v.window = {L(155, 75), L(180, 60), L(195, 55), kThemeUnset};
        v.mainFrame = {L(145, 70), kThemeUnset, L(185, 60), L(200, 60)};
        break;
      case kSchemeSystemDerived:
      // These two schemes keep their caption colours and just get a menu face at nine tenths of
      // its lightness.
      case kSchemeClassic: c_.menuFace = darken_color(c_.menuFace, 0.9); return;
      default:  // Teal and the custom "Bold"
        v.window = {L(102, 90), L(150, 120), L(145, 80), L(180, 100)};
        v.mainFrame = v.window;
        v.glyph = L(230, 90);
        break;
    }
    // Faces the recipe leaves derived keep what the scheme gave them.
    uint32_t* window[] = {&c_.activeDeep, &c_.activePale, &c_.inactiveDeep, &c_.inactivePale};
    uint32_t* mainFrame[] = {&c_.mainActiveDeep, &c_.mainActivePale, &c_.mainInactiveDeep, &c_.mainInactivePale};
    // Skipping unset elements matters for Black: its main frame keeps the even (10, 10, 10) active
    // face instead of picking up the window caption's paler (80, 80, 80).
    for (size_t i = 0; i < 4; ++i) {
      if (v.window[i] != kThemeUnset) *window[i] = v.window[i];
      if (v.mainFrame[i] != kThemeUnset) *mainFrame[i] = v.mainFrame[i];
    }
    if (v.glyph != kThemeUnset) c_.captionGlyphNormal = v.glyph;
    if (v.menuEdge != kThemeUnset) c_.menuFaceEdge = v.menuEdge;
  }

  // Step 12.
  void FillCaptionTexts() {
    // Depends on the final darkCaptionText, which SystemDerived may still have changed. The flag
    // describes the text, so true gives blacks and greys and false gives whites.
    if (c_.darkCaptionText) {
      fill(c_.captionSecondActive, kBlack);
      fill(c_.captionFirstActive, L(85, 40));
      fill(c_.captionSecondInactive, L(95, 40));
      fill(c_.captionFirstInactive, ThemeRgb(128, 128, 128));
      fill(c_.captionGlyphNormal, kBlack);
    } else {
      fill(c_.captionFirstActive, ThemeRgb(235, 235, 235));
      fill(c_.captionFirstInactive, ThemeRgb(235, 235, 235));
      fill(c_.captionSecondActive, kWhite);
      fill(c_.captionSecondInactive, ThemeRgb(250, 250, 250));
      fill(c_.captionGlyphNormal, kWhite);
    }
    fill(c_.captionGlyphHot, kBlack);
    fill(c_.menuBarGlyphNormal, c_.darkCaptionText ? kBlack : kWhite);
    fill(c_.menuBarGlyphHot, kBlack);
  }

  // Keeps the hue at four fifths of the lightness and two thirds of the saturation: lightness 180
  // and saturation 90 give 144 and 60.
  static uint32_t outline_of(uint32_t pale) {
    const Hls p = hls_of(pale);
    return hls(p.h, static_cast<int>(p.l * 0.8), p.s * 2 / 3);
  }

  // Step 13.
  void FillDerived() {
    // The pale faces come first because the outlines, the frame faces and the main frame's pale
    // faces below are computed from them.
    fill(c_.activePale, lighten_color(c_.activeDeep, 0.6));
    fill(c_.inactivePale, lighten_color(c_.inactiveDeep, 0.7));
    fill(c_.frameOutlineActive, outline_of(c_.activePale));
    fill(c_.frameOutlineInactive, outline_of(c_.inactivePale));
    fill(c_.selectionLight, lighten_color(c_.selectionFace, 0.45));
    fill(c_.selectionBorder, darken_color(c_.selectionFace, 0.93));
    fill(c_.listHeaderLight, lighten_color(c_.listHeaderFace, 0.5));
    fill(c_.menuHighlightBottom, lighten_color(c_.hotFace, 0.6));
    fill(c_.menuHighlightTop, lighten_color(c_.hotFaceLight, 0.4));
    fill(c_.menuHighlightBorder, lighten_color(c_.hotBorder, 0.5));
    fill(c_.buttonFaceBottom, darken_color(c_.buttonFace, 0.93));
    fill(c_.buttonFaceTop, lighten_color(c_.buttonFace, 0.68));
    fill(c_.pressedFaceBottom, darken_color(c_.pressedFace, 0.93));
    fill(c_.pressedFaceTop, lighten_color(c_.pressedFace, 0.68));
    fill(c_.statusFaceLight, lighten_color(c_.statusFace, 0.65));
    // Runs after the light face has been derived from the undarkened colour. With background 6, a
    // face of lightness 100 gives a light face near 149 and then drops to about 85 itself.
    c_.statusFace = darken_color(c_.statusFace, 0.85);
    // An already pale caption is barely lifted, a darker one strongly: lightness 215 becomes 216,
    // while 150 becomes 186.
    fill(c_.frameFaceActive, hls_of(c_.activePale).l > 179 ? lighten_color(c_.activePale, 0.95)
                                                              : lighten_color(c_.activePale, 0.6));
    fill(c_.frameFaceInactive, lighten_color(c_.inactivePale, 0.95));
    fill(c_.captionButtonFrame, L(230, 220));
    // The main frame falls back to the window caption's faces, so these copies need the pale faces
    // to be complete.
    fill(c_.mainActiveDeep, c_.activeDeep);
    fill(c_.mainInactiveDeep, c_.inactiveDeep);
    fill(c_.mainActivePale, c_.activePale);
    fill(c_.mainInactivePale, c_.inactivePale);
  }

  // Step 14.
  void MenuEdge(int scheme) {
    if (c_.vistaCaptions && sys_.fullColour) {
      // The edge is taken from the menu face before the next line darkens it; swapping them would
      // darken the edge too.
      fill(c_.menuFaceEdge, lighten_color(c_.menuFace, 0.5));
      c_.menuFace = darken_color(c_.menuFace, 0.985);
      // The menu highlight colours were already derived from the stronger hotFace in FillDerived
      // and do not follow this change.
      if (scheme != kSchemeSystemDerived) c_.hotFace = lighten_color(c_.hotFace, 0.85);
    } else {
      fill(c_.menuFaceEdge, c_.menuFace);
    }
  }

  // Step 15.
  void FillBarColours() {
    // barFaceLight gets lightness 235 and barFaceLighter 198, or 188 when the bar is nearly grey,
    // so the second is the darker of the two. Its saturation shrinks by a sixth: 90 becomes 75.
    const Hls bar = hls_of(c_.barFace);
    fill(c_.barFaceLight, hls(bar.h, 235, bar.s));
    fill(c_.barFaceLighter, hls(bar.h, bar.s < 10 ? 188 : 198, bar.s * 5 / 6));
  }

  // Step 16: a display without gradients or with few colours.
  void FlattenForFewColours(int scheme) {
    // Each pair that would form a gradient ends up with one colour. Workspace channels of 235 and
    // 210, for example, both become 222.
    c_.workspaceTop = c_.workspaceBottom = average(c_.workspaceTop, c_.workspaceBottom);
    c_.listHeaderFace = c_.listHeaderLight = lighten_color(c_.listHeaderFace, 0.93);
    c_.barFace = c_.barFaceLight = c_.barFaceLighter = lighten_color(c_.barFace, 0.86);
    // The system-derived scheme keeps its selection and hot colours, which were built from the
    // system's highlight.
    if (scheme != kSchemeSystemDerived) {
      c_.selectionFace = c_.selectionLight = lighten_color(c_.selectionFace, 0.85);
      c_.hotFace = c_.hotFaceLight = lighten_color(c_.hotFace, 0.75);
    }
    // The status bar takes the menu's face and text together, which discards a status colour
    // chosen by recipe or background. Keeping Medium Blue's white text on its pale menu face would
    // make it hard to read.
    c_.statusFace = c_.statusFaceLight = c_.menuFace;
    c_.statusText = c_.menuBarText;
    c_.buttonFaceBottom = c_.buttonFaceTop = c_.buttonFace;
    c_.pressedFaceBottom = c_.pressedFaceTop = c_.pressedFace;
  }

  // Step 17.
  void Shades() {
    c_.barShade = darken_color(c_.barFace, 0.9);
    c_.barLightShade = darken_color(c_.barFaceLight, 0.9);
    c_.barLighterShade = darken_color(c_.barFaceLighter, 0.9);
    const Hls st = hls_of(c_.statusFace);
    // A status face darker than 131 gets a lighter border at 140; otherwise the border is darker
    // than the face. Lightness 165 gives 148 in full colour and 115 with few colours.
    const int l = st.l < 131 ? 140 : static_cast<int>(st.l * (sys_.fullColour ? 0.9 : 0.7));
    c_.statusBorder = hls(st.h, l, st.s / 3);
  }

  static uint32_t DialogTint(uint32_t dialog) {
    const Hls d = hls_of(dialog);
    // Goes halfway to lightness 235 and keeps two thirds of the saturation: 224 and 70 become 229
    // and 46.
    return hls(d.h, (d.l + 235) / 2, d.s * 2 / 3);
  }

  void MakeFonts(int scheme) {
    std::string face = "Helv";
    // The first installed face in this order wins. An empty fontInstalled is tested before the
    // call, since calling an empty std::function throws, and "Helv" then remains.
    for (const char* candidate : {"Segoe UI", "Tahoma", "MS Sans Serif"})
      if (sys_.fontInstalled && sys_.fontInstalled(candidate)) {
        face = candidate;
        break;
      }
    // Adding half the divisor rounds to the nearest pixel: 96 pixels per inch gives 804 / 72,
    // hence -11.
    const int height = -((sys_.pixelsPerInch * 8 + 36) / 72);  // 8 points in pixels, negative
    // Dividing and multiplying by 2 rounds down to an even height: -11 gives 18 and a menu row of
    // 19, while -16 gives 23 and so 22.
    c_.buttonBarHeight = (7 - height) / 2 * 2;
    c_.menuBarRowHeight = c_.buttonBarHeight + 1;
    c_.dialogFont = {"MS SHELL DLG 2", 8, 400};
    c_.shellFont = {"MS SHELL DLG", 8, 400};
    c_.interfaceFont = c_.statusFont = {face, 8, 400};
    // Light caption text is drawn bold and dark text at normal weight.
    c_.captionFont = {face, 8, c_.darkCaptionText ? 400 : 700};
    if (scheme == kSchemeSystemDerived) {
      c_.captionFontNormal = {"Arial", 8, 100};
      c_.captionFontBold = {"Arial", 8, 700};
    } else {
      c_.captionFontNormal = {face, 8, 400};
      c_.captionFontBold = {face, 8, 700};
    }
  }

  // Both inputs are held by reference and must outlive the builder; BuildThemeColors uses it
  // within a single expression.
  const ThemeUserChoice& user_;
  const ThemeSystem& sys_;
  ThemeColors c_;
  int recipe_ = 0;
  int h_ = 0, s_ = 0;
  uint32_t second_ = 0;
};

// Constructed on first use, so readers get a zeroed record before the first build. A reference
// obtained from theme_colors stays valid, but its contents change on the next set.
ThemeColors& installed_theme() {
  static ThemeColors colours;
  return colours;
}

}  // namespace

// Red sits in the lowest byte: (0, 84, 227) gives 0xE35400. Masking keeps an out-of-range
// component from spilling into its neighbour and leaves the top byte zero, so the result cannot
// equal kThemeUnset.
uint32_t ThemeRgb(int r, int g, int b) {
  return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF) << 16;
}

// Hue and saturation pass through unchanged. A lightness of 214 times 0.93 is 199.02 and becomes
// 199.
uint32_t darken_color(uint32_t colour, double x) {
  const Hls c = hls_of(colour);
  return hls(c.h, static_cast<uint16_t>(c.l * x), c.s);
}

uint32_t lighten_color(uint32_t colour, double x) {
  const Hls c = hls_of(colour);
  return hls(c.h, static_cast<int>((kHlsMax - c.l) * (1.0 - x) + c.l), c.s);
}

// The names are indexed by ThemeScheme value, so their order and number must match the enum and
// kThemeSchemeCount. Numbers outside the range give an empty string.
const char* ThemeSchemeName(int scheme) {
  static const char* const kNames[] = {"Light Blue", "Medium Blue", "Teal", "Silver", "Black", "Brown",
                                       "Violet", "XP Theme Derived", "Tabrix Classic", "Custom"};
  return scheme >= 0 && scheme < kThemeSchemeCount ? kNames[scheme] : "";
}

const char* ThemeBackgroundName(int background) {
  static const char* const kNames[] = {"Theme default color", "Light Gray", "Gray", "Charcoal", "Black", "Light Blue",
                                       "Medium Blue", "Dark Blue", "Teal", "Purple", "Red"};
  return background >= 0 && background < kThemeBackgroundCount ? kNames[background] : "";
}

// The index is the caption-style field of the theme word, of which four values have names.
const char* ThemeCaptionStyleName(int style) {
  static const char* const kNames[] = {"Default", "Tabrix rounded", "Vista style", "Operating system drawn"};
  return style >= 0 && style < 4 ? kNames[style] : "";
}

ThemeColors BuildThemeColors(int themeWord, const ThemeUserChoice& user, const ThemeSystem& system) {
  return ThemeBuilder(user, system).Build(themeWord);
}

ThemeColors BuildThemeFromSettings(int themeWord, ThemeUserChoice& user, const ThemeSystem& system,
                                   const std::string& settingsPath) {
  // A negative word loads the stored word and overwrites the caller's user choice through the
  // reference. Otherwise the given values are saved before the build, and the user choice stays as
  // passed.
  if (themeWord < 0) {
    themeWord = ProfileReadInt(settingsPath, kSettingsSection, "Tabrix 14 Theme", kDefaultThemeWord);
    user.recipe = ProfileReadInt(settingsPath, kSettingsSection, "User Theme", 0);
    user.colour = static_cast<uint32_t>(ProfileReadInt(settingsPath, kSettingsSection, "User Color", 0));
  } else {
    ProfileWriteInt(settingsPath, kSettingsSection, "Tabrix 14 Theme", themeWord);
    ProfileWriteInt(settingsPath, kSettingsSection, "User Color", static_cast<int>(user.colour));
    ProfileWriteInt(settingsPath, kSettingsSection, "User Theme", user.recipe);
  }
  return BuildThemeColors(themeWord, user, system);
}

const ThemeColors& theme_colors() { return installed_theme(); }
void set_theme_colors(const ThemeColors& colours) { installed_theme() = colours; }

// Returns a modifiable reference to one shared object; changes take effect in the colour record at
// the next rebuild.
ThemeUserChoice& theme_user_choice() {
  static ThemeUserChoice choice;
  return choice;
}

void rebuild_theme_colors(int themeWord, const std::string& settingsPath) {
  // A default ThemeSystem stands for full colour at 96 pixels per inch, without version 6, and has
  // no fontInstalled, so the interface face is "Helv".
  set_theme_colors(BuildThemeFromSettings(themeWord, theme_user_choice(), ThemeSystem{}, settingsPath));
}
