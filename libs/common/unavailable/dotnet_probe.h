#pragma once
// Probes of the .NET Framework and of registry version values. Neither the .NET Framework nor
// the registry exists on this system, so every probe answers "not present" (callers turn that
// into error 1614, "requires Microsoft .NET version ..."), except the code 0 that needs none.
#include <cstddef>
#include <string_view>

namespace tabrix::sys {

bool dotnet_available(int code);
bool dotnet_runtime_available(std::string_view version);
bool read_registry_value(std::string_view root, std::string_view subkey, std::string_view value, void* buffer,
                         size_t size, int view);
bool registry_version_at_least(std::string_view subkey, std::string_view value, int major, int minor, int build,
                               int revision);
// 8 for x86, 4 for x86-64, 2 for IA-64, 0 for any other processor.
int native_architecture_flag();

}  // namespace tabrix::sys
