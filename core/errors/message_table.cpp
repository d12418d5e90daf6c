/*
 * Looks up message texts by id in a table built into the program. The assembler places the raw TSV
 * bytes between two symbols, and the first lookup parses them into id and text pairs sorted by id.
 * Later calls search that same vector, which is not changed again, so returned text pointers stay
 * valid while the program runs.
 */
#include "core/errors/message_table.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// messages.tsv is assembled into the program as it stands; it is parsed once, on first use.
#ifndef TABRIX_MESSAGES_TSV
#error "TABRIX_MESSAGES_TSV must name core/errors/messages.tsv"
#endif

// The final zero byte lies after the end symbol and is not parsed; .previous returns to the
// section in use before.
asm(".section .rodata\n"
    ".balign 16\n"
    ".global tabrix_messages_tsv_begin\n"
    ".hidden tabrix_messages_tsv_begin\n"
    "tabrix_messages_tsv_begin:\n"
    ".incbin \"" TABRIX_MESSAGES_TSV "\"\n"
    ".global tabrix_messages_tsv_end\n"
    ".hidden tabrix_messages_tsv_end\n"
    "tabrix_messages_tsv_end:\n"
    ".byte 0\n"
    ".previous\n");

extern "C" const char tabrix_messages_tsv_begin[];
extern "C" const char tabrix_messages_tsv_end[];

namespace {

using Entry = std::pair<int, std::string>;

std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both characters of a known escape are consumed together, so two backslashes followed by n
    // give a backslash and an n, not a line break. Unknown escapes and a lone last backslash stay
    // as written.
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : (n == 't' ? '\t' : '\\');
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::vector<Entry> parse() {
  std::vector<Entry> table;
  std::string_view all(tabrix_messages_tsv_begin,
                       static_cast<size_t>(tabrix_messages_tsv_end - tabrix_messages_tsv_begin));
  while (!all.empty()) {
    const size_t eol = all.find('\n');
    std::string_view line = all.substr(0, eol);
    // A last line without a line break is still parsed, and emptying the view then ends the loop.
    all = eol == std::string_view::npos ? std::string_view() : all.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // code, name, text; the name is for the generated header only.
    const size_t tab = line.find('\t');
    const size_t nameEnd = tab == std::string_view::npos ? tab : line.find('\t', tab + 1);
    if (nameEnd == std::string_view::npos) continue;
    const int code = std::atoi(std::string(line.substr(0, tab)).c_str());
    // Further tabs belong to the text, since only the first two separate fields.
    const std::string_view text = line.substr(nameEnd + 1);
    // atoi gives 0 for a field that is no number, so such lines are dropped here; "-" marks a code
    // without text.
    if (code <= 0 || text == "-") continue;
    table.emplace_back(2000 + code, unescape(text));
  }
  // lower_bound needs this order. Equal ids would end up in no fixed order, so a code should occur
  // once.
  std::sort(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
  return table;
}

const std::vector<Entry>& entries() {
  static const std::vector<Entry> table = parse();
  return table;
}

}  // namespace

const char* message_text(int id) {
  const std::vector<Entry>& t = entries();
  auto it = std::lower_bound(t.begin(), t.end(), id, [](const Entry& e, int v) { return e.first < v; });
  // lower_bound may stop at the next larger id, hence the test for equality.
  return (it != t.end() && it->first == id) ? it->second.c_str() : nullptr;
}

int message_count() { return static_cast<int>(entries().size()); }

int message_id_at(int i) {
  const std::vector<Entry>& t = entries();
  // 0 cannot be mistaken for an id, as stored ids start at 2001.
  return (i >= 0 && static_cast<size_t>(i) < t.size()) ? t[static_cast<size_t>(i)].first : 0;
}
