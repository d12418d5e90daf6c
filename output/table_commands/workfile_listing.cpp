#include "output/table_commands/workfile_listing.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/execution_handler.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"

using tabrix::common::char_upper;
using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

// The columns the details view starts with when none are named.
const std::vector<std::string> kDefaultDetailFields = {"TYPE", "LAST_UPDATE", "DESCRIPTION"};

// The page's objects in name order. Names that no user can type ("&&Const") are the page's own
// workings, not shown.
std::vector<const nobject*> listed_objects(const workfile& page) {
  std::vector<const nobject*> objects;
  for (const auto& o : page.Objects())
    if (o && o->GetName().str().rfind("&", 0) != 0) objects.push_back(o.get());
  std::sort(objects.begin(), objects.end(),
            [](const nobject* a, const nobject* b) { return a->GetName().str() < b->GetName().str(); });
  return objects;
}

// One row a object (after a header row unless nohead), each cell computed by cell(object,
// column); printed on the command output and, with out=, kept as a table object.
template <typename Cell>
void show_listing(ExecutionHandler& handler, const CommandParts& parts, workfile& page,
                  const std::vector<const nobject*>& objects, const std::vector<std::string>& headers, Cell cell) {
  const bool header = !parts.options.Has("nohead");
  const int first = header ? 1 : 0;
  const int columns = static_cast<int>(headers.size());
  auto table = std::make_unique<DenseTable>(columns, std::max(first + static_cast<int>(objects.size()), 1));
  const auto put = [&table](int column, int row, const std::string& text) {
    table->SetText(column, row, text);
    table->WriteCellJustification(column, row, cellflag::kJustLeft);
  };
  std::vector<size_t> widest(static_cast<size_t>(columns), 0);
  const auto put_fitted = [&](int column, int row, const std::string& text) {
    put(column, row, text);
    widest[static_cast<size_t>(column)] = std::max(widest[static_cast<size_t>(column)], text.size());
  };
  for (int c = 0; header && c < columns; ++c) put_fitted(c, 0, headers[static_cast<size_t>(c)]);
  for (size_t i = 0; i < objects.size(); ++i)
    for (int c = 0; c < columns; ++c) put_fitted(c, first + static_cast<int>(i), cell(*objects[i], c));
  // A column is widened (never narrowed) to its longest text and a gap: widths are tenths of a character.
  for (int c = 0; c < columns; ++c)
    table->SetColWidth(c, std::max(table->GetColWidth(c), static_cast<int>(widest[static_cast<size_t>(c)] + 2) * 10));
  handler.Context().Host().Present(*table, ObjectView{});
  const std::string out = upper_ascii(parts.options.Value("out"));
  if (out.empty() || ErrorCode()) return;
  if (object_cmd::place_replacing(page, *table, out)) table.release();
}

// The positional part of a details text and its "@SORT"/"@ORDER" value: a piece starting with
// "@" runs to the next "@" outside double quotes. Other keywords are passed over.
void split_detail_clauses(const std::string& text, std::string& positional, std::string& sortKey) {
  std::vector<std::string> pieces(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == '@' && !quoted) pieces.emplace_back();
    pieces.back() += c;
  }
  positional = trim_spaces_and_tabs(pieces.front());
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    const size_t blank = piece.find_first_of(" \t");
    const std::string keyword = upper_ascii(piece.substr(0, blank));
    if (keyword == "@SORT" || keyword == "@ORDER")
      sortKey = blank == std::string::npos ? std::string() : trim_spaces_and_tabs(piece.substr(blank));
  }
}

// "Last_update" for LAST_UPDATE: the header of a detail column.
std::string column_header(const std::string& field) {
  std::string text = lower_ascii(field);
  if (!text.empty()) text[0] = char_upper(text[0]);
  return text;
}

std::string detail_value(const nobject& obj, const std::string& field) {
  return upper_ascii(field) == "NAME" ? obj.GetName().str() : obj.AttributeText(vstring(field)).str();
}

// Sorted by the text of the key's column ignoring case ("-key" descending), ties in name order.
void sort_by_key(std::vector<const nobject*>& objects, std::string key) {
  const bool descending = !key.empty() && key.front() == '-';
  if (descending) key.erase(0, 1);
  key = trim_spaces_and_tabs(key);
  if (key.empty()) return;
  std::stable_sort(objects.begin(), objects.end(), [&](const nobject* a, const nobject* b) {
    const std::string x = upper_ascii(detail_value(*a, key)), y = upper_ascii(detail_value(*b, key));
    return descending ? y < x : x < y;
  });
}

}  // namespace

void wfdir_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (!words.empty() && !select_open_workfile(vstring(words.front()))) return;
  workfile* page = current_workfile();
  if (!page) return;
  show_listing(handler, parts, *page, listed_objects(*page), {"Name", "Type"},
               [](const nobject& obj, int column) {
                 return column == 0 ? obj.GetName().str() : upper_ascii(obj.TypeWord().str());
               });
}

void wfdetails_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  std::string text = parts.rest;
  const std::vector<std::string> words = split_command_words(text);
  if (!words.empty() && words.front().front() != '@' && find_open_workbook(vstring(words.front())) &&
      select_open_workfile(vstring(words.front())))
    text = trim_spaces_and_tabs(text.substr(text.find(words.front()) + words.front().size()));
  std::string positional, sortKey;
  split_detail_clauses(text, positional, sortKey);
  std::vector<std::string> fields;
  for (std::string word : split_command_words(positional)) {
    word = trim_spaces_and_tabs(word.substr(0, word.find('(')));  // "description(30)": a width, not shown here
    if (!word.empty() && upper_ascii(word) != "NAME") fields.push_back(word);
  }
  if (fields.empty()) fields = kDefaultDetailFields;
  workfile* page = current_workfile();
  if (!page) return;
  std::vector<const nobject*> objects = listed_objects(*page);
  sort_by_key(objects, sortKey);
  std::vector<std::string> headers = {"Name"};
  for (const std::string& field : fields) headers.push_back(column_header(field));
  show_listing(handler, parts, *page, objects, headers, [&fields](const nobject& obj, int column) {
    return column == 0 ? obj.GetName().str() : detail_value(obj, fields[static_cast<size_t>(column - 1)]);
  });
}
