/*
 * Passes the text after PARAM unchanged to param_statement; kNoOptions makes PARAM(x) stop with an
 * unknown-option error.
 */
#include "lang/object_commands/param_command.h"

#include "core/objects/string_commands.h"
#include "lang/command/command_dispatch.h"

namespace {

void param_command(ExecutionHandler&, const CommandParts& parts) { param_statement(vstring(parts.rest)); }

}  // namespace

void register_param_command() { register_command("PARAM", param_command, kNoOptions); }
