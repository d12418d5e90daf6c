/*
 * Saves the recall list as plain text and reads it back. Lines are written oldest first, the order
 * in which CommandEditor::RestoreHistory takes them.
 */
#include "app/console/command_history_file.h"

#include <fstream>

#include "app/console/command_history.h"
#include "lang/command/command_entry.h"
#include "libs/common/files/staged_file.h"

std::string command_history_path(const std::string& settingsFolder) {
  return settingsFolder.empty() ? std::string() : settingsFolder + "/CommandHistory.txt";
}

std::vector<std::string> read_command_history(const std::string& path) {
  std::vector<std::string> lines;
  if (path.empty()) return lines;
  std::ifstream in(path);
  std::string line;
  // A missing file fails the first read, so the result is simply empty.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool write_command_history(const FixedPopupList& history, const std::string& path, std::string& why) {
  if (path.empty()) {
    why = "there is no settings folder";
    return false;
  }
  std::string text;
  // Index 0 is the newest entry, hence the countdown. Masking affects only the written copy; the
  // list in memory keeps the command as typed.
  for (int i = history.Count() - 1; i >= 0; --i)
    if (const std::string* line = history.ItemText(i)) text += mask_command_secrets(*line) + "\n";
  return tabrix::common::replace_file_contents(path, text, tabrix::common::FileAccess::OwnerOnly, &why);
}
