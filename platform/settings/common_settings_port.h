#pragma once
// The shared libraries' registry and profile helpers read and write through a port the host
// installs; this one serves them from the program's own stores (registry.ini and profile files).
#include <string>

// Installs the port over the registry file of folder (the default settings folder when empty).
void InstallCommonSettingsPort(const std::string& folder = {});
