/*
 * Turns the text of file option settings into a filled text_layout and returns the settings in a
 * normalized form. parse_file_options is the driver: split_file_options breaks the text into a
 * map, unknown names are refused, synonyms are folded, and the options are then interpreted in a
 * fixed order in which the file type steers the record type, and both steer later defaults. Many
 * defaults are written back into the map, so the normalized text spells them out. split_name_list
 * and parse_column_ranges decode the list-valued options. Bad input ends in raise, with different
 * codes for syntax, unknown names, bad values and conflicting settings.
 */
#include "libs/tabrixio/text/file_options.h"

#include <cctype>
#include <cstdlib>

#include "libs/common/calendar/date_text.h"
#include "libs/tabrixio/framework/format_table.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/text/format_selection.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_white_space;

namespace tabrix::io {
namespace {

// Serves both as the list of accepted names and as the order of the normalized text. A keyword
// missing here is refused with 1923 even if code below handles it.
constexpr const char* kKeywords[] = {
    "ftype",  "rectype",      "reclen",  "reclines", "recfields", "skip",     "skiprow",   "comment",
    "emptylines", "tabwidth", "eolpad",  "fieldtype", "quotes",   "singlequote", "trim",    "delim",
    "d",      "custom",       "mult",    "endian",   "string",    "fpoint",   "float",     "datefmt",
    "format", "fformat",      "cformat", "rformat",  "names",     "descriptions", "colhead", "label",
    "nonames", "namepos",     "na",      "scan",     "firstobs",  "lastobs",  "eoltype",   "badfield",
    "rawfields", "byrow",     "types",   "colheadnames", "lastcol", "emptycol"};

// The cast is needed because isspace is undefined for negative char values, which bytes from 0x80
// up can be.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

[[noreturn]] void syntax(const std::string& text) { raise(1921, text); }
[[noreturn]] void bad_value(const std::string& name, const std::string& value) { raise(1924, name + "=" + value); }
[[noreturn]] void bad_settings(const std::string& text) { raise(1925, text); }

// Leading decimal digits; 0 when there are none.
int64_t leading_int(const std::string& v) {
  int64_t n = 0;
  for (char c : v) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + (c - '0');
    // Stopping past this bound keeps a long run of digits from overflowing the 64-bit value. Text
    // after the digits is ignored, so "12abc" gives 12.
    if (n > 4000000000LL) break;
  }
  return n;
}

// A date format is valid when the date library can write a date with it.
bool valid_date_format(const std::string& pattern) {
  char buffer[256];
  int used = 0;
  const cal::DateTextStatus s = cal::format_date(730000, 0, pattern.c_str(), buffer, sizeof buffer, &used, nullptr, false);
  // A full buffer still counts as valid: the pattern was understood and just its result was too
  // long for the probe.
  return s == cal::DateTextStatus::kOk || s == cal::DateTextStatus::kBufferFull;
}

bool starts_with_digit(const std::string& v) { return !v.empty() && std::isdigit(static_cast<unsigned char>(v[0])); }

// Reads and edits the caller's map in place, so set and erase also shape the normalized text built
// from that map at the end.
class option_reader {
 public:
  explicit option_reader(option_map& m) : map_(m) {}
  bool has(const char* name) const { return map_.count(name) != 0; }
  // at() throws std::out_of_range for an absent name, so callers test has() first.
  const std::string& value(const char* name) const { return map_.at(name); }
  std::string word(const char* name) const { return lower_ascii(value(name)); }
  void set(const char* name, const std::string& v) { map_[name] = v; }
  void erase(const char* name) { map_.erase(name); }

 private:
  option_map& map_;
};

}  // namespace

