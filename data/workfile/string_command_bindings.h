#pragma once
// The object layer's string commands (PARAM, vector fills) reach the current page's coefficient
// vectors through these bindings.

// Installs the bindings as the object layer's string-command hooks (start-up).
void register_string_command_bindings();
