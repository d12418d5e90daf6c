/*
 * Pins down how IniFile parses, looks up, edits and writes back text. Several tests start from
 * kSample, whose odd spacing, quotes, duplicates and repeated section feed the lookup and rewrite
 * checks. The rewrite tests compare the whole output, so a lost comment or a moved line shows up
 * as a failure.
 */
#include "platform/settings/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const char* kSample =
    "; top comment\n"
    "[Options]\n"
    "DateFormat=1\n"
    "  Proxy Server =  host:8080  \n"
    "Quoted=\"a b \"\n"
    "Single='x'\n"
    "Dup=first\n"
    "Dup=second\n"
    "# hash comment\n"
    "NoEquals\n"
    "Empty=\n"
    "\n"
    "[Position]\n"
    "X_6=10\n"
    "[options]\n"
    "Late=yes\n";

struct LookupCase {
  const char* section;
  const char* key;
  // nullopt means the key must be absent, which differs from a key with an empty value.
  std::optional<std::string> expected;
};

TEST(IniFileLookup, ReadsAsProfileFilesDo) {
  const IniFile ini = IniFile::Parse(kSample);
  const LookupCase cases[] = {
      {"Options", "DateFormat", "1"},
      {"OPTIONS", "dateformat", "1"},           // names ignore case
      {"Options", "proxy server", "host:8080"}, // key and value trimmed
      {" Options ", " Proxy Server ", "host:8080"},
      {"Options", "Quoted", "a b "},            // one pair of quotes removed
      {"Options", "Single", "x"},
      {"Options", "Dup", "first"},              // the first of duplicate keys wins
      {"Options", "Empty", ""},
      {"Options", "NoEquals", std::nullopt},    // not an entry
      {"Options", "; top comment", std::nullopt},
      {"Options", "Late", "yes"},               // a repeated section is searched too
      {"Options", "X_6", std::nullopt},         // keys belong to their section
      {"Position", "X_6", "10"},
      {"Missing", "X_6", std::nullopt},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.Get(c.section, c.key), c.expected);
  }
}

TEST(IniFileRewrite, UnchangedFileSerialisesAsRead) {
  // Untrimmed blanks, quotes and lines that are no entries must come back byte for byte.
  EXPECT_EQ(IniFile::Parse(kSample).Serialize(), kSample);
  // Carriage returns are the exception: CRLF input is written with LF.
  EXPECT_EQ(IniFile::Parse("[A]\r\nk=v\r\n").Serialize(), "[A]\nk=v\n");
}

TEST(IniFileRewrite, SetKeepsOrderAndComments) {
  IniFile ini = IniFile::Parse(kSample);
  ini.Set("options", "DATEFORMAT", "2");        // existing key: value replaced in place
  ini.Set("Options", "Dup", "changed");         // only the first duplicate changes
  // It lands in the first Options block, ahead of the blank line that ends it, not in the later
  // options block.
  ini.Set("Options", "New Key", "n");           // new key after the section's last entry
  ini.Set("History", "F0", "\"c:/a b.wf1\"");   // new section at the end
  EXPECT_EQ(ini.Serialize(),
            "; top comment\n"
            "[Options]\n"
            "DateFormat=2\n"
            "  Proxy Server =  host:8080  \n"
            "Quoted=\"a b \"\n"
            "Single='x'\n"
            "Dup=changed\n"
            "Dup=second\n"
            "# hash comment\n"
            "NoEquals\n"
            "Empty=\n"
            "New Key=n\n"
            "\n"
            "[Position]\n"
            "X_6=10\n"
            "[options]\n"
            "Late=yes\n"
            "[History]\n"
            "F0=\"c:/a b.wf1\"\n");
  EXPECT_EQ(ini.Get("History", "F0"), "c:/a b.wf1");
}

TEST(IniFileRewrite, LineBreaksInValuesStayOnOneLine) {
  IniFile ini;
  // A raw line break would make "two" a line of its own and cut it from the value, so it becomes a
  // blank.
  ini.Set("S", "k", "one\ntwo");
  EXPECT_EQ(ini.Serialize(), "[S]\nk=one two\n");
  EXPECT_EQ(IniFile::Parse(ini.Serialize()).Get("S", "k"), "one two");
}

TEST(IniFileRemove, KeysAndSections) {
  IniFile ini = IniFile::Parse(kSample);
  EXPECT_TRUE(ini.RemoveKey("OPTIONS", "dup"));
  EXPECT_FALSE(ini.Get("Options", "Dup").has_value());  // every duplicate goes
  EXPECT_FALSE(ini.RemoveKey("Options", "Dup"));
  EXPECT_TRUE(ini.RemoveSection("options"));            // both spellings of the section
  EXPECT_FALSE(ini.HasSection("Options"));
  EXPECT_EQ(ini.Get("Position", "X_6"), "10");
  // Removing a section also takes its comments and stray lines; the top comment stays because it
  // stands before the first header.
  EXPECT_EQ(ini.Serialize(), "; top comment\n[Position]\nX_6=10\n");
}

TEST(IniFileSections, EntriesAndNames) {
  const IniFile ini = IniFile::Parse(kSample);
  const auto entries = ini.SectionEntries("Options");
  // Seven entries come from the first block, both Dup lines and Empty included, and Late from the
  // second; comments and NoEquals do not count.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[1], (IniFile::Entry{"Proxy Server", "host:8080"}));
  EXPECT_EQ(entries[5], (IniFile::Entry{"Dup", "second"}));
  EXPECT_EQ(entries[7], (IniFile::Entry{"Late", "yes"}));
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Options", "Position"}));
  EXPECT_TRUE(IniFile::Parse("").SectionEntries("Options").empty());
}

TEST(IniFileParse, ByteOrderMarkAndUnclosedHeader) {
  // The input starts with the UTF-8 byte order mark, which must be skipped for the header's
  // bracket to be seen at the start of the line.
  const IniFile ini = IniFile::Parse("\xEF\xBB\xBF[A\nk=v\n");
  EXPECT_EQ(ini.Get("A", "k"), "v");
}

}  // namespace
