#pragma once
// CTHEME word: rebuilds the colour theme for the theme word (bits 0-7 scheme, 8-11 caption
// style, 12-19 background) and keeps it in the settings file; a negative word rereads the
// settings instead.
#include "lang/command/command_processor.h"

class ExecutionHandler;

void ctheme_command(ExecutionHandler& handler, const CommandParts& parts);
void register_theme_commands();

// The colour theme of the settings file, built once at start-up.
void build_startup_theme();
