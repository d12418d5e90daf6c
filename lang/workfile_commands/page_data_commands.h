#pragma once
// The commands that move observations between pages or reshape them into new pages: PAGEAPPEND,
// PAGECONTRACT, PAGECOPY (WFEXTRACT), PAGESTACK, PAGEUNSTACK and FETCH.
void register_page_data_commands();

#include <string>
#include <vector>

struct CommandParts;

// The blank-separated words of a command text, a parenthesised part ("@DATE(YEAR, MONTH)") and a
// double-quoted part staying within its word.
std::vector<std::string> split_words_keeping_groups(const std::string& text);

// PAGECREATE with one of the options I, ID, BYID, IDCROSS, IDUNION, IDINTERSECT.
void pagecreate_by_ids(const CommandParts& parts);
