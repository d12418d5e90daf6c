#pragma once
// The support report: the version, the system, the registry file and the help folder, as the
// "/supportinfo" switch and the SUPPORTINFO command print it.
#include <string>

class RegistryStore;

std::string support_info_text(const std::string& version, const RegistryStore& registry);
