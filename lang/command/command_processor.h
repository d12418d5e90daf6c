#pragma once
// The command processor: runs a command line, cut by the command splitter (command_split.h), through
// the dispatch table; and the option queries and argument prompt of the command handlers.
#include <cstdint>
#include <string>
#include <vector>

#include "lang/command/command_split.h"
#include "platform/tabrixcommon/vstring.h"

class ExecutionHandler;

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
