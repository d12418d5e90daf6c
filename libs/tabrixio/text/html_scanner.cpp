/*
 * Turns an HTML page into tokens and finds the tables in them. The constructor runs tokenize once,
 * which reduces the page to single characters and start and end tags of known elements, and then
 * discover, which measures each table or preformatted block and keeps those that look like data.
 * table_rows walks the stored tokens again from the chosen table's start token. Both walks must
 * count table rows alike, because first_wide_row from discover is used to skip rows that
 * table_rows returns.
 */
#include "libs/tabrixio/text/html_scanner.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"

using tabrix::common::lower_ascii;

namespace tabrix::io {
namespace {

struct tag_kind {
  const char* name;
  int32_t kind;
  int32_t flags;  // 1 end tag may be omitted, 2 empty element
};

// The kind numbers are used as literals throughout: 6 table, 7 caption, 8 to 10 row and cells, 17
// preformatted block, 18 script.
constexpr tag_kind kTags[] = {{"html", 1, 0}, {"head", 2, 1},  {"body", 3, 1},   {"br", 4, 2},     {"p", 5, 1},
                              {"table", 6, 0}, {"caption", 7, 0}, {"tr", 8, 1}, {"th", 9, 1},     {"td", 10, 1},
                              {"ul", 11, 0},  {"ol", 12, 0},   {"li", 13, 1},   {"dl", 14, 0},    {"dt", 15, 1},
                              {"dd", 16, 1},  {"pre", 17, 0},  {"script", 18, 0}, {"style", 19, 0}};

// Expects a name already in lower case. Null means an unknown tag, which the tokenizer drops.
const tag_kind* find_tag(const std::string& lower_name) {
  for (const tag_kind& t : kTags)
    if (lower_name == t.name) return &t;
  return nullptr;
}

int32_t flags_of(int32_t kind) {
  for (const tag_kind& t : kTags)
    if (t.kind == kind) return t.flags;
  return 0;
}

bool is_html_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

// discover reads the tokens that tokenize leaves, so the order matters.
html_scanner::html_scanner(const std::string& name, const std::string& page) : name_(name) {
  tokenize(page);
  discover();
}

// A single pass over the page: each turn either consumes one piece of markup and continues, or
// falls through to the character data at the bottom. Elements still open are tracked on a stack so
// that omitted end tags can be supplied.
void html_scanner::tokenize(const std::string& page) {
  const size_t n = page.size();
  size_t i = 0;
  std::vector<int32_t> stack;  // open known elements
  int32_t pre_depth = 0;
  // Outside preformatted blocks a run of white space is held back and written as one blank before
  // the next visible character. It is dropped at the start or end of a block, so "<td>  a  b
  // </td>" gives "a b".
  bool blank_pending = false, block_start = true;
  auto fail = [&] { raise(1500, name_); };
  auto push_text = [&](char c) { tokens_.push_back(token{1, 0, c, 1}); };
  // Closes elements from the innermost outwards, down to and including position at, and keeps
  // pre_depth in step.
  auto emit_end_from = [&](size_t at) {
    while (stack.size() > at) {
      tokens_.push_back(token{3, stack.back(), 0, 1});
      if (stack.back() == 17) --pre_depth;
      stack.pop_back();
    }
  };
  // Implied closing: an element of the same kind below only omissible elements closes.
  auto close_same = [&](int32_t kind, bool whole_stack) {
    // With table, tr, td open, a new tr closes the td and the old tr. If a nested table is open
    // inside that td, the search stops there, so the outer row stays open.
    for (size_t k = stack.size(); k-- > 0;) {
      if (stack[k] == kind) {
        emit_end_from(k);
        return true;
      }
      if (!(flags_of(stack[k]) & 1) && !whole_stack) break;
    }
    return false;
  };
  while (i < n) {
    char c = page[i];
    if (c == '<' && i + 1 < n) {
      const char d = page[i + 1];
      if (d == '!') {
        if (page.compare(i, 4, "<!--") == 0) {
          const size_t e = page.find("-->", i + 4);
          if (e == std::string::npos) fail();
          i = e + 3;
        } else if (i + 2 < n && page[i + 2] == '[') {
          // Conditional sections such as "<![endif]>" end at "]>", not at the first '>'.
          const size_t e = page.find("]>", i + 3);
          if (e == std::string::npos) fail();
          i = e + 2;
        } else {
          const size_t e = page.find('>', i + 2);
          if (e == std::string::npos) fail();
          i = e + 1;
        }
        continue;
      }
      if (d == '?') {
        const size_t e = page.find("?>", i + 2);
        if (e == std::string::npos) fail();
        i = e + 2;
        continue;
      }
      const bool end_tag = d == '/';
      size_t j = i + (end_tag ? 2 : 1);
      // A '<' not followed by a letter, as in "a < b", is no tag and falls through to be kept as
      // text.
      if (j < n && std::isalpha(static_cast<unsigned char>(page[j]))) {
        const size_t name_start = j;
        while (j < n && (std::isalnum(static_cast<unsigned char>(page[j])) || page[j] == '-' || page[j] == '.' ||
                         page[j] == ':' || page[j] == '_'))
          ++j;
        const std::string tag = lower_ascii(page.substr(name_start, std::min<size_t>(j - name_start, 64)));
        // Attributes up to '>' (quoted values may hold '>').
        int32_t colspan = 1;
        std::string language;
        bool self_closed = false;
        while (j < n && page[j] != '>') {
          if (is_html_space(static_cast<unsigned char>(page[j]))) {
            ++j;
            continue;
          }
          if (page[j] == '/' && j + 1 < n && page[j + 1] == '>') {
            self_closed = true;
            ++j;
            continue;
          }
          const size_t an = j;
          while (j < n && page[j] != '=' && page[j] != '>' && !is_html_space(static_cast<unsigned char>(page[j]))) ++j;
          const std::string attr = lower_ascii(page.substr(an, j - an));
          while (j < n && is_html_space(static_cast<unsigned char>(page[j]))) ++j;
          std::string value;
          if (j < n && page[j] == '=') {
            ++j;
            while (j < n && is_html_space(static_cast<unsigned char>(page[j]))) ++j;
            if (j < n && (page[j] == '"' || page[j] == '\'')) {
              const char q = page[j];
              const size_t e = page.find(q, j + 1);
              if (e == std::string::npos) fail();
              // Only the stored value is cut at 128 characters; reading still resumes after the
              // closing quote.
              value = page.substr(j + 1, std::min<size_t>(e - j - 1, 128));
              j = e + 1;
            } else {
              const size_t vs = j;
              while (j < n && page[j] != '>' && !is_html_space(static_cast<unsigned char>(page[j]))) ++j;
              value = page.substr(vs, j - vs);
            }
          }
          if (attr == "colspan") colspan = std::atoi(value.c_str());
          if (attr == "language") language = lower_ascii(value);
          if (attr.empty() && j < n && page[j] != '>') ++j;
        }
        if (j >= n) fail();
        i = j + 1;
        const tag_kind* t = find_tag(tag);
        // Unknown tags leave the blank state alone, so "a<b>b</b>" reads as the single word "ab".
        if (!t) continue;
        blank_pending = false;
        block_start = true;
        if (end_tag) {
          // An end tag first looks past omissible elements only. If that fails and its own end tag
          // is required, it searches the whole stack, so "</table>" also closes a list left open
          // in a cell. An unmatched "</td>" is dropped.
          if (!close_same(t->kind, false) && !(t->flags & 1)) close_same(t->kind, true);
          continue;
        }
        // In "<td>1<td>2" the second tag ends the first cell here.
        if (t->flags & 1) close_same(t->kind, false);
        if (t->kind == 18) {
          // Script content is skipped; quoted strings and comments may hold "</script".
          const bool vb = language.rfind("vbscript", 0) == 0;
          const bool js = !vb && (language.empty() || language.rfind("javascript", 0) == 0);
          size_t k = i;
          bool done = false;
          while (k < n) {
            const char ch = page[k];
            // An apostrophe opens a string in JavaScript but starts a comment in VBScript. A
            // missing language counts as JavaScript.
            if (ch == '"' || (js && ch == '\'')) {
              const size_t e = page.find(ch, k + 1);
              if (e == std::string::npos) break;
              k = e + 1;
            } else if ((js && page.compare(k, 2, "//") == 0) || (vb && ch == '\'')) {
              const size_t e = page.find('\n', k);
              k = e == std::string::npos ? n : e + 1;
            } else if (ch == '<' && k + 8 <= n && lower_ascii(page.substr(k, 8)) == "</script") {
              const size_t e = page.find('>', k);
              if (e == std::string::npos) break;
              i = e + 1;
              done = true;
              break;
            } else {
              ++k;
            }
          }
          if (!done) fail();
          continue;
        }
        // Empty elements give a start and end token at once and never enter the stack, so nothing
        // can be nested in them.
        if (t->flags & 2 || self_closed) {
          tokens_.push_back(token{2, t->kind, 0, colspan});
          tokens_.push_back(token{3, t->kind, 0, colspan});
          continue;
        }
        if (stack.size() >= kMaxOpenElements) continue;  // too deep: ignored, never overrun
        stack.push_back(t->kind);
        tokens_.push_back(token{2, t->kind, 0, colspan});
        if (t->kind == 17) {
          ++pre_depth;
          // A '\n' directly after the start tag is dropped, as HTML does, so that it adds no empty
          // first line.
          if (i < n && page[i] == '\n') ++i;
        }
        continue;
      }
    }
    // Character data.
    ++i;
    // A reference that cannot be decoded leaves the '&' as ordinary text, and the characters after
    // it are read normally.
    if (c == '&') {
      size_t e = i;
      if (e < n && page[e] == '#') {
        ++e;
        const bool hex = e < n && (page[e] == 'x' || page[e] == 'X');
        if (hex) ++e;
        const size_t ds = e;
        while (e < n && (hex ? std::isxdigit(static_cast<unsigned char>(page[e])) : std::isdigit(static_cast<unsigned char>(page[e])))) ++e;
        if (e > ds && e < n && page[e] == ';') {
          const long code = std::strtol(page.substr(ds, e - ds).c_str(), nullptr, hex ? 16 : 10);
          // Larger codes stay undecoded. An overflowing number is caught here too, since strtol
          // then returns its largest value.
          if (code >= 0 && code <= 255) {
            i = e + 1;
            if (code >= 128) {
              // Text is UTF-8 inside: a reference to a Latin-1 character gives its two bytes.
              if (blank_pending && pre_depth == 0) push_text(' ');
              blank_pending = false;
              block_start = false;
              // For 233 the bytes are 0xC3 (0xC0 with 233 >> 6 = 3) and 0xA9 (0x80 with the low
              // six bits 0x29).
              push_text(static_cast<char>(0xC0 | (code >> 6)));
              push_text(static_cast<char>(0x80 | (code & 0x3F)));
              continue;
            }
            c = static_cast<char>(code);
          }
        }
      } else {
        static const std::pair<const char*, char> kEntities[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
        for (const auto& [ent, ch] : kEntities) {
          const size_t len = std::strlen(ent);
          // The ';' is optional but the name must end there, so "&amp b" is decoded while
          // "&ampere" is left alone.
          if (page.compare(i, len, ent) == 0 && (i + len >= n || !std::isalnum(static_cast<unsigned char>(page[i + len])))) {
            c = ch;
            i += len;
            if (i < n && page[i] == ';') ++i;
            break;
          }
        }
      }
    } else if (c == '\r') {
      // CR LF and a lone CR both become one '\n', the line end the later passes look for.
      if (i < n && page[i] == '\n') ++i;
      c = '\n';
    } else if (c == '\0') {
      c = ' ';
    }
    // Preformatted text keeps its blanks and line breaks, because its lines and words are counted
    // from them.
    if (pre_depth > 0) {
      push_text(c);
      continue;
    }
    if (is_html_space(static_cast<unsigned char>(c))) {
      if (!block_start) blank_pending = true;
      continue;
    }
    if (blank_pending) push_text(' ');
    blank_pending = false;
    block_start = false;
    push_text(c);
  }
  // Closes what the page left open, so every start token that was pushed has its end token.
  emit_end_from(0);
}

// Measures the candidates in one walk over the tokens. Entry 0 stands for the page itself, and g
// is the index of the innermost table or block open at the moment. A table's cells come from its
// tags, while a block's cells are its blank-separated words.
void html_scanner::discover() {
  std::vector<html_table_entry> all(1);
  all[0].has_text = true;
  int32_t g = 0;
  // Shared by nested tables. A table that contains another is not kept, so the disturbed count of
  // the outer one does no harm.
  int32_t finished_cells = 0;
  bool in_caption = false, in_word = false, in_quotes = false;
  // Lines without words are not counted, so calling this again at once changes nothing.
  auto end_line = [&](html_table_entry& e) {
    if (in_word) ++e.cells_in_row;
    in_word = false;
    if (e.cells_in_row > 0) {
      ++e.rows;
      e.most_cells = std::max(e.most_cells, e.cells_in_row);
      e.fewest_cells = std::min(e.fewest_cells, e.cells_in_row);
    }
    e.cells_in_row = 0;
  };
  for (size_t t = 0; t < tokens_.size(); ++t) {
    const token& k = tokens_[t];
    // This reference goes stale at the push_back below, so the parent must be updated before it.
    html_table_entry& e = all[static_cast<size_t>(g)];
    if (k.type == 1) {
      const unsigned char c = static_cast<unsigned char>(k.ch);
      if (in_caption && e.caption.size() < 199) e.caption.push_back(k.ch);
      if (!is_html_space(c)) e.has_text = true;
      if (e.kind != 17) continue;
      if (c == '\n') {
        // Blanks inside double quotes do not end a word: the line "a b" c, with a and b quoted
        // together, counts as two cells.
        end_line(e);
      } else if (is_html_space(c) && !in_quotes) {
        if (in_word) ++e.cells_in_row;
        in_word = false;
      } else {
        if (c == '"') in_quotes = !in_quotes;
        in_word = true;
      }
      continue;
    }
    const bool start = k.type == 2;
    if ((k.kind == 4 || (k.kind == 5 && start)) && e.kind == 17) {
      end_line(e);
      continue;
    }
    if (k.kind == 6 || k.kind == 17) {
      if (start) {
        if (e.kind == 17) end_line(e);
        html_table_entry child;
        child.kind = k.kind;
        child.token = t;
        child.parent = g;
        // Marks the outer table as a container, which rules it out later. The page itself is
        // therefore a candidate only when it holds no table or block.
        e.has_child = true;
        all.push_back(child);
        g = static_cast<int32_t>(all.size()) - 1;
      } else if (g > 0) {
        if (e.kind == 17) end_line(e);
        e.open = false;
        // -1 means that no row with several cells was seen; 0 means that nothing is to be skipped.
        if (e.first_wide_row == -1) e.first_wide_row = 0;
        g = e.parent;
      }
      continue;
    }
    if (k.kind == 7) in_caption = start;
    if (e.kind != 6) continue;
    if (k.kind == 8) {
      if (start) {
        finished_cells = 0;
      } else {
        // Rows before this one are the count so far. finished_cells counts elements and not spans,
        // so a title cell with colspan 3 does not make its row wide.
        if (finished_cells > 1 && e.first_wide_row == -1) e.first_wide_row = e.rows;
        ++e.rows;
        e.most_cells = std::max(e.most_cells, e.cells_in_row);
        e.fewest_cells = std::min(e.fewest_cells, e.cells_in_row);
        e.cells_in_row = 0;
      }
    } else if (k.kind == 9 || k.kind == 10) {
      if (start) e.cells_in_row += std::max(k.colspan, 1);
      else ++finished_cells;
    }
  }
  end_line(all[0]);
  for (html_table_entry& e : all) {
    if (e.first_wide_row == -1) e.first_wide_row = 0;
    // Widened to 64 bits because a large colspan could overflow the product.
    const int64_t area = static_cast<int64_t>(e.rows) * e.most_cells;
    // Keeps innermost candidates with text, at least two rows and more than four cells. 2 by 2 and
    // 4 by 1 are dropped; 2 by 3 and 5 by 1 are kept.
    if (!e.has_child && e.has_text && e.rows > 1 && std::max(e.rows, e.most_cells) > 2 && area > 4) tables_.push_back(e);
  }
  int64_t best = -1;
  for (size_t i = 0; i < tables_.size(); ++i) {
    // The narrowest row counts, so 10 rows of at least 2 cells (20) beat 6 rows of 3 (18). On a
    // tie the earlier table stays the default.
    const int64_t score = static_cast<int64_t>(tables_[i].rows) * tables_[i].fewest_cells;
    if (score > best) best = score, default_table_ = static_cast<int32_t>(i);
  }
}

// Gives no rows for an index out of range. Table rows come back as cells, but a block's line comes
// back as one string in a row of its own.
std::vector<std::vector<std::string>> html_scanner::table_rows(int32_t index) const {
  std::vector<std::vector<std::string>> rows;
  if (index < 0 || index >= static_cast<int32_t>(tables_.size())) return rows;
  const html_table_entry& e = tables_[static_cast<size_t>(index)];
  // The page has no start token and is read from the first token; other entries begin just after
  // their own.
  const size_t begin = e.kind == 17 && e.parent == -1 ? 0 : e.token + 1;
  int depth = 0;
  bool in_caption = false;
  std::vector<std::string> row;
  std::string cell;
  bool in_cell = false;
  int32_t cell_span = 1;
  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    return s.substr(a);
  };
  if (e.kind == 17) {
    // A block's lines; words are split later at blanks.
    std::string line;
    for (size_t t = begin; t < tokens_.size(); ++t) {
      const token& k = tokens_[t];
      if (k.type == 1) {
        if (k.ch == '\n') rows.push_back({line}), line.clear();
        else line.push_back(k.ch == '\t' ? ' ' : k.ch);
      } else if (k.kind == 4 || (k.kind == 5 && k.type == 2)) {
        rows.push_back({line}), line.clear();
      } else if (k.kind == 17 && k.type == 3 && e.parent != -1) {
        // A kept block holds no other block, so the first such end tag is its own. The page has
        // none and runs to the last token.
        break;
      }
    }
    // A last line without a line break still counts.
    if (!line.empty()) rows.push_back({line});
    return rows;
  }
  for (size_t t = begin; t < tokens_.size(); ++t) {
    const token& k = tokens_[t];
    if (k.type == 1) {
      // Text between cells and in the caption is not data. Tabs and line breaks become blanks
      // because the caller joins cells with tabs and ends rows with line breaks.
      if (in_cell && !in_caption) cell.push_back(k.ch == '\t' || k.ch == '\n' ? ' ' : k.ch);
      continue;
    }
    const bool start = k.type == 2;
    if (k.kind == 6) {
      if (start) ++depth;
      else if (depth-- == 0) break;
      continue;
    }
    if (k.kind == 7) in_caption = start;
    // Keeps the words on both sides of a line break tag apart.
    if (k.kind == 4 && in_cell) cell.push_back(' ');
    if (k.kind == 9 || k.kind == 10) {
      if (start) {
        in_cell = true;
        cell.clear();
        cell_span = k.colspan;
      } else if (in_cell) {
        if (cell_span >= 1) row.push_back(trim(cell));
        // A cell "x" with colspan 3 gives "x" and two empty cells, so the cells after it stay in
        // their columns.
        for (int32_t s = 1; s < cell_span; ++s) row.emplace_back();
        in_cell = false;
      }
    } else if (k.kind == 8) {
      if (start) row.clear();
      else rows.push_back(row), row.clear();
    }
  }
  return rows;
}

}  // namespace tabrix::io
