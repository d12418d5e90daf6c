#pragma once
// The command processor: cuts a command line into its command word, the options in
// parentheses right after the word, and the rest, and hands it to the dispatch table.
#include <cstdint>
#include <string>
#include <vector>

#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class ExecutionHandler;

struct CommandParts {
  std::string word;                      // upper case
  std::vector<std::string> optionWords;  // the parenthesised list as typed, split and trimmed
  CommandOptions options;                // the list filled against the command's table by dispatch
  std::string rest;                      // as typed, trimmed
  std::string line;                      // the whole line
};

// False, with error 14 pending, when the options are not closed.
bool split_command(const std::string& line, CommandParts& parts);
// The option equal to word (ignoring case) is there.
bool has_option(const CommandParts& parts, const std::string& word);
// The trimmed, unquoted value after "=" of the option whose key is key (ignoring case).
std::string option_value(const CommandParts& parts, const std::string& key);

// Runs one command line through the dispatch table; errors stay pending.
void run_command(ExecutionHandler& handler, const vstring& line);

class CommandProcessor {
public:
  // Asks the user for the arguments a typed command lacks: the caption is title and prompt,
  // initial the text proposed. With an answer that is not blank, parts.rest becomes it and the
  // result is 1. Otherwise (cancelled, blank, or run from a program, which never stops to ask)
  // error 999 is pending, which stops the command without a message, and the result is 2.
  static int PromptForArguments(const std::string& title, const std::string& prompt, const std::string& initial,
                                CommandParts& parts);
};
