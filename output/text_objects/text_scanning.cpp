// TextObject: the statement reader of definition texts, find-all and replace-all, and the
// word-list reader behind "@WREAD".
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "core/errors/error_state.h"
#include "output/text_objects/text_object.h"

namespace {

// Entries must be in upper case, because is_statement_line converts the word before the exact
// comparison.
constexpr const char* kNonStatementWords[] = {
    "INST",    "PARAM",   "@PARAM",  "@INST",  "@STACKINST", "ASSIGN",   "@ASSIGN", "@TRACE",
    "@EXCLUDE", "@",      "@SIGNAL", "@STATE", "@EVAR",      "@MPRIOR",  "@VPRIOR", "@ENAME",
    "@LOGL",   "@DERIV",  "@DERIVSTEP", "@BYEQN", "@BYOBS",  "@TEMP",    "@DIAGVECH", "@CCC",
};

bool is_keyword(const std::string& word) {
  for (const char* k : kNonStatementWords)
    if (word == k) return true;
  return false;
}

enum class Separators { Raw, Tab, Comma, Lines };

// Each quote character flips the state, so an unclosed quote hides everything after it.
bool outside_quotes_has(const std::string& text, char c) {
  bool quoted = false;
  for (char t : text) {
    if (t == '"') quoted = !quoted;
    else if (t == c && !quoted) return true;
  }
  return false;
}

// A given format wins over the contents, and one that is not recognised means Lines. Without a
// format, a tab outside quotes is preferred to a comma, so text holding both is split at tabs.
Separators choose_separators(const std::string& format, const std::string& text) {
  std::string f;
  for (char c : format) f += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (f == "RAW") return Separators::Raw;
  if (f == "T" || f == "TAB") return Separators::Tab;
  if (f == "," || f == "C" || f == "COMMA") return Separators::Comma;
  if (!f.empty()) return Separators::Lines;
  if (outside_quotes_has(text, '\t')) return Separators::Tab;
  if (outside_quotes_has(text, ',')) return Separators::Comma;
  return Separators::Lines;
}

bool is_separator(char c, Separators kind) {
  switch (kind) {
    case Separators::Tab: return c == '\t';
    case Separators::Comma: return c == ',';
    case Separators::Lines: return c == '\r' || c == '\n';
    default: return false;
  }
}

// Bytes above 127 count as control bytes (signed characters).
bool low_byte(char c) { return static_cast<signed char>(c) <= 32; }

}  // namespace

// Decides by the first word, in upper case and cut at "(": "param(1) 0.5" gives PARAM and is
// refused, as are blank lines and comments. On success, start and end bound the statement without
// its comment and trailing blanks: "y c x 'note" gives 0 and 5. When the result is false, end is
// not set.
bool is_statement_line(const std::string& line, size_t& start, size_t& end) {
  start = 0;
  while (start < line.size() && line[start] >= 1 && line[start] <= 31) ++start;
  size_t w = start;
  while (w < line.size() && (line[w] == ' ' || line[w] == '\t')) ++w;
  size_t e = w;
  while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e]))) ++e;
  std::string word = line.substr(w, e - w);
  // A line that opens with "(" keeps its word whole; cutting there would leave an empty word and
  // make the line look blank.
  if (!word.empty() && word[0] != '(') word = word.substr(0, word.find('('));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (word.empty() || word[0] == '\'' || is_keyword(word)) return false;
  end = line.find('\'', start);
  if (end == std::string::npos) end = line.size();
  while (end > start + 1 && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return true;
}

// Rewinds to the top before reading; NextStatement alone continues from wherever the cursor
// stands.
const vstring* TextObject::FirstStatement() {
  SetCursor(0);
  return NextStatement();
}

// Skips lines until one holds a statement and returns null at the end of the text. The result
// points to the string NextLine handed out, so copy it before reading on.
const vstring* TextObject::NextStatement() {
  for (const vstring* line = NextLine(false); line; line = NextLine(false)) {
    size_t start = 0, end = 0;
    const std::string text = line->str();
    if (!is_statement_line(text, start, end)) continue;
    // The reader's scratch string takes the statement part.
    vstring& out = const_cast<vstring&>(*line);
    out = vstring(text.substr(start, end - start));
    return line;
  }
  return nullptr;
}

