#pragma once
// Where the program keeps its settings: TABRIX_CONFIG_DIR when set, else
// $XDG_CONFIG_HOME/tabrix (an absolute XDG_CONFIG_HOME only), else ~/.config/tabrix.
#include <string>

// The settings folder by that rule, without a trailing slash (not created).
std::string DefaultSettingsFolder();
// Creates the folder and its missing parents (owner-only permissions for new levels); true when
// it exists at the end.
bool EnsureFolder(const std::string& folder);
