#pragma once
// The command dispatch table: command word -> handler. Words of the command keyword table that
// have no handler here are refused with a clear error; other words are error 169.
#include <string>
#include <string_view>

#include "lang/command/command_processor.h"

#include "core/options/option_table.h"

using CommandHandler = void (*)(ExecutionHandler& handler, const CommandParts& parts);

// Registers (or replaces) the handler of a command word and the table of the options it accepts;
// higher layers add theirs at start-up. Dispatch fills the command's options against the table
// before the handler runs, so an option the table does not accept stops the command, named.
void register_command(const std::string& word, CommandHandler handler, const OptionTable& options);

bool has_command_handler(const std::string& word);
// The word is a command: a word of the command keyword table or a second name of one.
bool names_command(const std::string& word);
void dispatch_command(ExecutionHandler& handler, const CommandParts& parts);

// The handlers of the command language's own commands.
void register_language_commands();
