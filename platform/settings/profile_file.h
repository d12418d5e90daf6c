#pragma once
// Profile-file operations on a path, in the manner of the Windows profile functions: every call
// names the file, a missing file, section or key reads as the default, and every write rewrites
// the file at once (through an atomic replace). Calls are serialised process-wide; a file that
// has not changed on disk since it was last read is served from memory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/ini_file.h"

// The value of the key, or def when the file, the section or the key is missing.
std::string ProfileReadString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view def);
// The key's value when present.
std::optional<std::string> ProfileReadOptional(const std::string& path, std::string_view section,
                                               std::string_view key);
// The leading signed decimal number of the value (0 when it has none), or def when the key is
// missing. Values beyond the int range saturate.
int ProfileReadInt(const std::string& path, std::string_view section, std::string_view key,
                   int def);
// The section's entries in file order; empty when missing.
std::vector<IniFile::Entry> ProfileReadSection(const std::string& path, std::string_view section);
std::vector<std::string> ProfileSectionNames(const std::string& path);

// Each write returns false (and leaves the file as it was) when the file cannot be written.
bool ProfileWriteString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);
bool ProfileWriteInt(const std::string& path, std::string_view section, std::string_view key,
                     int value);
bool ProfileRemoveKey(const std::string& path, std::string_view section, std::string_view key);
bool ProfileRemoveSection(const std::string& path, std::string_view section);

// The profile read of an integer from a text: optional blanks, an optional sign and the leading
// decimal digits.
int ProfileIntFromText(std::string_view text);
