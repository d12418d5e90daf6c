#pragma once
// Commands on the global options: OPTSAVE copies them to a folder, OPTSET switches to the ones
// of a folder, and IGNORECERTERROR / RESTORECERTERROR, the certificate switches of downloads.
class ExecutionHandler;
struct CommandParts;

// OPTSAVE [folder] [(login)]: the settings files into folder (empty: the default settings
// folder, after asking when that is not the current one). The current settings stay in use.
void optsave_command(ExecutionHandler& handler, const CommandParts& parts);
// OPTSET [folder | <ENVVAR>]: the settings of folder (empty: the default ones) are loaded and
// what follows the settings (the colour theme) follows them. Error 40 when the folder or its
// settings file is missing.
void optset_command(ExecutionHandler& handler, const CommandParts& parts);
// IGNORECERTERROR and RESTORECERTERROR. Downloads always verify the server's certificate, so
// both are accepted and say so on the status line; a program written for them runs on.
void certificate_switch_command(ExecutionHandler& handler, const CommandParts& parts);

void register_settings_commands();

// What follows the settings when OPTSET has loaded those of another folder: the colour theme,
// which the output layer keeps and installs at start-up. None by default.
using SettingsFollower = void (*)();
void set_settings_follower(SettingsFollower follower);
