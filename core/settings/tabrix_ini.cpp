/*
 * Gives access to the settings file by section and key, and creates the shared store. The
 * accessors turn enumerators into text through the name tables and pass it to the profile
 * functions with a path built afresh on each call, so a change of settings folder takes effect at
 * the next read or write. Integers and scrambled values are turned into text and written through
 * WriteString.
 */
#include "core/settings/tabrix_ini.h"

#include "core/settings/scramble.h"
#include "platform/settings/profile_file.h"

namespace {
constexpr const char* kSettingsFileName = "Tabrix32.ini";
constexpr const char* kNone = "none";
constexpr size_t kScrambledLimit = 100;
}  // namespace

const char* ini_section_text(IniSection section) {
  // The enumerator is the table index, so the table and the enumeration must keep the same order;
  // the range is not checked.
  return kIniSectionTexts[static_cast<int>(section)];
}

const char* ini_key_text(IniKey key) { return kIniKeyTexts[static_cast<int>(key)]; }

TTabrixIni::TTabrixIni(const FolderOverrides& overrides)
    : overrides_(overrides), registry_(std::string()) {
  const FontSetting screen;
  editorFont = workfileFont = tableFont = messageBoxFont = screen;
  printerFont.height = 10;
  printerFont.pitchAndFamily = kPitchVariableRoman;
  // Folders are resolved before the loads, since FilePath depends on them.
  InitFolders();
  LoadUpdateOptions();
  LoadMessageBoxFont();
}

std::string TTabrixIni::FilePath() const { return folders_.settings + "/" + kSettingsFileName; }

std::string TTabrixIni::ReadString(IniSection section, IniKey key) const {
  return ReadStringOr(section, key, nullptr);
}

std::string TTabrixIni::ReadStringOr(IniSection section, IniKey key, const char* def) const {
  // With a null default, a missing key and a stored "none" look the same to the caller.
  return ProfileReadString(FilePath(), ini_section_text(section), ini_key_text(key), def ? def : kNone);
}

std::string TTabrixIni::ReadStringByName(IniSection section, std::string_view key) const {
  return ProfileReadString(FilePath(), ini_section_text(section), key, kNone);
}

int TTabrixIni::ReadInt(IniSection section, IniKey key, int def) const {
  return ProfileReadInt(FilePath(), ini_section_text(section), ini_key_text(key), def);
}

std::vector<std::string> TTabrixIni::ReadSection(IniSection section) const {
  std::vector<std::string> lines;
  for (const auto& [key, value] : ProfileReadSection(FilePath(), ini_section_text(section)))
    lines.push_back(key + "=" + value);
  return lines;
}

bool TTabrixIni::WriteString(IniSection section, IniKey key, std::string_view text) {
  return WriteStringByName(section, ini_key_text(key), text);
}

bool TTabrixIni::WriteStringByName(IniSection section, std::string_view key, std::string_view text) {
  return ProfileWriteString(FilePath(), ini_section_text(section), key, text);
}

bool TTabrixIni::WriteInt(IniSection section, IniKey key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool TTabrixIni::RemoveSection(IniSection section) {
  return ProfileRemoveSection(FilePath(), ini_section_text(section));
}

std::string TTabrixIni::ReadScrambled(IniSection section, IniKey key) const {
  const std::optional<std::string> stored =
      ProfileReadOptional(FilePath(), ini_section_text(section), ini_key_text(key));
  // Scrambling doubles the length, so the longest text that can be read back has 49 characters,
  // stored as 98 digits.
  if (!stored || stored->size() >= kScrambledLimit) return std::string();
  return unscramble_setting(*stored);
}

bool TTabrixIni::WriteScrambled(IniSection section, IniKey key, std::string_view text) {
  return WriteString(section, key, scramble_setting(text));
}

TTabrixIni& tabrix_ini() {
  // The language guarantees a single construction even when several threads make the first call.
  static TTabrixIni instance;
  return instance;
}
