#pragma once
// Option helpers of the command handlers. An option list is the words of a command's
// parenthesised list in order, as written (CommandParts::options or a copy of it); names and
// keys compare ignoring case.
#include <string>
#include <string_view>
#include <vector>

using OptionWords = std::vector<std::string>;

// The value of the first option whose first character is the letter and which holds "=": the
// text after the first "=", trimmed; empty when there is none.
std::string get_letter_option_value(char letter, const OptionWords& options);

// Switch letters: among options of one character, or of "+" or "-" and one character, the first
// whose character is the letter gives -1 for "-" and 1 otherwise; 0 when none.
int switch_option_sign(char letter, const OptionWords& options);

// Removes every option whose key (the text left of "=") equals the key of option, or, when
// option has no "=", whose whole text equals it; the later options close up. True when one went.
bool remove_option(const std::string& option, OptionWords& options);

// Among the entries written name(...), the text between the parentheses of the n-th (from 1);
// empty when there are fewer.
std::string paren_argument(const std::string& name, const OptionWords& entries, int n);
// Some entry begins with the name immediately followed by "(".
bool has_paren_entry(const std::string& name, const OptionWords& entries);

// Takes the first blank-separated word of text: word gets it without a leading "+" or "-",
// positive is false for "-", rest is what follows the word. False (outputs unchanged) when the
// text holds no word.
bool split_signed_word(std::string_view text, std::string_view& rest, std::string& word, bool& positive);
