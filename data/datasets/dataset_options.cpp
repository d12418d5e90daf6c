/*
 * Turns a command's option words and text into a filled DatasetSpec, and answers what each type
 * number means. Parse drives the work: it resets most fields, reads the options, takes the first
 * word as the source, settles the type, then gathers table words and @-keyword lists. Type
 * questions go to fixed lists for the program's own kinds and to the library's format table for
 * numbers 100 to 200. The lists are kept as blank-separated text, which split_words cuts up again
 * when SourceNames, RenameTarget or map_name_lookup read them. Most routines look at the pending
 * error first or stop on it.
 */
#include "data/datasets/dataset_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "data/datasets/dataset_library.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::lower_ascii;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

// One pair of enclosing double (or single) quotes removed.
std::string unquote(std::string s) {
  // The length test keeps a lone quote mark from counting as both ends of a pair. Marks that
  // differ at the two ends leave the text as it is, and only the outer pair goes: ""a"" becomes
  // "a".
  if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '\'' && s.back() == '\'')))
    return s.substr(1, s.size() - 2);
  return s;
}

// Words separated by blanks; a double-quoted part or a parenthesised part stays in its word.
std::vector<std::string> split_words(const std::string& text) {
  // Quotes and parentheses stay in the words, so callers unquote where they need the bare text.
  // For example, id @date(yr mo) "a b" gives three words. An unclosed quote or parenthesis takes
  // the rest of the text into one word, and a stray closing parenthesis is ignored because the
  // depth never drops below 0.
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  int depth = 0;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '(') ++depth;
    else if (!quoted && c == ')' && depth > 0) --depth;
    if (!quoted && depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Accepts a decimal integer with blanks around it and nothing else: "12a" and "" fail and leave
// *out untouched. strtol clamps a number too large for long instead of failing, so callers must
// check the range themselves.
bool whole_number(const std::string& text, long* out) {
  const std::string t = trim_white_space(text);
  if (t.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0') return false;
  *out = v;
  return true;
}


}  // namespace

// The range test keeps the program's own numbers, such as 204, and the unknown type -1 from
// reaching the library. Callers must be ready for a null result.
const ds_format_record* dataset_format_entry(int type) {
  if (type < kDsFormatFirst || type > kDsFormatLast) return nullptr;
  return tbio::DsGetFormatAttr(type);
}

// Giving 0 when there is no entry makes every flag test below come out false for types outside the
// library.
int dataset_format_flags(int type) {
  const ds_format_record* entry = dataset_format_entry(type);
  return entry ? entry->flags : 0;
}

// Each format's keyword list is separated by semicolons, and at most its first five entries are
// compared. An empty keyword is turned away first, since it would match an empty entry in a list.
int tabrixio_keyword_format(const vstring& keyword) {
  const std::string wanted = lower_ascii(trim_white_space(keyword.str()));
  if (wanted.empty()) return -1;
  const int count = tbio::DsGetFormatCount();
  for (int i = 0; i < count && !ErrorCode(); ++i) {
    const ds_format_record* entry = tbio::DsGetFormatTableEntry(i);
    if (!entry || !entry->keyword) continue;
    std::string list = entry->keyword;
    int taken = 0;
    size_t start = 0;
    while (taken < 5 && start <= list.size()) {
      // A missing semicolon makes find return npos, which min turns into the list's length. With
      // "ab;cd" the pieces are 0 to 2 and 3 to 5; start then becomes 6, past the length of 5, and
      // the loop ends.
      const size_t end = std::min(list.find(';', start), list.size());
      if (lower_ascii(trim_white_space(list.substr(start, end - start))) == wanted) return entry->code;
      ++taken;
      start = end + 1;
    }
  }
  return -1;
}

vstring tabrixio_first_keyword(const ds_format_record* entry) {
  if (!entry || !entry->keyword) return vstring();
  const std::string list = entry->keyword;
  // A list without a semicolon is a single keyword: find gives npos and substr takes the whole
  // text.
  return vstring(trim_white_space(list.substr(0, list.find(';'))));
}

// The program's own words are tested before the library's keyword lists, so they win if a library
// format uses the same word.
int file_type_from_keyword(const vstring& keyword) {
  if (ErrorCode()) return kDsTypeUnknown;
  const std::string k = lower_ascii(trim_white_space(keyword.str()));
  if (k == "prg") return kDsTypeProgram;
  if (k == "wf1") return kDsTypeWorkfile;
  if (k == "wf2") return kDsTypeKeyedWorkfile;
  if (k == "dos" || k == "quilbran") return kDsTypeQuilbran;
  if (k == "mac") return kDsTypeMacWorkfile;
  if (k == "tbdb") return kDsTypeSeriesDatabase;
  if (k == "json") return kDsTypeJson;
  if (k == "jsonlegacy") return kDsTypeJsonLegacy;
  // The series-database library is not part of this build, so its format names are not known.
  const int format = tabrixio_keyword_format(keyword);
  return format >= 0 ? format : kDsTypeUnknown;
}

// A keyword that does not resolve is no error here; the name decides instead. *recognised starts
// out true and turns false only at the last step, so a caller that must tell real text from the
// fallback 113 has to pass it.
int file_type_from_name(const vstring& name, const vstring& keyword, bool* recognised) {
  if (recognised) *recognised = true;
  if (ErrorCode()) return kDsTypeUnknown;
  if (!keyword.isNull()) {
    const int t = file_type_from_keyword(keyword);
    if (t != kDsTypeUnknown) return t;
  }
  // The quotes come off first, or the extension would end in a quote mark. Extensions are compared
  // whole, so ".wf" and ".wf1" stay distinct.
  const std::string ext = lower_ascii(std::filesystem::path(unquote(name.str())).extension().string());
  if (ext == ".wf1") return kDsTypeWorkfile;
  if (ext == ".wf") return kDsTypeQuilbran;
  if (ext == ".mac" || ext == ".macw") return kDsTypeMacWorkfile;
  if (ext == ".wf2") return kDsTypeKeyedWorkfile;
  if (ext == ".prg") return kDsTypeProgram;
  if (ext == ".tdb") return kDsTypeSeriesDatabase;
  int format = kDsFormatText;
  if (!tbio::DsFormatFromFilename(&format, name.optr())) {
    if (recognised) *recognised = false;
    return kDsFormatText;
  }
  return format;
}

vstring file_type_description(int type) {
  if (const ds_format_record* entry = dataset_format_entry(type))
    return vstring(entry->description ? entry->description : "Unknown file");
  // The library range includes 200, so the cases here are offsets from 200 for the program's own
  // files: 203 gives case 3.
  switch (type - 200) {
    case 3: return "Quilbran file";
    case 4:
    case 5:
    case 15: return "Tabrix Workfile";
    case 6: return "Tabrix Program file";
    case 7: return "Tabrix Individual Db file";
    default: return "Unknown file";
  }
}

vstring file_type_extension(int type) {
  const ds_format_record* entry = dataset_format_entry(type);
  return entry && entry->extension ? vstring(entry->extension) : vstring();
}

bool file_type_is_importable(int type) {
  if (type >= kDsFormatFirst && type <= kDsFormatLast) return dataset_format_entry(type) != nullptr;
  if (type > kDsFormatLast) {
    // Of the program's own files, 203, 204, 205 and 215 pass; a program file (206) and the JSON
    // types (219, 220) do not.
    const int kind = type - 200;
    return kind == 3 || kind == 4 || kind == 5 || kind == 15;
  }
  return type == 4 || type == 5 || type == 7 || type == 8 || type == 12;
}

// Only a library format whose entry lacks the file bit counts as something other than a file.
// Every other number gives true, including -1 and a library number without an entry, so an unknown
// type is handled as a file name.
bool file_type_is_file(int type) {
  if (type >= kDsFormatFirst && type <= kDsFormatLast && dataset_format_entry(type))
    return (dataset_format_flags(type) & kDsFlagFile) != 0;
  return true;
}

bool file_type_holds_tables(int type) {
  // This type lies outside the library's range and so has no flag word to test; it needs its own
  // case.
  if (type == kDsTypeWorkfile) return true;
  return (dataset_format_flags(type) & kDsFlagTables) != 0;
}

bool file_type_takes_range(int type) { return (dataset_format_flags(type) & (kDsFlagQuery | kDsFlagRange)) != 0; }

bool file_type_is_query_source(int type) { return (dataset_format_flags(type) & kDsFlagQuery) != 0; }

int at_keyword_code(const vstring& word) {
  static const struct {
    const char* word;
    int code;
  } kWords[] = {{"@KEEP", kAtKeep},         {"@DROP", kAtDrop},   {"@KEEPMAP", kAtKeepMap}, {"@DROPMAP", kAtDropMap},
                {"@SELECTIF", kAtSelectIf}, {"@SMPL", kAtSmpl},   {"@ID", kAtId},           {"@DESTID", kAtDestId},
                {"@APPEND", kAtAppend},     {"@RENAME", kAtRename}, {"@GENR", kAtGenr},     {"@FREQ", kAtFreq}};
  // The whole word must match, in either case. A word such as @DATE is not in the table and gives
  // kAtNone, which lets Parse store it as an entry of the current @ID list.
  const std::string w = upper_ascii(word.str());
  for (const auto& k : kWords)
    if (w == k.word) return k.code;
  return kAtNone;
}

bool id_list_has_date(const vstring& ids, int* others) {
  int count = 0;
  bool date = false;
  for (const std::string& word : split_words(ids.str())) {
    const std::string w = lower_ascii(word);
    // The opening parenthesis in the prefix test keeps a name like @dates from passing as a date.
    // For id @date(yr mo) firm the result is true with 2 others.
    if (w == "@date" || w.rfind("@date(", 0) == 0) date = true;
    else ++count;
  }
  if (others) *others = count;
  return date;
}

vstring map_name_lookup(const vstring& name, const vstring& renameList) {
  const std::string wanted = upper_ascii(unquote(name.str()));
  const std::vector<std::string> words = split_words(renameList.str());
  // Words are read in pairs, source then target, and a last word without a partner is ignored.
  // With the list A B C D, the name c gives D and the name e gives E. The target is returned as it
  // stands in the list, quotes included.
  for (size_t i = 0; i + 1 < words.size() && !ErrorCode(); i += 2)
    if (upper_ascii(unquote(words[i])) == wanted) return vstring(words[i + 1]);
  return vstring(wanted);
}

vstring select_message_clean(const vstring& message) {
  std::string m = message.str();
  // More than 4 characters are needed because two are cut from each end. The prefix "syntax error"
  // has 12 characters and the 13th is the separator, so <"Syntax error near X"> becomes near X.
  if (m.size() > 4 && m[0] == '<' && m[1] == '"' && m[m.size() - 2] == '"' && m.back() == '>') {
    m = m.substr(2, m.size() - 4);
    if (lower_ascii(m.substr(0, 12)) == "syntax error") m = m.size() > 13 ? m.substr(13) : std::string();
  }
  return vstring(m);
}

// The lists must start out null: Parse appends to them, and it takes a null keepList, sample or
// condition to mean that none was given.
void DatasetSpec::Reset(bool legacyDefault) {
  type = kDsTypeUnknown;
  source = table = server = userName = password = vstring();
  firstTimeout = 10;
  secondTimeout = 30;
  nameLength = 300;
  reservedFlag = 1;
  overwrite = 1;
  keepList = dropList = keepMapList = dropMapList = condition = sample = vstring();
  idList = destIdList = appendList = renameList = vstring();
  mapReading = mapType = 0;
  mapValues = 1;
  id = 1;
  keywordsGiven = sampleGiven = idGiven = appendGiven = 0;
  floatHandling = 1;
  attributes = noNames = 0;
  indexes = vstring();
  legacy = legacyDefault ? 1 : 0;
  cellFormats = 0;
  stringLength = 256;
}

// The order of steps matters: the type has to be settled before the folder is added and before the
// words after the source can be read as a table or range.
bool DatasetSpec::Parse(const vstring& commandText, const CommandOptions& options, bool legacyDefault, DatasetUse use,
                        int typeOverride) {
  if (ErrorCode()) return false;
  Reset(legacyDefault);
  if (const std::string keyword = unquote(options.Value("type")); !keyword.empty()) {
    // For a write, csv is mapped to text here and never looked up among the keywords.
    type = use == DatasetUse::kWrite && equal_ignoring_case(keyword, "csv") ? kDsFormatText
                                                                            : file_type_from_keyword(vstring(keyword));
    if (type == kDsTypeUnknown) return options.RefuseValue("type");
  }
  // The override comes after the TYPE check, so a TYPE value that names no type is refused even
  // when the caller settles the type.
  if (typeOverride != kDsTypeUnknown) type = typeOverride;
  long n = 0;
  if (const std::string length = options.Value("tr"); !length.empty()) {
    // Only 1 to 299 replaces the default of 300; any other value leaves it standing. TR without a
    // value sets 24.
    if (whole_number(length, &n) && n >= 1 && n <= 299) nameLength = static_cast<int>(n);
  } else if (options.Has("tr")) {
    nameLength = 24;
  }
  // Other MODE values are the words of the command that reads its own modes.
  for (int i = 1; !options.Value("mode", i).empty(); ++i) {
    // Each update word sets all three flags, so the last one given wins. CREATE touches overwrite
    // alone and can stand beside an update word.
    const std::string mode = upper_ascii(options.Value("mode", i));
    if (mode == "CREATE") overwrite = 0;
    else if (mode == "UPDATE") update = 1, hold = 0, release = 0;
    else if (mode == "UPDATE_HOLD") update = 1, hold = 1, release = 0;
    else if (mode == "UPDATE_RELEASE") update = 1, hold = 0, release = 1;
  }
  if (options.Has("s")) server = vstring(unquote(options.Value("s")));
  if (options.Has("u")) userName = vstring(unquote(options.Value("u")));
  if (options.Has("p")) password = vstring(unquote(options.Value("p")));
  if (options.Has("timeout")) firstTimeout = secondTimeout = std::atoi(options.Value("timeout").c_str());
  if (options.Has("wf")) workfile = vstring("\"" + unquote(options.Value("wf")) + "\"");
  if (options.Has("page")) page = vstring(unquote(options.Value("page")));
  const std::string maps = upper_ascii(options.Value("maptype"));
  if (!maps.empty()) mapType = maps == "C" ? 1 : maps == "B" ? 2 : 0;
  if (options.Has("indexes")) indexes = vstring(upper_ascii(unquote(options.Value("indexes"))));
  const std::string cells = upper_ascii(options.Value("cellfmt"));
  if (!cells.empty()) cellFormats = cells == "PRESERVE" ? 1 : cells == "CLEAR" ? 2 : 0;
  // The upper bound keeps the cast to int from overflowing where long is wider than int.
  if (whole_number(options.Value("strlen"), &n) && n > 0 && n <= 0x7fffffff) stringLength = static_cast<int>(n);
  if (options.Has("float32")) floatHandling = 0;
  if (options.Has("mapval")) mapValues = 1;
  // Read after MAPVAL, so NOMAPVAL wins when both are given.
  if (options.Has("nomapval")) mapValues = 0;
  if (options.Has("noid")) id = 0;
  if (options.Has("update")) updateSwitch = 1;
  if (options.Has("attr")) attributes = 1;
  if (options.Has("legacy")) legacy = 1;
  // Read after ATTR, so 2 stands when both are given.
  if (options.Has("attrc")) attributes = 2;
  if (options.Has("nonames")) noNames = 1;

  const std::vector<std::string> words = split_words(commandText.str());
  size_t next = 0;
  if (next < words.size()) source = vstring(unquote(words[next++]));
  // The name decides only when neither TYPE nor the override did. A name nothing recognises
  // becomes text, so without a pending error a source always leaves here with a type.
  if (type == kDsTypeUnknown && !source.isNull()) type = file_type_from_name(source, vstring(), nullptr);
  if (ErrorCode()) return false;

  if (type != kDsTypeUnknown) {
    // Only a bare file name is moved to the default folder: with folder data, a.csv becomes
    // data/a.csv, while sub/a.csv stays as given. Names of sources that are not files, such as a
    // database connection, must not get a folder.
    if (IsFile() && !source.isNull() && std::filesystem::path(source.str()).parent_path().empty()) {
      const std::string folder = object_environment().DefaultFolder().str();
      if (!folder.empty() && folder != ".") source = vstring((std::filesystem::path(folder) / source.str()).string());
    }
    const bool tableWords = HoldsTables() || TakesRange();
    std::string tableText;
    // Everything up to the first word starting with @ belongs to the table or range. Words are
    // never empty, so reading the first character is valid. For types without tables or ranges the
    // words are passed over, but NONAMES still counts.
    while (next < words.size() && words[next][0] != '@') {
      if (upper_ascii(words[next]) == "NONAMES") noNames = 1;
      if (tableWords) tableText += (tableText.empty() ? "" : " ") + words[next];
      ++next;
    }
    if (tableWords) {
      tableText = unquote(tableText);
      table = vstring(tableText.empty() ? std::string("<data table>") : tableText);
    }
  }

  // The @-keywords.
  int current = kAtNone;
  // The word right after an @-keyword keeps its quotes while later words lose them. A quoted
  // "@drop" in that place therefore matches no keyword and is stored as an entry.
  bool firstAfterKeyword = false;
  for (;; ++next) {
    // The only way out of the loop without an error. The defaults are set here because only now is
    // it certain that no @KEEP or @SMPL entry follows.
    if (next >= words.size()) {
      if (keepList.isNull()) keepList = "*";
      if (sample.isNull()) sample = "@all";
      break;
    }
    const std::string asGiven = words[next];
    const std::string word = firstAfterKeyword ? asGiven : unquote(asGiven);
    if (current == kAtNone && !word.empty() && word[0] != '@') {
      SetErrorText(kErrSyntax, vstring(), vstring(": '" + word + "' is not a valid @-keyword"));
      return false;
    }
    const int code = at_keyword_code(vstring(word));
    if (code != kAtNone) {
      keywordsGiven = 1;
      if (code == kAtSmpl) sampleGiven = 1;
      if (code == kAtId || code == kAtDestId) idGiven = 1;
      if (code == kAtAppend) appendGiven = 1;
      // Other keywords may be repeated and add to their list, but a second condition is refused
      // once the first has text.
      if (code == kAtSelectIf && !condition.isNull()) {
        SetErrorText(kErrSyntax, vstring(), vstring(": expression contains multiple @SELECTIF statements"));
        return false;
      }
      current = code;
      firstAfterKeyword = true;
      continue;
    }
    firstAfterKeyword = false;
    switch (current) {
      // Each entry is quoted again so that a name with a blank survives the later split_words. For
      // @keep gdp "unit cost" the list becomes "GDP" "UNIT COST".
      case kAtKeep: keepList += vstring("\"" + upper_ascii(unquote(word)) + "\" "); break;
      case kAtDrop: dropList += vstring(upper_ascii(word) + " "); break;
      case kAtKeepMap: keepMapList += vstring(upper_ascii(word) + " "); break;
      case kAtDropMap: dropMapList += vstring(upper_ascii(word) + " "); break;
      // Text in quotes inside a word keeps its case, so name="Abc" is stored as NAME="Abc".
      case kAtSelectIf: condition += vstring(upper_outside_quotes(word) + " "); break;
      case kAtSmpl: sample += vstring(upper_outside_quotes(word) + " "); break;
      case kAtId: idList += vstring(upper_outside_quotes(word) + " "); break;
      case kAtDestId: destIdList += vstring(upper_outside_quotes(word) + " "); break;
      case kAtAppend: appendList += vstring(upper_outside_quotes(word) + " "); break;
      case kAtRename: renameList += vstring(upper_outside_quotes(word) + " "); break;
      case kAtGenr: genrList += vstring(upper_outside_quotes(word) + " "); break;
      case kAtFreq: frequency += vstring(upper_outside_quotes(word) + " "); break;
      default: break;
    }
  }
  return !ErrorCode();
}

// A source that is known not to be a file may have an empty name, so it leaves before the name is
// checked.
void DatasetSpec::CheckName() {
  if (ErrorCode()) return;
  if (type != kDsTypeUnknown && !IsFile()) return;
  if (source.isNull()) {
    SetErrorText(kErrUnableToOpen, vstring(), vstring("with illegal name ''"));
    return;
  }
  if (type == kDsTypeUnknown) type = file_type_from_name(source, vstring(), nullptr);
}

vstring DatasetSpec::TypeKeyword() const {
  if (type >= kDsFormatFirst && type <= kDsFormatLast) return tabrixio_first_keyword(dataset_format_entry(type));
  return vstring();
}

namespace {

// "source->target" split; false when the word has no arrow.
bool split_arrow(const std::string& word, std::string* left, std::string* right) {
  // The first arrow splits the word, and both halves lose their quotes and outer blanks. Callers
  // unquote the whole word first, since @KEEP entries are stored as "A->B". Without an arrow the
  // outputs are left untouched.
  const size_t arrow = word.find("->");
  if (arrow == std::string::npos) return false;
  *left = trim_white_space(unquote(word.substr(0, arrow)));
  *right = trim_white_space(unquote(word.substr(arrow + 2)));
  return true;
}

}  // namespace

vstring DatasetSpec::SourceNames(bool withIds) const {
  std::vector<std::string> names;
  auto add = [&](const std::string& w) {
    for (const std::string& n : names)
      if (upper_ascii(n) == upper_ascii(w)) return;
    names.push_back(w);
  };
  if (withIds)
    for (const std::string& w : split_words(idList.str())) add(w);
  for (const std::string& w : split_words(keepList.str())) add(w);
  bool arrows = false;
  for (const std::string& n : names) arrows = arrows || n.find("->") != std::string::npos;
  std::string out;
  // Taken by value because n is rewritten. For the entries "UNIT COST->UC" and "GDP" the result is
  // "UNIT COST" GDP: the target is dropped, and quotes return only where a blank would otherwise
  // split the name.
  for (std::string n : names) {
    std::string left, right;
    if (arrows && split_arrow(unquote(n), &left, &right)) n = left;
    else n = unquote(n);
    if (n.find(' ') != std::string::npos) n = "\"" + n + "\"";
    out += (out.empty() ? "" : " ") + n;
  }
  return vstring(out);
}

vstring DatasetSpec::RenameTarget(const vstring& name) const {
  // Only the source side is compared, so entries without an arrow, including the default "*",
  // never match and the result is then empty. With "GDP->OUTPUT" in the list, gdp gives OUTPUT.
  const std::string wanted = upper_ascii(trim_white_space(name.str()));
  for (const std::string& w : split_words(keepList.str())) {
    std::string left, right;
    if (split_arrow(unquote(w), &left, &right) && upper_ascii(left) == wanted) return vstring(right);
  }
  return vstring();
}
