/*
 * Builds a map from help topics to page names and answers HELP from it. The map lives as long as
 * the process and is filled by the first HELP; later calls find it non-empty and go straight to
 * the lookup. For an object kind, the builder gathers words from several keyword tables into one
 * blank-separated string, sorts them and turns them into entries. A word can carry a "#number"
 * suffix, which takes its page class from the gathering step to the step that picks the page name.
 * The command words and the functions follow as two further sections.
 */
#include "lang/session_commands/help_commands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "core/base/wildcard.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/execution_handler.h"
#include "lang/command/keyword_tables.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

inline constexpr const char* kHelpSite = "https://www.tabrix.org";
inline constexpr const char* kHelpFile = "Tabrix14Help.chm";
inline constexpr const char* kMemberFile = "datamembers.txt";
// Page classes are compared with keyword flags whose two low bits are cleared (see
// AddKeywordSection). The value 12 must also agree with the "#12" that append_keyword_names
// writes.
inline constexpr int kGraphPageClass = 12;
inline constexpr int kDeclarationPageClass = 20;
inline constexpr int kExpressionPageClass = 516;

// The section text becomes the key and may hold a blank, while shortName goes into page names and
// the member file's header. "Row Vector" is thus looked up as "ROW VECTOR", but its page is
// "rowvectorcmd-Rowvector.html".
struct KindSection {
  int index;
  const char* section;
  const char* shortName;
  int typeCode;
};

// The object kinds in the builder's order (index 12, series links, is not visited).
const KindSection kKinds[] = {
    {0, "Equation", "Equation", kObjEquation}, {1, "Factor", "Factor", kObjFactor},
    {2, "Geomap", "Geomap", kObjGeomap},       {3, "Graph", "Graph", kObjGraph},
    {4, "Group", "Group", kObjGroup},          {5, "Logl", "Logl", kObjLogl},
    {6, "Matrix", "Matrix", kObjMatrix},       {7, "Model", "Model", kObjModel},
    {8, "Pool", "Pool", kObjPool},             {9, "Sample", "Sample", kObjSample},
    {10, "Scalar", "Scalar", kObjScalar},      {11, "Series", "Series", kObjSeries},
    {13, "Alpha", "Alpha", kObjAlpha},         {14, "Spool", "Spool", kObjSpool},
    {15, "Sspace", "Sspace", kObjSspace},      {16, "String", "String", kObjString},
    {17, "Svector", "Svector", kObjSVector},   {18, "System", "System", kObjSystem},
    {19, "Table", "Table", kObjTable},         {20, "Text", "Text", kObjText},
    {21, "Valmap", "Valmap", kObjValmap},      {22, "Var", "Var", kObjVar},
    {27, "Coef", "Coef", kObjCoef},            {28, "Vector", "Vector", kObjVector},
    {29, "Row Vector", "Rowvector", kObjRowVector}, {30, "Sym", "Sym", kObjSym},
    {31, "UserObj", "Userobj", kObjUserObj},
};

// Functions that start with one of these share the prefix's page: a name beginning with "@dwish"
// gets "functionref_d-@dwish.html".
const char* const kSpecialFunctionPrefixes[] = {"@diwish", "@dmvnorm", "@dwish", "@riwish", "@rmvnorm", "@rwish"};

bool filter_matches(const std::string& name, const std::string& filter) {
  return filter.empty() ||
         wildcard_match(name.c_str(), static_cast<int>(name.size()), filter.c_str(), static_cast<int>(filter.size()), true);
}

// Duplicates are kept, and CmdMap then stores the first. As "bar" sorts before "bar#12", an
// unmarked word wins over the same word with a mark.
std::vector<std::string> sorted_words(const std::string& words) {
  std::vector<std::string> out;
  std::istringstream in(words);
  for (std::string w; in >> w;) out.push_back(w);
  std::sort(out.begin(), out.end());
  return out;
}

// The default object of a kind, made through its creator; null when the kind is not built.
std::unique_ptr<nobject> kind_prototype(int typeCode) {
  if (!has_object_creator(typeCode)) return nullptr;
  ObjectCreateRequest request;
  request.typeCode = typeCode;
  ErrorState saved;
  // Creation may raise an error of its own. Saving the state here and restoring it afterwards
  // leaves the caller's error state as it was.
  SaveError(saved);
  std::unique_ptr<nobject> obj(create_object_of_type(request));
  // A kind that cannot be made here (a series without a workfile) gives no section.
  ClearError();
  RestoreError(saved);
  return obj;
}

// The link /proc/self/exe leads to the running executable. If it cannot be read, the current
// directory stands in.
std::string program_folder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

