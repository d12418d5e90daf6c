#pragma once
// Translations between the three numberings of the frequency-conversion choices: contraction
// codes (ContractMethod), the conversion registry's codes (high-to-low 1 to 9 in the low four
// bits, low-to-high in multiples of 256, 0x80 for NA propagation) and the expansion methods
// (ExpansionMethod); and the option words written into recorded commands.
#include <string>

// Registry codes of the high-to-low methods.
inline constexpr int kConvAverage = 1;
inline constexpr int kConvSum = 2;
inline constexpr int kConvFirst = 3;
inline constexpr int kConvLast = 4;
inline constexpr int kConvMax = 5;
inline constexpr int kConvMin = 6;
inline constexpr int kConvNoDown = 7;
inline constexpr int kConvSplit = 8;
inline constexpr int kConvSplitLast = 9;
inline constexpr int kConvPropagateNA = 0x80;
inline constexpr int kConvLowToHighMask = 0x1f00;

// Contraction code -> registry high-to-low code (0, the default, for codes without one).
int contraction_to_conversion(int contraction);
// Registry code (low 16 bits read) -> contraction code: 18 for "none", 17 for the default.
int conversion_to_contraction(int code);
// Expansion method -> registry low-to-high code (0 for the default).
int expansion_to_conversion(int expansion);
// Registry code (or its high byte alone) -> expansion method; 0 when none.
int conversion_to_expansion(int code);
// The whole stored conversion code of an import's options.
int import_conversion_code(int expansion, int contraction, int naHandling);

// The "c=" word of a contraction code; empty for the default (17) and the split methods.
std::string contraction_keyword(int contraction);
// The long name the wizard lists for a contraction code (0 to 17).
std::string contraction_long_name(int contraction);

// The registry's keyword lists, as the application's conversion table answers them: the first
// keyword of a high-to-low method (NA-propagating list when naVariant) or of a low-to-high method.
// Empty when the registry has no such method or no keyword.
struct ConversionKeywordSource {
  std::string (*highToLow)(int code, bool naVariant) = nullptr;
  std::string (*lowToHigh)(int code) = nullptr;
};
void set_conversion_keyword_source(const ConversionKeywordSource& source);

// The first keyword of the high-to-low method whose code is the low four bits of code: the
// NA-propagating list when variant is positive, or when it is -1 and bit 0x80 is set.
std::string high_to_low_keyword(int code, int variant);
// The first keyword of the low-to-high method of the code (a value without bits 0x1f00 is taken
// as the high byte).
std::string low_to_high_keyword(int code);
