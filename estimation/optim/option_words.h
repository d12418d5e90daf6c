#pragma once
// The option words of an estimation command: a fixed array of slots, each a bare word or a
// key=value word, looked up without regard to case; an empty slot is unused.
#include <string>
#include <vector>

inline constexpr int kOptionWordSlots = 50;

using OptionWords = std::vector<std::string>;

// The value of the key=value word with this key (quotes stripped), empty when absent.
std::string OptionValue(const OptionWords& words, const std::string& key);
// A bare word equal to word is present.
bool HasOptionWord(const OptionWords& words, const std::string& word);
// Puts word into slot index when it exists; returns the next index.
int PutOptionWord(OptionWords& words, int index, const std::string& word);
// 50 empty slots, with the given words first.
OptionWords MakeOptionWords(const std::vector<std::string>& given);
// The blank-separated words of a text.
std::vector<std::string> SplitWords(const std::string& text);
// A number or an expression of one: NA when the text does not evaluate.
double EvalOptionText(const std::string& text);
// An integer expression: -1 when the text does not evaluate to a whole number.
int EvalIntText(const std::string& text);