CmdMap& application_map() {
  static CmdMap map;
  return map;
}

}  // namespace

// Sets the prefix for the AddEntry calls that follow, so it has to come before them. The section
// name is stored as a key too, which lets HELP EQUATION find the page of the kind itself.
void CmdMap::BeginSection(const std::string& name, const std::string& page) {
  section_ = name;
  map_.emplace(upper_ascii(name), page);
}

// In section "Equation", the entry "ls" is stored under "EQUATION.LS".
void CmdMap::AddEntry(const std::string& name, const std::string& page) {
  map_.emplace(upper_ascii(section_ + "." + name), page);
}

// The comparison is exact, so the caller has to pass the key in upper case.
std::string CmdMap::Lookup(const std::string& key) const {
  auto it = map_.find(key);
  return it == map_.end() ? std::string() : it->second;
}

// The table ends at its count or at the first null word, whichever comes first. The leading blank
// lets the words of several tables run on in one string, which sorted_words splits again.
void append_keyword_names(std::string& words, const KeywordTable& table, const std::string& filter, bool markGraphs) {
  for (int i = 0; i < table.count && table.entries[i].word; ++i) {
    const KeywordEntry& e = table.entries[i];
    if (e.flags & (kKeywordUnlisted1 | kKeywordUnlisted2)) continue;
    if (!filter_matches(e.word, filter)) continue;
    words += " " + lower_ascii(e.word);
    if (markGraphs && (e.flags & (4 | 8))) words += "#12";
  }
}