void split_file_options(option_map& map, const std::string& text) {
  const size_t n = text.size();
  size_t i = 0;
  auto skip_white = [&] {
    while (i < n && is_space(text[i])) ++i;
  };
  while (i < n) {
    skip_white();
    // Reached when blanks are all that is left, as in a text of spaces or after a comma followed
    // by a blank. A comma as the very last character just ends the loop.
    if (i >= n) syntax("unexpected character '' in file option settings");
    if (!(std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_'))
      syntax(std::string("unexpected character '") + text[i] + "' in file option settings");
    size_t start = i;
    while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
    // Names are stored in lower case, so "Delim" and "delim" are the same option.
    const std::string name = lower_ascii(text.substr(start, i - start));
    skip_white();
    if (i < n && text[i] == '=') {
      ++i;
      skip_white();
      std::string value;
      if (i >= n) syntax("no option value found for file option '" + name + "='");
      const char v = text[i];
      if (v == '"' || v == '\'') {
        size_t j = i + 1;
        size_t close = std::string::npos;
        while (j < n) {
          if (text[j] == v) {
            // A doubled quote does not close the value and both characters stay in it;
            // split_name_list later folds doubled double quotes into one.
            if (j + 1 < n && text[j + 1] == v) {
              j += 2;
              continue;
            }
            close = j;
            break;
          }
          ++j;
        }
        if (close == std::string::npos) syntax("matching end quote not found while processing file option '" + name + "='");
        // The quotes are removed when they enclose the whole value. In "a"b the closing quote is
        // followed by more text, so the value runs to the next blank or comma and keeps its
        // quotes.
        if (close + 1 >= n || is_space(text[close + 1]) || text[close + 1] == ',') {
          value = text.substr(i + 1, close - i - 1);
          i = close + 1;
        } else {
          size_t k = i;
          while (k < n && !is_space(text[k]) && text[k] != ',') ++k;
          value = text.substr(i, k - i);
          i = k;
        }
      } else if (v == '(') {
        int depth = 0;
        size_t j = i;
        bool in_quote = false;
        size_t close = std::string::npos;
        for (; j < n; ++j) {
          const char c = text[j];
          if (in_quote) {
            // Parentheses inside double quotes do not count toward the depth, and a doubled quote
            // stays within the quoted part.
            if (c == '"') {
              if (j + 1 < n && text[j + 1] == '"') ++j;
              else in_quote = false;
            }
            continue;
          }
          if (c == '"') in_quote = true;
          else if (c == '(') ++depth;
          else if (c == ')' && --depth == 0) {
            close = j;
            break;
          }
        }
        if (close == std::string::npos) syntax("matching end paren not found while processing file option '" + name + "='");
        // The outer parentheses stay in the value. The list parsers strip them, and the normalized
        // text relies on them to leave such a value unquoted.
        value = text.substr(i, close - i + 1);
        i = close + 1;
      } else if ((std::isprint(static_cast<unsigned char>(v)) || (static_cast<unsigned char>(v) & 0x80)) && v != ',') {
        size_t k = i;
        // A semicolon does not end a bare value, which is what lets delim=; work. Bytes from 0x80
        // up are accepted whatever the locale says is printable.
        while (k < n && !is_space(text[k]) && text[k] != ',' &&
               (std::isprint(static_cast<unsigned char>(text[k])) || (static_cast<unsigned char>(text[k]) & 0x80)))
          ++k;
        value = text.substr(i, k - i);
        i = k;
      } else {
        syntax(std::string("unexpected character '") + v + "' in file option settings");
      }
      skip_white();
      // The last non-empty value of a repeated option wins; an empty one, from name="", does not
      // replace an earlier value.
      if (!value.empty() || !map.count(name)) map[name] = value;
    } else if (!map.count(name)) {
      map[name] = std::string();
    }
    // The separator is optional, since blanks alone also part two options.
    if (i < n && (text[i] == ',' || text[i] == ';')) ++i;
  }
}

std::vector<std::string> split_name_list(const std::string& raw, bool commas_only) {
  std::string text = trim_white_space(raw);
  // One enclosing pair of parentheses is dropped, so (a, b) and a, b give the same list.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  std::vector<std::string> out;
  std::string item;
  bool in_quote = false, quoted = false;
  auto flush = [&] {
    std::string t = quoted ? item : (commas_only ? item : trim_white_space(item));
    if (!commas_only || quoted) {
      // Blanks around an unquoted item do not belong to it.
    }
    // An empty unquoted item is dropped and a quoted one is kept: a,,"" gives "a" and an empty
    // string.
    if (!t.empty() || quoted) out.push_back(t);
    item.clear();
    quoted = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quote) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') item.push_back('"'), ++i;
        else in_quote = false;
      } else {
        item.push_back(c);
      }
    } else if (c == '"') {
      in_quote = quoted = true;
      // Whatever came before the opening quote is discarded, including the blanks after a comma.
      item.clear();
    } else if (c == ',' || (!commas_only && c == ' ' && !quoted && !trim_white_space(item).empty())) {
      if (c == ' ') {
        // A blank ends an item only when a further item follows before the next comma.
        size_t k = i;
        while (k < text.size() && text[k] == ' ') ++k;
        if (k < text.size() && text[k] == ',') {
          // Stepping back to just before the comma lets the next round end the item once, so "a ,
          // b" gives two items and no empty one between them.
          i = k - 1;
          continue;
        }
      }
      flush();
    } else if (!(quoted && c == ' ')) {
      // Blanks between a closing quote and the next comma do not get here, so they are not added
      // to the item.
      item.push_back(c);
    }
  }
  // The last item has no comma after it and has to be flushed here.
  if (!item.empty() || quoted) flush();
  return out;
}