// Collects byte offsets in ascending order; "aa" in "aaaa" is found at 0 and 2. An empty pattern
// finds nothing.
bool TextObject::FindAll(std::string_view pattern, std::vector<int>& positions) const {
  positions.clear();
  if (pattern.empty()) return false;
  // The search ends at the first zero byte, even if the recorded length goes further. strlen
  // depends on a zero byte in data_, which ReplaceAll provides by reserving one byte beyond the
  // text.
  const std::string_view text = Text().substr(0, std::min<size_t>(Text().size(), std::strlen(data_.data())));
  const std::boyer_moore_searcher search(pattern.begin(), pattern.end());
  auto from = text.begin();
  for (;;) {
    const auto [hit, after] = search(from, text.end());
    if (hit == text.end()) break;
    positions.push_back(static_cast<int>(hit - text.begin()));
    from = after;  // occurrences do not overlap
  }
  return !positions.empty();
}

// Offsets refer to the old text, so the result is assembled in a separate string from the
// stretches between matches. Replacing "-" by "--" in "a-b-c" uses offsets 1 and 3 and gives
// "a--b--c". Without a match nothing changes.
void TextObject::ReplaceAll(std::string_view pattern, std::string_view replacement) {
  std::vector<int> at;
  if (!FindAll(pattern, at)) return;
  const std::string_view text = Text();
  std::string out;
  out.reserve(text.size() + at.size() * replacement.size());
  size_t from = 0;
  for (int p : at) {
    out.append(text.substr(from, static_cast<size_t>(p) - from));
    out.append(replacement);
    from = static_cast<size_t>(p) + pattern.size();
  }
  out.append(text.substr(from));
  if (out.empty()) {
    Clear();
    return;
  }
  // A longer replacement keeps the present area if the result and its end byte fit, a shorter one
  // trims the area to exactly that size, and an equal one leaves it. With an area of 10, growing
  // from 4 to 7 bytes stays at 10.
  const size_t area = replacement.size() > pattern.size() ? std::max(data_.size(), out.size() + 1)
                      : replacement.size() < pattern.size() ? out.size() + 1
                                                            : data_.size();
  // Filling with zeros also supplies the end byte after the copied text.
  data_.assign(area, 0);
  std::memcpy(data_.data(), out.data(), out.size());
  len_ = static_cast<uint32_t>(out.size());
}

// Returns the items of a file on one line, separated by spaces and quoted where needed. Lines "x
// y" and "z" give "x y" in quotes followed by a bare z. On failure it returns false with the error
// from ReadFile still set, and result is untouched.
bool read_word_list(std::string& result, const std::string& rawPath, const std::string& format) {
  vstring path(rawPath);
  path.addPathIfNone();
  TextObject file(0, 0);
  if (!file.ReadFile(path.str(), true, false, true)) return false;
  const std::string text(file.Text());
  const Separators kind = choose_separators(format, text);
  if (kind == Separators::Raw) {
    result = text;
    return true;
  }
  result.clear();
  size_t i = 0;
  while (i < text.size()) {
    // Runs of separators are skipped together, so empty fields vanish: "a,,b" yields two items.
    while (i < text.size() && (is_separator(text[i], kind) || low_byte(text[i]) || (kind == Separators::Comma && text[i] == ',')))
      ++i;
    if (i >= text.size()) break;
    const size_t begin = i;
    bool quoted = false, needsQuotes = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      // Quotes remain part of the item, protect separators inside them and force quoting of the
      // output.
      if (c == '"') {
        quoted = !quoted;
        needsQuotes = true;
        continue;
      }
      if (!quoted && is_separator(c, kind)) break;
      if (!quoted && low_byte(c)) needsQuotes = true;
    }
    std::string item;
    for (size_t k = begin; k < i; ++k) {
      const char c = text[k];
      // Inner quotes are doubled, so a field "a,b" that had quotes in the file comes out as
      // """a,b""".
      if (c == '"') {
        item += "\"\"";
      } else if (c == '\r' || c == '\n') {
        // A carriage return and line feed pair counts as one break and becomes a single space.
        if (k + 1 < i && (text[k + 1] == '\r' || text[k + 1] == '\n') && text[k + 1] != c) ++k;
        item += ' ';
      } else if (low_byte(c)) {
        item += ' ';
      } else {
        item += c;
      }
    }
    if (!result.empty()) result += ' ';
    result += needsQuotes ? "\"" + item + "\"" : item;
  }
  return true;
}