// Collects the lines between "[kind]", matched without regard to case, and the next line that
// starts with '['. A file without that section still gives true and adds no anchors.
bool read_member_anchors(const std::string& path, const std::string& kind,
                         std::unordered_map<std::string, std::string>& anchors) {
  std::ifstream in(path);
  if (!in) {
    SetErrorText(kErrNotOnDisk, vstring(path), vstring());
    return false;
  }
  const std::string header = upper_ascii("[" + kind + "]");
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (line.size() > 1024) line.resize(1024);
    line = trim_spaces_and_tabs(line);
    // With CRLF line ends, getline leaves the '\r' in place. Blanks in front of it escaped the
    // first trim, hence the second one.
    if (!line.empty() && line.back() == '\r') line = trim_spaces_and_tabs(line.substr(0, line.size() - 1));
    if (!inSection) {
      inSection = upper_ascii(line) == header;
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[') break;
    std::istringstream words(line);
    std::string member, anchor;
    words >> member >> anchor;
    // The member keeps the letter case of the file, whereas FillCommands searches with lower-case
    // names. A member without a second word gets an empty anchor.
    anchors.emplace(member, anchor);
  }
  return true;
}

std::string help_page_address(const std::string& page, bool localHelp) {
  // The help file is looked for beside the executable, and "::/" separates it from the page inside
  // it.
  if (localHelp) return (std::filesystem::path(program_folder()) / kHelpFile).string() + "::/" + page;
  return std::string(kHelpSite) + "/help/helpintro.html#page/content/" + page;
}

void CommandCtrl::FillCommands(const std::string& rawFilter, const std::string& folder, bool localHelp) {
  if (!IsEmpty()) return;
  const std::string filter = upper_ascii(rawFilter);
  const std::string memberPath = (std::filesystem::path(folder) / kMemberFile).string();
  for (const KindSection& kind : kKinds) {
    // The keyword tables are reached through an object, so a kind whose prototype cannot be made
    // is passed over.
    std::unique_ptr<nobject> prototype = kind_prototype(kind.typeCode);
    if (!prototype) continue;
    const std::string page = lower_ascii(kind.shortName) + "cmd-" + kind.shortName + ".html";
    BeginSection(kind.section, page);
    std::string words;
    const KeywordTable& common = common_view_table();
    const KeywordTable* own = prototype->ClassInfo().viewTable;
    // Tables are told apart by their entries pointer. A class that merely uses the common views is
    // skipped here, because those are appended once further down.
    if (own && own->entries != common.entries) append_keyword_names(words, *own, filter, true);
    // The qualified call bypasses any override and gives the base class's members. The class's own
    // table is added below only if it differs from this one.
    const KeywordTable commonMembers = prototype->nobject::MemberTable();
    append_keyword_names(words, commonMembers, filter, true);
    const KeywordTable members = prototype->MemberTable();
    if (members.entries && members.entries != commonMembers.entries) append_keyword_names(words, members, filter, true);
    if (const KeywordTable* second = prototype->ClassMemberTable(); second && second->entries != members.entries)
      append_keyword_names(words, *second, filter, true);
    append_keyword_names(words, common, filter, true);
    std::unordered_map<std::string, std::string> anchors;
    // The kind's heading is already in the map at this point. A failed read ends the walk over the
    // kinds with the error pending.
    if (!read_member_anchors(memberPath, kind.shortName, anchors)) break;
    for (const std::string& word : sorted_words(words)) {
      const size_t mark = word.find('#');
      const std::string name = word.substr(0, mark);
      std::string entryPage;
      if (mark != std::string::npos) {
        entryPage = "graphmaster-" + name + ".html";
      } else if (!name.empty() && name.front() == '@') {
        auto it = anchors.find(name);
        entryPage = page;
        // "%23" is an encoded '#'. For the anchor "abc", the equation page gets "%23abc" in local
        // help and "%23wwabc" on the site; a member without an anchor leads to the top of the
        // page.
        if (it != anchors.end()) entryPage += std::string("%23") + (localHelp ? "" : "ww") + it->second;
      } else {
        entryPage = lower_ascii(kind.shortName) + "cmd-" + name + ".html";
      }
      AddEntry(name, entryPage);
    }
  }
  EndSection();
  AddKeywordSection("Commands", "commandcmd-Command_Reference.html", "commandcmd", kCommandWords, rawFilter, false);
  AddKeywordSection("Functions", "Function_Reference_3a", "functionref", kFunctionWords, rawFilter, true);
}

// Unlike the wildcard filter for the kinds, the filter here is a plain prefix of the table's word,
// so a '*' in it would be compared literally.
void CommandCtrl::AddKeywordSection(const std::string& section, const std::string& page, const std::string& prefix,
                                    const KeywordTable& table, const std::string& rawFilter, bool firstLetterPages) {
  BeginSection(section, page);
  const std::string filter = upper_ascii(rawFilter);
  std::string words;
  for (int i = 0; i < table.count && table.entries[i].word; ++i) {
    const KeywordEntry& e = table.entries[i];
    if (e.flags & (kKeywordUnlisted1 | kKeywordUnlisted2)) continue;
    const std::string word = e.word;
    if (!filter.empty() && word.compare(0, filter.size(), filter) != 0) continue;
    words += " " + lower_ascii(word);
    if (e.flags & kKeywordListedWithFlags) words += "#" + std::to_string(e.flags);
  }
  for (const std::string& word : sorted_words(words)) {
    const size_t mark = word.find('#');
    std::string name = word.substr(0, mark);
    // Clearing the two low bits lets flag values that differ only there share a class: "#14" gives
    // 12, the graph pages. Words without a mark get -1, which equals no class.
    const int pageClass = mark == std::string::npos ? -1 : (std::atoi(word.c_str() + mark + 1) & ~3);
    std::string letter;
    // The page name includes the first letter after any '@': "@abs" gives "_a" and so
    // "functionref_a-@abs.html". The size test covers a name that is just "@".
    if (firstLetterPages && !name.empty()) letter = std::string("_") + name[name[0] == '@' && name.size() > 1 ? 1 : 0];
    std::string pageName = name;
    if (firstLetterPages && pageClass < 0)
      for (const char* special : kSpecialFunctionPrefixes)
        if (name.rfind(special, 0) == 0) pageName = special;
    std::string entryPage;
    if (pageClass == kGraphPageClass) entryPage = "graphmaster-" + name + ".html";
    else if (pageClass == kDeclarationPageClass) entryPage = name + "cmd-" + name + "_2.html";
    else if (pageClass == kExpressionPageClass) entryPage = "expression-" + name + ".html";
    else entryPage = prefix + letter + "-" + pageName + ".html";
    AddEntry(name, entryPage);
  }
}

void help_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  const bool localHelp = tabrix_ini().options.commandExplorerLocalHelp != 0;
  CmdMap& map = application_map();
  // The empty filter matters: the map is filled once and kept, so it must hold all listed words
  // and not just those for the present topic.
  map.FillCommands(std::string(), program_folder(), localHelp);
  if (ErrorCode()) return;
  const std::string key = upper_outside_quotes(trim_spaces_and_tabs(parts.rest));
  std::string page = key.empty() ? std::string() : map.Lookup(key);
  // A bare word is tried as a full key first and as a command second. HELP GRAPH therefore finds
  // the object kind, provided its section was built, before any command of that name.
  if (page.empty() && !key.empty() && key.find('.') == std::string::npos) page = map.Lookup("COMMANDS." + key);
  if (page.empty()) {
    SetErrorText(kErrUnknownHelpTopic, vstring(key), vstring());
    return;
  }
  // A terminal has no help viewer: the address is the answer.
  handler.Context().Host().WriteLine(help_page_address(page, localHelp));
}

void register_help_commands() { register_command("HELP", help_command, kNoOptions); }