std::vector<column_range> parse_column_ranges(const std::string& raw) {
  std::string text = trim_white_space(raw);
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  std::vector<column_range> out;
  size_t i = 0;
  int32_t line = 0;
  auto skip = [&] {
    while (i < text.size() && (is_space(text[i]) || text[i] == ',')) ++i;
  };
  auto number = [&] {
    int64_t v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v = v * 10 + (text[i++] - '0');
    return static_cast<int32_t>(std::min<int64_t>(v, 1000000));
  };
  skip();
  while (i < text.size()) {
    if (text[i] == '/') {
      // Each slash moves the items after it to the next line of the record; lines count from 0.
      ++line, ++i;
      skip();
      continue;
    }
    column_range r;
    r.line = line;
    if (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_') {
      const size_t a = i;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '$')) ++i;
      r.name = text.substr(a, i - a);
      // The name scan also takes "$", so a trailing one is removed from the name here and read as
      // the kind mark; one inside the name stays.
      if (r.name.size() > 1 && r.name.back() == '$') r.name.pop_back(), r.kind = 1;
      while (i < text.size() && is_space(text[i])) ++i;
    }
    if (i < text.size() && (text[i] == '$' || text[i] == '#')) {
      // A mark set apart from the name by blanks is read here: "$" gives kind 1 and "#" gives kind
      // 2.
      r.kind = text[i++] == '$' ? 1 : 2;
      while (i < text.size() && is_space(text[i])) ++i;
    }
    if (i >= text.size()) syntax("start column not found in rformat specification");
    if (!std::isdigit(static_cast<unsigned char>(text[i])))
      syntax(std::string("unexpected character '") + text[i] + "' in rformat specification");
    const int32_t start = number();
    // An item without a dash covers a single column, so "5" becomes start 4 and end 5.
    int32_t end = start;
    // k looks past blanks for a dash, and i follows it just when there is one.
    size_t k = i;
    while (k < text.size() && is_space(text[k])) ++k;
    if (k < text.size() && text[k] == '-') {
      i = k + 1;
      while (i < text.size() && is_space(text[i])) ++i;
      if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        syntax(std::string("unexpected character '") + (i < text.size() ? std::string(1, text[i]) : std::string()) +
               "' when expecting end column in rformat specification");
      end = number();
      if (end < start)
        syntax("end column before start column (" + std::to_string(start) + "-" + std::to_string(end) + ") in rformat specification");
    }
    if (i < text.size() && text[i] == '.') {
      ++i;
      r.decimals = number();
      // Decimals make the item kind 2, overriding a "$" given before the columns.
      r.kind = 2;
    }
    if (start < 1) syntax("unexpected character '0' in rformat specification");
    r.start = start - 1;
    r.end = end;
    out.push_back(r);
    skip();
  }
  return out;
}

