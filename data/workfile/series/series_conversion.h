#pragma once
// SETCONVERT: the frequency-conversion methods a series keeps in its header (low 4 bits the
// high-to-low method, bit 7 NA propagation, bits 8 to 12 the low-to-high method). The method
// words belong to the application's conversion table, which registers its reader here.
#include <string_view>

#include "platform/tabrixcommon/vstring.h"

class series;

// Reads one method word: the code changed by it, or the code unchanged for an unknown word.
using FreqMethodWordReader = int (*)(std::string_view word, int code);
void set_freq_method_word_reader(FreqMethodWordReader reader);

// The method word of text from start: upper-cased; with a backslash the parts before and after
// the first one are read in turn; later words override earlier ones, unknown words change nothing.
int parse_freq_method(const vstring& text, int start);
// Replaces the series' conversion methods; a non-empty text that names no method is error 806.
bool series_set_conversion(series& s, const vstring& text);
