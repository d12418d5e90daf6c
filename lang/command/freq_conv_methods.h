#pragma once
// The frequency-conversion methods: the table of high-to-low ("down") and of low-to-high ("up")
// methods, the 16-bit code that names a choice, the keywords of command options, and the choice
// record that dialogs show and edit.
//
// Code: bits 0-3 the down method, bit 7 "no conversion of partial periods", bits 8-12 the up
// method (a multiple of 256).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kFreqConvDownMask = 0x000F;
inline constexpr int kFreqConvPartialBit = 0x0080;
inline constexpr int kFreqConvUpMask = 0x1F00;
inline constexpr int kFreqConvNoUp = 5888;

class FreqConvMethod {
public:
  // Keyword texts are split into words after each "|", "\" and "/" became a blank.
  FreqConvMethod(std::string name, int code, std::string_view keywords,
                 std::string_view partialKeywords, std::string match, bool fromSource,
                 bool needsSplitIndex, bool interpolation, bool takesRho);

  bool fromSource;
  bool needsSplitIndex;
  bool hasPartialVariant;
  bool interpolation;  // the dialogs ask for indicator series
  bool takesRho;       // the dialogs also ask for rho
  std::string name;
  std::vector<std::string> keywords;
  std::vector<std::string> partialKeywords;
  std::string match;  // what the up method matches; empty for none
  uint16_t code;

  // The up entry after this one when it has the same name (ignoring case).
  const FreqConvMethod* NextSameName() const;
  // The word, trimmed and lower-cased, is one of the keywords (partial-periods keywords).
  bool MatchesKeyword(std::string_view word) const;
  bool MatchesNaKeyword(std::string_view word) const;
};

// Builds both tables on first use (they live until the process ends); every lookup calls it.
void init_freq_conv_methods();
const std::vector<FreqConvMethod>& down_methods();
const std::vector<FreqConvMethod>& up_methods();

// The first entry with the code (bits 0-3 for down, bits 8-12 for up); null when none.
const FreqConvMethod* find_down_method(int code);
const FreqConvMethod* find_up_method(int code);
const FreqConvMethod* find_down_method_by_name(std::string_view name);
// With a non-empty match, the entry whose name and match both equal (ignoring case).
const FreqConvMethod* find_up_method_by_name(std::string_view name, std::string_view match = {});

// The code changed by the method keywords of text, read word by word up to the first word that
// is no keyword.
int parse_freq_conv_words(std::string_view text, int code);
// The first keyword of the down method of bits 0-3: its partial-periods keyword when partial is
// 1 (or, with -1, when bit 7 is set). Empty when there is no such method; no text at all when the
// chosen keyword list is empty.
std::optional<std::string> down_method_keyword(int code, int partial);
// The first keyword of the up method (a code without up bits is taken shifted left by 8).
std::string up_method_keyword(int code);

// The choice as dialogs exchange it.
struct FreqConvOption {
  FreqConvOption(bool showSource, bool showInterpolation, int callerValue);

  bool showSource;
  bool showInterpolation;
  uint16_t code = 0;
  int dropEmpty = 0;  // "Drop empty series"
  std::string split;  // split indexes of the split methods
  int callerValue;
  std::string rho;
  std::string indicator;  // indicator series of the interpolation methods
  std::string description;

  // part 0: "down/up", 1: the down part, 2: the up part; sourceAsDefault names the source entry
  // "Tabrix default". Kept in description and returned.
  const std::string& Describe(int part, bool sourceAsDefault);
};

// The entries the method lists offer, in order: down names (the source entry only when shown),
// up names once each (source and interpolation entries only when shown), and the matches of the
// up method of a code (none for "No up conversions").
std::vector<std::string> down_method_choices(const FreqConvOption& option);
std::vector<std::string> up_method_choices(const FreqConvOption& option);
std::vector<std::string> match_choices(int code);
// The code of the chosen names (an unknown name adds nothing), with bit 7 when partial is set.
int code_from_choices(std::string_view downName, bool partial, std::string_view upName,
                      std::string_view match);