// The steps depend on their order, because later ones test options and layout fields that earlier
// ones set. An error part way leaves L partly filled.
std::string parse_file_options(text_layout& L, const std::string& text, const option_context& ctx) {
  // 1. The file name's extension, when the dot is one of the last four characters.
  std::string extension;
  // The dot counts toward the four characters, so "data.csv" gives csv while "data.xlsx" gives no
  // extension.
  const size_t dot = ctx.file_name.rfind('.');
  if (dot != std::string::npos && ctx.file_name.size() - dot <= 4)
    extension = trim_white_space(lower_ascii(ctx.file_name.substr(dot + 1)));

  option_map map;
  split_file_options(map, text);
  for (const auto& [name, value] : map) {
    bool known = false;
    for (const char* k : kKeywords) known = known || name == k;
    if (!known) raise(1923, value.empty() ? name : name + "=" + value);
  }
  option_reader o(map);

  // 4. Synonyms.
  if (o.has("d") && !o.has("delim")) o.set("delim", o.value("d")), o.erase("d");
  // A synonym moves to the main name when that name is absent. If delim was given too, custom
  // stays in the map and its characters are appended to the delimiters below.
  if (o.has("custom") && !o.has("delim")) o.set("delim", o.value("custom")), o.erase("custom");
  // A decimal comma cannot also delimit the fields, so a .csv name then leaves them to be found.
  L.decimal_comma = o.has("fpoint") && o.word("fpoint") == "comma";
  // This follows the synonyms so that a delimiter given under either name wins over the extension.
  if (!o.has("delim") && extension == "csv" && !L.decimal_comma) o.set("delim", "comma");
  if (o.has("skiprow") && !o.has("skip")) o.set("skip", o.value("skiprow")), o.erase("skiprow");
  if (o.has("singlequote") && !o.has("quotes")) o.set("quotes", "single"), o.erase("singlequote");
  if (o.has("label") && !o.has("colhead")) o.set("colhead", o.value("label")), o.erase("label");
  // A bare "names" stands for one line of column headings, so it becomes colhead=1 and is removed
  // before names is read as a list.
  if (o.has("names") && o.value("names").empty() && !o.has("colhead")) o.set("colhead", "1"), o.erase("names");
  if (o.has("nonames") && o.value("nonames").empty() && !o.has("colhead")) o.erase("nonames");

  // 5. File type.
  bool detected_binary = false;
  // An explicit ftype skips the look at the file's leading bytes.
  if (o.has("ftype")) {
    const std::string v = o.word("ftype");
    if (v == "ascii") L.is_binary = false;
    else if (v == "binary") L.is_binary = true;
    else bad_value("ftype", o.value("ftype"));
  } else if (ctx.reading && ctx.default_binary) {
    L.is_binary = true;
    o.set("ftype", "binary");
  } else if (ctx.reading) {
    const std::string& b = ctx.leading_bytes;
    auto starts = [&](const char* bom, size_t n) { return b.size() >= n && b.compare(0, n, bom, n) == 0; };
    int32_t code = 113;
    identify_format(ctx.file_name, &code);
    // Text that starts with a UTF-16 or UTF-32 byte order mark is refused. The length is passed
    // separately because the third mark begins with zero bytes, which would end a C string.
    if (code == 113 && (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("\0\0\xFE\xFF", 4))) {
      const size_t slash = ctx.file_name.find_last_of('/');
      raise(1930, slash == std::string::npos ? ctx.file_name : ctx.file_name.substr(slash + 1));
    }
    size_t control = 0;
    // One control byte other than tab, line feed, carriage return or 26 makes the file binary,
    // unless it starts with the UTF-8 mark. The loop variable is unsigned, so bytes from 0x80 up
    // do not count as control bytes.
    for (unsigned char c : b)
      if (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != 26) ++control;
    detected_binary = control > 0 && !starts("\xEF\xBB\xBF", 3);
    L.is_binary = detected_binary;
    o.set("ftype", L.is_binary ? "binary" : "ascii");
  } else {
    L.is_binary = ctx.default_binary;
    o.set("ftype", L.is_binary ? "binary" : "ascii");
  }

  // 6-9. Records.
  if (!o.has("rectype") && L.is_binary) o.set("rectype", "fixed");
  // Binary files already have their record type here. For text, reclen implies fixed records, else
  // recfields implies streamed ones, else records end at line ends.
  if (!o.has("rectype")) o.set("rectype", o.has("reclen") ? "fixed" : o.has("recfields") ? "streamed" : "crlf");
  {
    const std::string v = o.word("rectype");
    if (v == "crlf") L.rectype = 0;
    else if (v == "fixed") L.rectype = 1;
    else if (v == "streamed") L.rectype = 2;
    else bad_value("rectype", o.value("rectype"));
  }
  if (o.has("reclen")) {
    const int64_t n = leading_int(o.value("reclen"));
    if (n < 1) bad_value("reclen", o.value("reclen"));
    L.reclen = static_cast<int32_t>(n);
  } else {
    // Zero means the length has to come from elsewhere, so fixed-length text with none of the
    // options tested below is refused.
    L.reclen = 0;
    // Binary records take their length from the format, which writing builds from the columns.
    if (L.rectype == 1 && !L.is_binary && !o.has("format") && !o.has("fformat") && !o.has("rformat") && !o.has("cformat") &&
        !o.has("rawfields"))
      bad_settings("record length must be specified for files with fixed length records");
  }
  // recfields without rectype or reclen also selects streamed text records, so it fails here when
  // writing.
  if (L.rectype == 2 && !ctx.reading) raise(1920, "writing streamed records");
  // The default for binary is fixed, so this fails just when another rectype was given explicitly.
  if (L.is_binary && L.rectype != 1) bad_settings("binary files require fixed length records");
  L.recfields_given = o.has("recfields");
  if (L.recfields_given) {
    const int64_t n = leading_int(o.value("recfields"));
    if (n < 1 || n > 32767) bad_value("recfields", o.value("recfields"));
    L.recfields = static_cast<int32_t>(n);
  }
  if (o.has("reclines")) {
    const int64_t n = leading_int(o.value("reclines"));
    if (n < 1 || n > 1000000) bad_value("reclines", o.value("reclines"));
    L.reclines = static_cast<uint32_t>(n);
  } else {
    L.reclines = 1;
  }

  // 10-18.
  if (o.has("skip")) {
    // leading_int returns 0 both for "0" and for text without digits. Zero is a valid skip, so the
    // first character has to be tested; options with a minimum of 1 need no such test.
    if (!starts_with_digit(o.value("skip"))) bad_value("skip", o.value("skip"));
    L.skip = static_cast<int32_t>(leading_int(o.value("skip")));
    L.auto_skip = false;
  } else {
    L.skip = 0;
    // The skip count is left to be detected when the input can be repositioned and its records are
    // not streamed.
    L.auto_skip = L.rectype != 2 && ctx.seekable;
  }
  if (o.has("scan")) {
    if (o.word("scan") == "all") {
      L.scan = 4000000;
    } else {
      const int64_t n = leading_int(o.value("scan"));
      if (n < 1) bad_value("scan", o.value("scan"));
      // The count is held between 5 and 4000000, so scan=2 becomes 5.
      L.scan = static_cast<int32_t>(std::max<int64_t>(5, std::min<int64_t>(n, 4000000)));
    }
  } else {
    L.scan = 300;
  }
  // Without endian or float, the layout keeps the values it came in with; most other settings are
  // reset to a default.
  if (o.has("endian")) {
    const std::string v = o.word("endian");
    if (v == "big") L.little_endian = false;
    else if (v == "little") L.little_endian = true;
    else bad_value("endian", o.value("endian"));
  }
  if (o.has("float")) {
    const std::string v = o.word("float");
    if (v == "ieee") L.float_format = 20;
    else if (v == "ibm") L.float_format = 23;
    else if (v == "msb") L.float_format = 22;
    else bad_value("float", o.value("float"));
  }
  if (o.has("string")) {
    const std::string v = o.word("string");
    if (v == "nullterm") L.string_format = 2;
    else if (v == "nullpad" || v == "spacepad") L.string_format = 1;
    else bad_value("string", o.value("string"));
  } else {
    L.string_format = 2;
  }
  // True means that empty lines are dropped. A bare emptylines means keep and is written back as
  // such.
  L.emptylines = true;
  if (o.has("emptylines")) {
    const std::string v = o.word("emptylines");
    if (v.empty() || v == "keep") L.emptylines = false, o.set("emptylines", "keep");
    else if (v != "drop") bad_value("emptylines", o.value("emptylines"));
  }
  L.comment = o.has("comment") ? o.value("comment") : std::string();
  L.tabwidth = 8;
  if (o.has("tabwidth")) {
    const int64_t n = leading_int(o.value("tabwidth"));
    if (n < 1 || n > 99) bad_value("tabwidth", o.value("tabwidth"));
    L.tabwidth = static_cast<int32_t>(n);
  }
  // Bit 1 comes from this option; bit 2 is added further down, once the delimiters are known.
  L.eolpad = 0;
  if (o.has("eolpad")) {
    const std::string v = o.word("eolpad");
    if (v.empty() || v == "on") L.eolpad = 1, o.set("eolpad", "on");
    else if (v != "off") bad_value("eolpad", o.value("eolpad"));
  }

  // 19. Quotes.
  L.quotes = "\"'";
  if (o.has("quotes")) {
    const std::string v = o.word("quotes");
    if (v == "single") L.quotes = "'";
    else if (v == "double") L.quotes = "\"";
    else if (v == "both") L.quotes = "\"'";
    else if (v == "none") L.quotes.clear();
    else bad_value("quotes", o.value("quotes"));
  }
  L.streamed_fields = false;

  // 20. Field type.
  if (!o.has("fieldtype")) o.set("fieldtype", o.has("rformat") || L.is_binary ? "fixed" : "delimited");
  L.fixed_fields = false;
  {
    const std::string v = o.word("fieldtype");
    if (v == "delimited" || v == "delim") {
      // Both sets are emptied here and filled in the delimiter step below, which runs for this
      // field type alone.
      L.fieldtype = 0;
      L.white.clear();
      L.delimiters.clear();
    } else if (v == "undivided") {
      L.fieldtype = 3;
      L.white.clear();
      L.delimiters.clear();
      // Quotes in an undivided line are kept as data unless the option asks for them. has_quotes
      // is derived after this point for that reason.
      if (!o.has("quotes")) L.quotes.clear();
    } else if (v == "fixed") {
      L.fieldtype = 1;
      L.delimiters.clear();
      L.white = " \t";
      L.fixed_fields = true;
    } else if (v == "streamed") {
      L.fieldtype = 2;
      L.white = " \t";
      L.delimiters.clear();
    } else {
      bad_value("fieldtype", o.value("fieldtype"));
    }
  }
  L.has_quotes = !L.quotes.empty();

  // 21. Delimiters.
  L.double_delimiters = false;
  bool merge_default = false;
  if (L.fieldtype == 0) {
    if (!o.has("delim")) {
      if (ctx.reading && ctx.guess_delimiters) {
        // The callback receives the layout as filled so far, quotes included, and its result is
        // read back from L.delimiters and L.double_delimiters. It is then turned into an option
        // word, so a guess runs through the same branches as a given delimiter and appears in the
        // normalized text.
        ctx.guess_delimiters(L);
        const std::string& d = L.delimiters;
        if (d == ",") o.set("delim", "comma");
        else if (d == ";") o.set("delim", ";");
        else if (d == "\t") o.set("delim", "tab");
        else if (d == " ") o.set("delim", L.double_delimiters ? "dblspace" : "space");
        else o.set("delim", L.double_delimiters ? "dblwhite" : "white");
      } else {
        o.set("delim", "tab");
      }
    }
    const std::string v = o.word("delim");
    if (v == "comma") L.delimiters = ",", L.white = " \t";
    else if (v == "tab") L.delimiters = "\t", L.white = " ";
    else if (v == "space") L.delimiters = " ", L.white = " ", merge_default = true;
    else if (v == "dblspace") L.delimiters = " ", L.white = " ", L.double_delimiters = true, merge_default = true;
    else if (v == "white") L.delimiters = " \t", L.white = " \t", merge_default = true;
    else if (v == "dblwhite") L.delimiters = " \t", L.white = " \t", L.double_delimiters = true, merge_default = true;
    else {
      // Here the lower-case letters a, c, s and t stand for letters, comma, space and tab. The
      // value is read as typed and not from the lower-cased v, so "C" is the letter itself.
      std::string chars;
      bool s = false, t = false, a = false;
      for (char c : o.value("delim")) {
        if (c == 'a') a = true;
        else if (c == 'c') chars.push_back(',');
        else if (c == 's') s = true;
        else if (c == 't') t = true, chars.push_back('\t');
        else chars.push_back(c);
      }
      if (a)
        for (char c = 'A'; c <= 'Z'; ++c) chars.push_back(c), chars.push_back(static_cast<char>(c - 'A' + 'a'));
      // With both s and t, blank and tab are delimiters and nothing is white. With s alone both
      // are delimiters as well, but the tab is also white.
      if (s && t) L.delimiters = chars + " ", L.white.clear();
      else if (s) L.delimiters = chars + " \t", L.white = "\t";
      else L.delimiters = chars, L.white = t ? " " : " \t";
    }
    if (o.has("custom") && o.has("delim")) L.delimiters += o.value("custom");
  }

  // 23. Merging runs of delimiters.
  bool merge = merge_default;
  // A bare mult means on, and on is stored as an empty value so that both print the same way.
  if (o.has("mult")) {
    const std::string v = o.word("mult");
    if (v.empty() || v == "on") merge = true, o.set("mult", "");
    else if (v == "off") merge = false;
    else bad_value("mult", o.value("mult"));
  }
  // Merging is expressed by making each delimiter white space as well: comma with mult gives a
  // white set of blank, tab and comma.
  if (merge)
    for (char c : L.delimiters)
      if (L.white.find(c) == std::string::npos) L.white.push_back(c);

  // Streamed records run across line ends, which separate fields as white space does.
  if (L.rectype == 2) {
    // This has to follow the delimiter step, which assigns both sets anew. Characters already
    // present are not added twice.
    for (char c : std::string("\r\n"))
      if (L.white.find(c) == std::string::npos) L.white.push_back(c);
    if (L.fieldtype == 0)
      for (char c : std::string("\r\n"))
        if (L.delimiters.find(c) == std::string::npos) L.delimiters.push_back(c);
  }

  // 24. Tabs expand where they are not delimiters.
  if (L.fieldtype == 3 || (L.fieldtype == 0 && L.delimiters.find('\t') == std::string::npos)) L.eolpad |= 2;

  // 25-30.
  if (o.has("na")) {
    L.na_text = trim_white_space(o.value("na"));
    L.auto_na = false;
  } else {
    // Fixed fields default to an empty text and the others to "NA"; auto_na records that the text
    // was not given.
    L.na_text = L.fieldtype == 1 ? "" : "NA";
    L.auto_na = true;
  }
  L.by_cells = o.has("byrow");
  L.names = o.has("names") ? split_name_list(o.value("names"), false) : std::vector<std::string>();
  L.descriptions = o.has("descriptions") ? split_name_list(o.value("descriptions"), false) : std::vector<std::string>();
  if (o.has("colhead")) {
    if (!starts_with_digit(o.value("colhead"))) bad_value("colhead", o.value("colhead"));
    L.colhead_count = static_cast<int32_t>(leading_int(o.value("colhead")));
    // Any given count, even 0, turns off the detection of heading lines.
    L.colhead_auto = false;
  } else if (ctx.reading) {
    L.colhead_count = 0;
    L.colhead_auto = L.fieldtype != 3;
  } else {
    // Writing keeps the count the host declared.
    L.colhead_auto = false;
  }
  if (o.has("namepos")) {
    // The index of a word is its mode code, so "first" gives 1 and "custom" gives 8; reordering
    // the table would change the codes.
    static const char* kModes[] = {"all", "first", "last", "none", "discard", "attonly", "firstatt", "lastatt", "custom", "raw"};
    const std::string v = o.word("namepos");
    int32_t mode = -1;
    for (int32_t i = 0; i < 10; ++i)
      if (v == kModes[i]) mode = i;
    if (mode < 0) bad_value("namepos", o.value("namepos"));
    L.namepos_mode = mode;
  } else if (L.namepos_mode == 0 && o.has("colheadnames")) {
    // Applies when the incoming mode is 0, and selects the same mode as namepos=custom. Another
    // incoming mode is kept.
    L.namepos_mode = 8;
  }
  L.trim_flag = o.has("lastcol") || o.has("emptycol");
  L.colhead_kinds = o.has("colheadnames") ? split_name_list(o.value("colheadnames"), false) : std::vector<std::string>();
  if (o.has("datefmt")) {
    // Splitting at commas alone keeps a pattern with blanks, such as "d mmm yyyy", in one piece.
    L.date_formats = split_name_list(o.value("datefmt"), true);
    for (const std::string& f : L.date_formats)
      if (!valid_date_format(f)) syntax("'" + f + "' is not a valid date format");
  } else {
    L.date_formats.clear();
  }

  // 32-35.
  L.firstobs = 0;
  if (o.has("firstobs")) {
    const int64_t n = leading_int(o.value("firstobs"));
    if (n < 1) bad_value("firstobs", o.value("firstobs"));
    // Observations are counted from 1 in the option and from 0 in the layout, so firstobs=1 gives
    // 0. The cap keeps the value within 32 bits.
    L.firstobs = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)) - 1;
  }
  L.lastobs = std::numeric_limits<int32_t>::max();
  if (o.has("lastobs")) {
    const int64_t n = leading_int(o.value("lastobs"));
    if (n < 1) bad_value("lastobs", o.value("lastobs"));
    L.lastobs = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)) - 1;
  }
  L.eoltype = 2;
  if (o.has("eoltype")) {
    const std::string v = o.word("eoltype");
    if (v == "error") L.eoltype = 0;
    else if (v == "warn") L.eoltype = 3;
    else if (v == "pad") L.eoltype = 2;
    else if (v == "flow") L.eoltype = 4;
    else bad_value("eoltype", o.value("eoltype"));
  }
  // Streamed records use the flow behaviour whatever eoltype says.
  if (L.rectype == 2) L.eoltype = 4;
  L.badfield = 1;
  if (o.has("badfield")) {
    const std::string v = o.word("badfield");
    if (v == "error") L.badfield = 0;
    else if (v == "warn") L.badfield = 3;
    else if (v == "na") L.badfield = 1;
    else if (v == "partial") L.badfield = 2;
    else bad_value("badfield", o.value("badfield"));
  }
  L.mode_flags = o.has("rawfields") ? 2 : 0;
  convert_record_format(map, L, ctx.reading);
  L.ranges = o.has("rformat") ? parse_column_ranges(o.value("rformat")) : std::vector<column_range>();
  // rformat makes fixed the default field type, so this fails when a different fieldtype was given
  // with it.
  if (!L.ranges.empty() && L.fieldtype != 1) bad_settings("rformat requires fixed fields");
  for (const column_range& r : L.ranges) L.reclines = std::max(L.reclines, static_cast<uint32_t>(r.line + 1));

  // 36. The normalized text, in keyword order.
  std::string normalized;
  // Going through the keyword table instead of the map makes the text independent of the order in
  // which the options were given.
  for (const char* k : kKeywords) {
    const auto it = map.find(k);
    if (it == map.end()) continue;
    if (!normalized.empty()) normalized += ", ";
    const std::string& v = it->second;
    // An empty value prints as the bare name. One with a blank or comma is quoted so that it can
    // be split again, except when it starts with a parenthesis: names=(a, b) stays as it is.
    if (v.empty()) normalized += k;
    else if ((v.find(' ') != std::string::npos || v.find(',') != std::string::npos) && v[0] != '(')
      normalized += std::string(k) + "=\"" + v + "\"";
    else normalized += std::string(k) + "=" + v;
  }
  return normalized;
}

}  // namespace tabrix::io
