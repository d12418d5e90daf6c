#pragma once
// The command window's history between sessions: the last executed lines in a text file of the
// settings folder, one line each, oldest first. Secrets in commands (passwords) are masked before
// the line is written, and the file is the owner's only.
#include <string>
#include <vector>

class FixedPopupList;

// The history file in the settings folder (empty when there is none).
std::string command_history_path(const std::string& settingsFolder);

// The lines of the file, oldest first; none when it is missing or unreadable.
std::vector<std::string> read_command_history(const std::string& path);

// Replaces the file with the list's lines; false with the reason in why.
bool write_command_history(const FixedPopupList& history, const std::string& path, std::string& why);
