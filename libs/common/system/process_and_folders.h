#pragma once
// Starting a program and finding the special folders of the user.
#include <cstdint>
#include <string>
#include <vector>

namespace tabrix::common {

// Splits a command line into arguments: blanks separate them, double quotes group them (a
// backslash before a quote keeps the quote). No shell ever sees the text.
std::vector<std::string> split_command_line(const std::string& command_line);
// Starts the program of the command line (searched on PATH) with those arguments. With wait it
// waits up to milliseconds: a program that exits by then succeeds only with exit status 0, one
// still running has started. minimised has no meaning without a window system and is ignored.
bool run_program(const std::string& command_line, bool minimised, bool wait, int32_t milliseconds);

// Special folders by their Windows ids: 0x1A roaming application data ($XDG_CONFIG_HOME or
// ~/.config), 0x1C local application data ($XDG_DATA_HOME or ~/.local/share), 0x05 documents
// (~/Documents when it exists, else the home folder). False for other ids or without a home.
bool shell_folder_path(int32_t folder_id, std::string& out);

}  // namespace tabrix::common
