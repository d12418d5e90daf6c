/*
 * Parses INI text into sections of lines, answers lookups from them and writes the lines back out.
 * Each line keeps its text beside the parsed key and value; Serialize uses only the text while
 * lookups use only the parsed parts, so an edit must change both together. A header is itself the
 * first line of its section, and the lines before any header sit in a leading section without one,
 * which name lookups skip. Single-value lookups scan from the front and stop at the first match.
 */
#include "platform/settings/ini_file.h"

#include <algorithm>

#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_blanks_and_line_ends;

namespace {

// Strips one pair only, and only when both ends are the same quote: "a" gives a, while "a' stays
// as it is.
std::string_view Unquote(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

// Values and keys must stay on their line; line breaks inside them become blanks.
std::string OneLine(std::string_view s) {
  std::string out(s);
  std::replace_if(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return out;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Lines ahead of the first header need a section to go to, and back() below needs one to exist.
  ini.sections_.push_back(Section{});
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string t = trim_blanks_and_line_ends(raw);
    if (!t.empty() && t.front() == '[') {
      const size_t close = t.find(']');
      Section s;
      // In "[name] ; note" the ] is at 5, so 4 characters from 1 give name; without a ] the rest
      // of the line is the name.
      s.name = trim_blanks_and_line_ends(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      s.hasHeader = true;
      s.lines.push_back(Line{std::string(raw), {}, {}, false});
      ini.sections_.push_back(std::move(s));
      continue;
    }
    Line line{std::string(raw), {}, {}, false};
    const size_t eq = t.find('=');
    // Comments and lines without a key, such as "=5", are kept as plain text with isEntry false.
    if (!t.empty() && t.front() != ';' && t.front() != '#' && eq != std::string::npos &&
        eq > 0) {
      line.key = trim_blanks_and_line_ends(t.substr(0, eq));
      line.value = std::string(Unquote(trim_blanks_and_line_ends(t.substr(eq + 1))));
      line.isEntry = !line.key.empty();
    }
    ini.sections_.back().lines.push_back(std::move(line));
  }
  return ini;
}

std::string IniFile::Serialize() const {
  std::string out;
  for (const Section& s : sections_)
    for (const Line& l : s.lines) {
      // Parse took the line ends off, so each line gets a plain newline here, the last one too.
      out += l.text;
      out += '\n';
    }
  return out;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  for (Section& s : sections_)
    if (s.hasHeader && equal_ignoring_case(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Line* IniFile::FindEntry(std::string_view section, std::string_view key) const {
  const std::string k = trim_blanks_and_line_ends(key);
  for (const Section& s : sections_) {
    if (!s.hasHeader || !equal_ignoring_case(s.name, trim_blanks_and_line_ends(section))) continue;
    for (const Line& l : s.lines)
      if (l.isEntry && equal_ignoring_case(l.key, k)) return &l;
  }
  return nullptr;
}

IniFile::Line* IniFile::FindEntry(std::string_view section, std::string_view key) {
  // Reuses the const search; casting const away is valid because this overload runs on a non-const
  // object.
  return const_cast<Line*>(static_cast<const IniFile*>(this)->FindEntry(section, key));
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Line* l = FindEntry(section, key);
  if (!l) return std::nullopt;
  return l->value;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string k = OneLine(trim_blanks_and_line_ends(key));
  const std::string v = OneLine(value);
  if (Line* l = FindEntry(section, k)) {
    // Keeps the key as the file spells it and changes only the value.
    l->text = l->key + "=" + v;
    // The parsed value is trimmed and unquoted as in Parse, so a value set with quotes reads back
    // without them at once.
    l->value = std::string(Unquote(trim_blanks_and_line_ends(v)));
    return;
  }
  Section* s = FindSection(trim_blanks_and_line_ends(section));
  if (!s) {
    Section fresh;
    fresh.name = OneLine(trim_blanks_and_line_ends(section));
    fresh.hasHeader = true;
    fresh.lines.push_back(Line{"[" + fresh.name + "]", {}, {}, false});
    sections_.push_back(std::move(fresh));
    s = &sections_.back();
  }
  // After the last entry, so that blank lines and comments before the next section stay there.
  size_t at = 1;
  // With the lines header, a=1, comment, blank, at ends as 2 and the new entry goes right after
  // a=1; with no entries it stays 1, just below the header.
  for (size_t i = 0; i < s->lines.size(); ++i)
    if (s->lines[i].isEntry) at = i + 1;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at),
                  Line{k + "=" + v, k, std::string(Unquote(trim_blanks_and_line_ends(v))), true});
}

bool IniFile::RemoveKey(std::string_view section, std::string_view key) {
  bool removed = false;
  const std::string k = trim_blanks_and_line_ends(key);
  for (Section& s : sections_) {
    if (!s.hasHeader || !equal_ignoring_case(s.name, trim_blanks_and_line_ends(section))) continue;
    const auto before = s.lines.size();
    std::erase_if(s.lines, [&](const Line& l) { return l.isEntry && equal_ignoring_case(l.key, k); });
    removed = removed || s.lines.size() != before;
  }
  return removed;
}

bool IniFile::RemoveSection(std::string_view section) {
  const auto before = sections_.size();
  // The header is one of its section's lines, so it goes too; the leading section without a header
  // is never removed.
  std::erase_if(sections_, [&](const Section& s) {
    return s.hasHeader && equal_ignoring_case(s.name, trim_blanks_and_line_ends(section));
  });
  return sections_.size() != before;
}

bool IniFile::HasSection(std::string_view section) const {
  return std::any_of(sections_.begin(), sections_.end(), [&](const Section& s) {
    return s.hasHeader && equal_ignoring_case(s.name, trim_blanks_and_line_ends(section));
  });
}

std::vector<IniFile::Entry> IniFile::SectionEntries(std::string_view section) const {
  std::vector<Entry> out;
  for (const Section& s : sections_) {
    if (!s.hasHeader || !equal_ignoring_case(s.name, trim_blanks_and_line_ends(section))) continue;
    for (const Line& l : s.lines)
      if (l.isEntry) out.emplace_back(l.key, l.value);
  }
  return out;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  for (const Section& s : sections_) {
    if (!s.hasHeader) continue;
    // Compares ignoring case, so a later [FOO] after [foo] adds nothing.
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&](const std::string& n) { return equal_ignoring_case(n, s.name); });
    if (!seen) out.push_back(s.name);
  }
  return out;
}
