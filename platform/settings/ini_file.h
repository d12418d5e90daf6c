#pragma once
// IniFile: the text of a profile (INI) file held line by line, so that a rewrite keeps the order
// of sections and keys, comments and blank lines exactly as they were.
//
// Rules (those of the Windows profile files the program's settings use):
//  - "[name]" starts a section; "key=value" is an entry; lines starting with ';' or '#' are
//    comments. Lines before the first section header belong to no section and are kept as they are.
//  - Section and key names compare ignoring ASCII case; names and values are trimmed of blanks.
//  - A value enclosed in a pair of double or single quotes is read without them.
//  - The first entry of a key wins; a section that appears twice is searched in file order.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IniFile {
public:
  using Entry = std::pair<std::string, std::string>;

  IniFile() = default;
  static IniFile Parse(std::string_view text);
  // The file's text: unchanged lines as they were read, changed or new ones as "key=value".
  std::string Serialize() const;

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Sets the value of the key's first entry, or appends an entry after the section's last one
  // (and the section at the end of the file when it is missing).
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes every entry of the key in the section; false when there was none.
  bool RemoveKey(std::string_view section, std::string_view key);
  // Removes every section of the name with its lines; false when there was none.
  bool RemoveSection(std::string_view section);

  bool HasSection(std::string_view section) const;
  // The section's entries in file order (duplicates included), values unquoted.
  std::vector<Entry> SectionEntries(std::string_view section) const;
  // Section names in file order, each once (as first spelled).
  std::vector<std::string> SectionNames() const;

private:
  struct Line {
    std::string text;   // the line as it stands in the file
    std::string key;    // trimmed key of an entry line; empty for other lines
    std::string value;  // trimmed, unquoted value of an entry line
    bool isEntry = false;
  };
  struct Section {
    std::string name;  // empty for the lines before the first header
    bool hasHeader = false;
    std::vector<Line> lines;
  };

  Section* FindSection(std::string_view name);
  Line* FindEntry(std::string_view section, std::string_view key);
  const Line* FindEntry(std::string_view section, std::string_view key) const;

  std::vector<Section> sections_;
};
