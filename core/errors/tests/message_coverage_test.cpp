// Every error code that the program raises must be a code of the message table with a text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/message_table.h"

#ifndef TABRIX_SOURCE_DIR
#error "TABRIX_SOURCE_DIR must name the source tree"
#endif

namespace {

namespace fs = std::filesystem;

struct Raise {
  std::string where;
  std::string code;  // a number or a named constant
};

bool skipped_directory(const fs::path& p) {
  const std::string name = p.filename().string();
  // Tests raise made-up codes; the libraries keep their own message tables.
  return name == "tests" || name == "libs" || name == ".git" || name.rfind("build", 0) == 0 ||
         name == "bench";
}

std::vector<fs::path> sources() {
  std::vector<fs::path> out;
  const fs::path root(TABRIX_SOURCE_DIR);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && skipped_directory(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) out.push_back(it->path());
  }
  return out;
}

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The codes the table names (from the data file itself, the source of the generated header).
std::map<std::string, int> table_names() {
  std::map<std::string, int> names;
  std::istringstream in(read(fs::path(TABRIX_SOURCE_DIR) / "core/errors/messages.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    names[line.substr(a + 1, b - a - 1)] = std::stoi(line.substr(0, a));
  }
  return names;
}

// Codes that are never shown: none, already reported, cancelled, sticky.
bool unshown(int code) { return code == 0 || code == kErrSilent || code == kErrCancelled || code == kErrSticky; }
// The text a code shows with: 200 and 500-599 show the internal error's.
int shown_as(int code) { return (code == 200 || (code >= 500 && code < 600)) ? kErrInternal : code; }

}  // namespace

TEST(MessageCoverage, EveryRaisedCodeHasAText) {
  const std::regex raise(R"(\bSetError(?:Text|TextC)?\s*\(\s*([0-9]+|kErr[A-Za-z0-9_]+)\s*[,)])");
  const std::map<std::string, int> names = table_names();
  ASSERT_FALSE(names.empty());
  std::vector<Raise> raises;
  for (const fs::path& p : sources()) {
    const std::string text = read(p);
    for (std::sregex_iterator m(text.begin(), text.end(), raise), e; m != e; ++m) {
      const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + m->position(), '\n'));
      raises.push_back({p.lexically_relative(TABRIX_SOURCE_DIR).string() + ":" + std::to_string(line), (*m)[1]});
    }
  }
  ASSERT_FALSE(raises.empty());
  int checked = 0;
  for (const Raise& r : raises) {
    int code;
    if (std::isdigit(static_cast<unsigned char>(r.code[0]))) {
      code = std::stoi(r.code);
    } else {
      auto it = names.find(r.code);
      ASSERT_NE(it, names.end()) << r.code << " raised at " << r.where << " is not a name of the table";
      code = it->second;
    }
    if (unshown(code)) continue;
    ++checked;
    EXPECT_NE(message_text(2000 + shown_as(code)), nullptr) << "code " << code << " raised at " << r.where;
  }
  EXPECT_GT(checked, 0);
}

// A code without a text of its own must still show something: it is never shown, or it shows
// as the internal error.
TEST(MessageCoverage, CodesWithoutTextsAreUnshownOrInternal) {
  for (const auto& [name, code] : table_names()) {
    if (message_text(2000 + code) != nullptr || unshown(code)) continue;
    EXPECT_EQ(shown_as(code), kErrInternal) << name << " (" << code << ") has no text";
  }
}

TEST(MessageTable, KnownTexts) {
  EXPECT_STREQ(message_text(2006), "is not defined");
  EXPECT_STREQ(message_text(2068), " function given an out of range argument");
  EXPECT_STREQ(message_text(2500), "Internal Error");
  EXPECT_STREQ(message_text(4006), "can only be used in programs");
  EXPECT_EQ(message_text(2000), nullptr);
  EXPECT_EQ(message_text(1999), nullptr);
  // Escapes of the data file become real line breaks.
  EXPECT_NE(std::string(message_text(2034)).find("\n\n"), std::string::npos);
  for (int i = 1; i < message_count(); ++i) EXPECT_LT(message_id_at(i - 1), message_id_at(i));
}
