// The command-language face of a spool: name.proc(options) arguments and name.@member(path).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "core/options/command_options.h"
#include "output/spool/spool_arrangement.h"
#include "output/spool/spool_display_settings.h"
#include "output/spool/spool_members.h"
#include "output/spool/spool_object.h"
#include "output/spool/spool_export.h"
#include "output/spool/spool_printing.h"
#include "output/tables/table.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// Carries out the spool's procedures and answers its @members. HandleCommand turns the option
// words into a map and the argument text into words, then switches on the procedure code to a
// helper here or to a Proc function declared elsewhere. The helpers resolve member paths with
// ResolveMemberPath, change the spool that holds the member, and mark the spool the command was
// given to as modified. Failure travels through the shared error state, since HandleCommand drops
// the helpers' bool results, and both HandleCommand and GetAttribute do nothing while an error is
// pending. MethodOptions states which options each procedure takes.
enum SpoolCode : int {
  kViewDisplay = 0,
  kProcInsert = 201,
  kProcRemove = 202,
  kProcName = 205,
  kProcDisplayName = 206,
  kProcComment = 207,
  kProcVertIndent = 208,
  kProcHorizIndent = 209,
  kProcVertSpacing = 210,
  kProcTopMargin = 211,
  kProcLeftMargin = 212,
  kProcOptions = 213,
  kProcAppend = 214,
  kProcExtract = 203,
  kProcPrint = 204,
  kProcSave = 230,
  kProcMove = 215,
  kProcWidth = 216,
  kProcTableMode = 217,
  kProcGraphMode = 218,
  kProcFlatten = 219,
  kProcHide = 220,
  kProcShow = 221,
  kProcSetFont = 231,
  kProcTitle = 232,
  kProcSetZoom = 233,
  // The highest procedure code, as kProcInsert is the lowest. MethodOptions and HandleCommand test
  // against these two, so a new code outside 201 to 234 would go to nobject unless the tests
  // change too.
  kProcAddFolder = 234,
  // Member codes are numbered separately from the procedures and are range-checked in GetAttribute
  // from kMemberCount to kMemberObjType.
  kMemberCount = 1,
  kMemberTotalCount = 2,
  kMemberObjName = 3,
  kMemberObjType = 4,
};

// Two words may share a code: APPEND and ADD both run kProcAppend. An entry here needs a case in
// HandleCommand, and one in MethodOptions if it takes options.
constexpr KeywordEntry kSpoolProcs[] = {
    {"DISPLAY", 0, kViewDisplay, 2},          {"INSERT", 0, kProcInsert, 0},
    {"REMOVE", 0, kProcRemove, 0},            {"NAME", 0, kProcName, 0},
    {"DISPLAYNAME", 0, kProcDisplayName, 2},  {"COMMENT", 0, kProcComment, 0},
    {"VERTINDENT", 0, kProcVertIndent, 0},    {"HORIZINDENT", 0, kProcHorizIndent, 0},
    {"VERTSPACING", 0, kProcVertSpacing, 0},  {"TOPMARGIN", 0, kProcTopMargin, 0},
    {"LEFTMARGIN", 0, kProcLeftMargin, 0},    {"OPTIONS", 0, kProcOptions, 0},
    {"APPEND", 0, kProcAppend, 0},            {"ADD", 0, kProcAppend, 2},
    {"ADDFOLDER", 0, kProcAddFolder, 0},      {"EXTRACT", 0, kProcExtract, 0},
    {"MOVE", 0, kProcMove, 0},                {"TABLEMODE", 0, kProcTableMode, 0},
    {"GRAPHMODE", 0, kProcGraphMode, 0},      {"FLATTEN", 0, kProcFlatten, 0},
    {"HIDE", 0, kProcHide, 1},                {"SHOW", 0, kProcShow, 1},
    {"SETFONT", 0, kProcSetFont, 0},          {"TITLE", 0, kProcTitle, 0},
    {"SETZOOM", 0, kProcSetZoom, 0},          {"WIDTH", 0, kProcWidth, 0},
    {"PRINT", 0, kProcPrint, 0},              {"SAVE", 0, kProcSave, 0},
};
// The length comes from the array itself, so an added entry is counted without further change.
const KeywordTable kSpoolProcTable{kSpoolProcs, static_cast<int>(std::size(kSpoolProcs))};

constexpr KeywordEntry kSpoolMembers[] = {
    {"@COUNT", kMemberNumber, kMemberCount, 0},
    {"@TOTALCOUNT", kMemberNumber, kMemberTotalCount, 0},
    {"@OBJNAME", kMemberTextWithArgument, kMemberObjName, 0},
    {"@OBJTYPE", kMemberTextWithArgument, kMemberObjType, 0},
};
const KeywordTable kSpoolMemberTable{kSpoolMembers, static_cast<int>(std::size(kSpoolMembers))};

// Sets the procedure table and leaves the other descriptor fields at their defaults. The @member
// table is handed out separately by ClassMemberTable.
ClassDescriptor make_descriptor() {
  ClassDescriptor d;
  d.viewTable = &kSpoolProcTable;
  return d;
}
const ClassDescriptor kSpoolDescriptor = make_descriptor();

// The argument words: blank-separated, a double-quoted word kept whole with its quotes removed.
std::vector<std::string> argument_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // any records that a word has begun, even an empty one, so that "" counts as a word while a run
  // of blanks does not. For example, a "b c" "" gives three words: a, b c and an empty one.
  bool quoted = false, any = false;
  for (char c : text) {
    // A quote switches the mode without ending the word, so x"y z" becomes the single word xy z.
    // If the closing quote is absent, the rest of the text, blanks included, joins the last word.
    if (c == '"') {
      quoted = !quoted;
      any = true;
      continue;
    }
    if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
      continue;
    }
    word += c;
    any = true;
  }
  if (any) words.push_back(word);
  return words;
}

// The option words as KEY=value (keys upper-cased; a word without "=" has an empty value).
std::map<std::string, std::string> option_map(const std::vector<std::string>& words) {
  std::map<std::string, std::string> out;
  for (const std::string& item : words) {
    // The first "=" divides key from value, so name=a=b gives NAME with the value a=b.
    const size_t eq = item.find('=');
    std::string value = eq == std::string::npos ? std::string() : trim_white_space(item.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Without "=", eq is npos and substr takes the whole word as the key. A key given twice keeps
    // its last value.
    out[upper_ascii(trim_white_space(item.substr(0, eq)))] = value;
  }
  return out;
}

// The procedures' options. INSERT and ADDFOLDER: where (loc=, offset=), mode=overwrite and the
// names of the new members (name=); APPEND the same without loc=; MOVE where to.
constexpr OptionSpec kInsertSpecs[] = {
    {.name = "loc", .form = OptionForm::Value},
    {.name = "offset", .form = OptionForm::Value},
    {.name = "mode", .form = OptionForm::Value},
    {.name = "name", .form = OptionForm::Value},
};
constexpr OptionTable kInsertOptions{kInsertSpecs};
// The tables for APPEND and MOVE are slices of kInsertSpecs and depend on its order: loc must stay
// first and offset second. Dropping the first entry leaves offset, mode and name; taking the first
// two leaves loc and offset.
constexpr OptionTable kAppendOptions{std::span(kInsertSpecs).subspan(1)};
constexpr OptionTable kMoveOptions{std::span(kInsertSpecs).first(2)};
// DISPLAYNAME(d) names the spool itself.
constexpr OptionSpec kDisplayNameSpecs[] = {{.name = "d"}};
constexpr OptionTable kDisplayNameOptions{kDisplayNameSpecs};
// The spacing procedures of one member (obj=); WIDTH also of one kind of member (type=).
constexpr OptionSpec kObjectSpecs[] = {{.name = "obj", .form = OptionForm::Value},
                                       {.name = "type", .form = OptionForm::Value}};
// Also a slice that depends on order: obj must stay first and type second in kObjectSpecs, here
// and for kModeOptions.
constexpr OptionTable kSpacingOptions{std::span(kObjectSpecs).first(1)};
constexpr OptionTable kWidthOptions{kObjectSpecs};
// TABLEMODE and GRAPHMODE: type=.
constexpr OptionTable kModeOptions{std::span(kObjectSpecs).subspan(1)};
// EXTRACT: show or hide the extracted object, and its name.
constexpr OptionSpec kExtractSpecs[] = {
    {.name = "show"},
    {.name = "hide"},
    {.name = "name", .form = OptionForm::Positional, .position = 0},
    {.name = "name", .form = OptionForm::Positional, .position = 1},
    {.name = "name", .form = OptionForm::Positional, .position = 2},
};
constexpr OptionTable kExtractOptions{kExtractSpecs};
// HIDE and SHOW: the kinds of member (all without options); a word that names no kind is taken
// and does nothing.
constexpr OptionSpec kHideShowSpecs[] = {{.name = "graphs"}, {.name = "tables"}, {.name = "text"}};
bool names_no_kind(std::string_view) { return true; }
constexpr OptionTable kHideShowOptions{kHideShowSpecs, {}, names_no_kind};
// SAVE's options are the spool save options, whose reader refuses the words it does not take.
bool spool_save_word(std::string_view) { return true; }
constexpr OptionTable kSaveOptions{.accepts = spool_save_word};

// Reads a whole number text or fails: blank text, trailing characters as in 0.5in, infinity and
// NaN are refused. The value may have been overwritten even when the result is false, so callers
// must test the result first. Range and sign are left to them.
bool inches(const std::string& text, double& value) {
  if (trim_white_space(text).empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(value);
}

// The list and index at which a new member goes in. The list need not be the spool the command was
// given to, since a path can lead into a child spool.
struct InsertPlace {
  SpoolViewObject* spool = nullptr;  // the list the object goes into
  int position = -1;                 // -1: the end
  bool intoFolder = false;
};

// Where LOC and OFFSET put a new member; false with the error set.
bool insert_place(SpoolViewObject& spool, const std::string& loc, const std::string& offsetWord, InsertPlace& out) {
  // The default is the end of the spool itself. With a blank LOC this stands and OFFSET is not
  // looked at, not even to refuse an unknown word.
  out = InsertPlace{&spool, -1, false};
  if (trim_white_space(loc).empty()) return true;
  const SpoolMemberRef ref = ResolveMemberPath(spool, trim_white_space(loc));
  if (!ref.spool) return false;
  const std::string offset = upper_ascii(trim_white_space(offsetWord));
  nobject* member = ref.spool->GetMember(ref.index);
  auto* child = dynamic_cast<SpoolViewObject*>(member);
  const bool folder = child && child->IsFolder();
  // A folder's children follow it in the same list, so AFTER has to step over them. A folder at
  // index 3 with 2 children fills 3, 4 and 5, and the place after it is 6; for another member at
  // index 3 it is 4.
  const int folderEnd = folder ? ref.index + 1 + child->Count() : ref.index + 1;
  // BEFORE is also what a missing OFFSET means.
  if (offset.empty() || offset == "BEFORE") {
    out = InsertPlace{ref.spool, ref.index, false};
  } else if (offset == "AFTER") {
    out = InsertPlace{ref.spool, folderEnd, false};
  } else if (offset == "FIRST" || offset == "LAST") {
    // FIRST and LAST go inside a folder or a child spool, at its index 0 or its end. A member that
    // can hold nothing gets the new one in front of it, as with BEFORE.
    if (folder) out = InsertPlace{child, offset == "FIRST" ? 0 : -1, true};
    else if (child) out = InsertPlace{child, offset == "FIRST" ? 0 : -1, false};
    else out = InsertPlace{ref.spool, ref.index, false};
  } else {
    SetError(kErrInvalidOffset);
    return false;
  }
  return true;
}

// Shared by INSERT, APPEND and ADDFOLDER. Each word is one object to copy in or, with folders set,
// the name of one new folder. The words are handled in turn and nothing is rolled back: when one
// fails, the members added for earlier words stay.
bool proc_insert(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
                 const std::vector<std::string>& words, bool withLocation, bool folders) {
  if (words.empty()) {
    SetError(kErrAppendMissing);
    return false;
  }
  auto option = [&](const char* key) {
    const auto it = options.find(key);
    return it == options.end() ? std::string() : it->second;
  };
  InsertPlace place;
  // APPEND passes an empty location, which insert_place turns into the end of the spool.
  if (!insert_place(spool, withLocation ? option("LOC") : std::string(), option("OFFSET"), place)) return false;
  // Folders are accepted in the list of this spool alone, so a place inside another folder or in a
  // child spool is refused before anything is added.
  if (folders && (place.intoFolder || place.spool != &spool)) {
    SetError(kErrFolderLevel);
    return false;
  }
  const bool overwrite = upper_ascii(option("MODE")) == "OVERWRITE";
  // Names pair with objects by position; objects beyond the last name keep their own. option_map
  // has already removed quotes around the whole value, so name="a b" gives the two names a and b.
  const std::vector<std::string> names = argument_words(option("NAME"));
  // The holder may be null. Then no word finds an object, and the first one ends in
  // kErrNoSuchObject.
  ObjectHolder* page = spool.GetHolder();
  int position = place.position;
  for (size_t i = 0; i < words.size(); ++i) {
    std::unique_ptr<nobject> object;
    if (folders) {
      SpoolFolder* folder = place.spool->AddFolder(position);
      if (!folder) return false;
      // The folder is created first and then named through its index, looked up by pointer because
      // position may be -1 for the end.
      if (!place.spool->RenameMember(place.spool->IndexOfMember(folder), upper_ascii(words[i]), true)) return false;
      // A fixed position moves on with each folder so that they stand in the order given: two
      // folders inserted at 3 end up at 3 and 4. At the end, -1 stays as it is.
      if (position >= 0) ++position;
      continue;
    }
    // An object of the workfile, copied into the spool.
    nobject* found = page ? page->FindObject(vstring(upper_ascii(words[i]))) : nullptr;
    if (!found) {
      SetErrorText(kErrNoSuchObject, vstring("The object \"" + words[i] + "\""), vstring());
      return false;
    }
    object.reset(found->Copy());
    // A table whose Copy gives nothing is tried again as a frozen copy. Other objects without a
    // copy fall through to the error below.
    if (auto* table = dynamic_cast<Table*>(found); !object && table) object.reset(table->MakeFrozenCopy());
    // A view's copy is its frozen form, which has no name yet: the member keeps the object's.
    if (object && object->GetName().isNull()) object->SetName(found->GetName(), false);
    if (!object) {
      // An error already set while copying is kept, as it says more than the general one.
      if (ErrorCode() == 0) SetError(kErrSpoolCopy);
      return false;
    }
    if (i < names.size()) {
      const std::string name = upper_ascii(names[i]);
      // A taken name is an error unless mode=overwrite, in which case the member holding it is
      // removed before the new object takes the name.
      if (!place.spool->IsNameFree(name, -1)) {
        if (!overwrite) {
          SetErrorText(kErrNameTaken, vstring(name), vstring());
          return false;
        }
        const SpoolMemberRef old = ResolveMemberPath(*place.spool, name);
        if (!old.spool) return false;
        old.spool->RemoveMemberAt(old.index, true);
        // Removing an earlier entry moves the later ones down by one, so the insertion point
        // follows. With position 5 and the old member at 2, the new one goes in at 4; an old
        // member at 5 or later changes nothing, and -1 still means the end.
        if (position > old.index) --position;
      }
      if (!object->SetName(vstring(name), true)) return false;
    }
    if (!place.spool->AddMember(object, position)) return false;
    // The next object goes behind this one, which keeps the order of the words.
    if (position >= 0) ++position;
  }
  spool.MarkModified();
  return true;
}

// The member goes where INSERT with the same LOC and OFFSET would put a new object.
bool proc_move(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
               const std::vector<std::string>& words) {
  // The first word names the member to move; further words are not read.
  if (words.empty()) {
    SetError(kErrMoveMissing);
    return false;
  }
  auto option = [&](const char* key) {
    const auto it = options.find(key);
    return it == options.end() ? std::string() : it->second;
  };
  InsertPlace place;
  // Target and source are both resolved before anything moves, so both indexes describe the lists
  // as they stand now. They go to MoveMember unadjusted, unlike the position in proc_insert.
  // Without LOC the target is the end of this spool.
  if (!insert_place(spool, option("LOC"), option("OFFSET"), place)) return false;
  const SpoolMemberRef ref = ResolveMemberPath(spool, words[0]);
  if (!ref.spool) return false;
  if (!spool.MoveMember(ref.index, *ref.spool, place.position, *place.spool)) return false;
  spool.MarkModified();
  return true;
}

bool proc_remove(SpoolViewObject& spool, const std::vector<std::string>& words) {
  if (words.empty()) {
    SetError(kErrRemoveMissing);
    return false;
  }
  for (const std::string& w : words) {
    // Each path is resolved against the list as the earlier removals left it. Resolving them all
    // beforehand would leave indexes that no longer fit. A path that fails stops the procedure,
    // with the members before it already gone.
    const SpoolMemberRef ref = ResolveMemberPath(spool, w);
    if (!ref.spool) return false;
    ref.spool->RemoveMemberAt(ref.index, true);
  }
  spool.MarkModified();
  return true;
}

// The first word as a member path, the second word (may be absent) as its value.
bool member_and_value(SpoolViewObject& spool, const std::vector<std::string>& words, SpoolMemberRef& ref,
                      std::string& value) {
  // With no words the empty path goes to ResolveMemberPath, which decides the outcome. An absent
  // value becomes an empty string, so a caller that must tell the two apart has to count the words
  // itself, as NAME does.
  ref = ResolveMemberPath(spool, words.empty() ? std::string() : words[0]);
  value = words.size() > 1 ? words[1] : std::string();
  return ref.spool != nullptr;
}

bool proc_indent(SpoolViewObject& spool, const std::vector<std::string>& words, bool vertical) {
  SpoolMemberRef ref;
  std::string value;
  if (!member_and_value(spool, words, ref, value)) return false;
  double v = 0;
  // Indents are stored in whole tenths of an inch, cut off and not rounded: 0.5 gives 5 and 0.25
  // gives 2. Text that is no number becomes -1 and fails the range test.
  const int tenths = inches(value, v) ? static_cast<int>(v * 10) : -1;
  // The record may be null, which is reported with the same error as a bad value.
  WinInfo* record = ref.spool->MemberRecord(ref.index);
  if (!inches(value, v) || tenths < 0 || tenths > 50 || !record) {
    SetError(kErrSpoolIndent);
    return false;
  }
  (vertical ? record->vertIndent : record->horzIndent) = tenths;
  spool.MarkModified();
  return true;
}

bool proc_spacing(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
                  const std::vector<std::string>& words, int code) {
  // Without obj= the spool itself is changed. With it, the named member must be a spool of its
  // own; a folder, a table or a null member is refused with kErrMarginsNotSpool.
  SpoolViewObject* target = &spool;
  if (const auto it = options.find("OBJ"); it != options.end()) {
    const SpoolMemberRef ref = ResolveMemberPath(spool, it->second);
    if (!ref.spool) return false;
    target = dynamic_cast<SpoolViewObject*>(ref.spool->GetMember(ref.index));
    if (!target || target->IsFolder()) {
      SetError(kErrMarginsNotSpool);
      return false;
    }
  }
  double v = 0;
  const int32_t error = code == kProcVertSpacing ? kErrSpoolSpacing : kErrSpoolMargin;
  // The range is tested on the inches, before they are cut to tenths. Both ends, 0 and 5, are
  // allowed.
  if (words.empty() || !inches(words[0], v) || v < 0 || v > 5.0) {
    SetError(error);
    return false;
  }
  const int tenths = static_cast<int>(v * 10);
  if (code == kProcVertSpacing) target->SetVertSpacing(tenths);
  else if (code == kProcTopMargin) target->SetMargins(tenths, target->LeftMargin());
  else target->SetMargins(target->TopMargin(), tenths);
  // Even when obj= names a child spool, it is this outer spool that is marked.
  spool.MarkModified();
  return true;
}

// Switches display flags by word: TREE or +TREE sets the flag, -TREE clears it. Words are applied
// in order, so the last one for a flag wins, and unknown words are passed over without an error.
void proc_options(SpoolViewObject& spool, const std::vector<std::string>& words) {
  static const struct {
    const char* word;
    uint32_t flag;
  } kOptions[] = {{"TREE", spoolflag::kTree},         {"BORDERS", spoolflag::kBorders},
                  {"TITLES", spoolflag::kTitles},     {"COMMENTS", spoolflag::kComments},
                  {"DISPLAYNAMES", spoolflag::kDisplayNames}, {"TREEDISPLAYNAMES", spoolflag::kTreeDisplayNames},
                  {"MARGINS", spoolflag::kMargins}};
  bool any = false;
  for (const std::string& raw : words) {
    std::string w = upper_ascii(raw);
    bool on = true;
    if (!w.empty() && (w.front() == '+' || w.front() == '-')) {
      on = w.front() == '+';
      w.erase(0, 1);
    }
    for (const auto& o : kOptions)
      if (w == o.word) {
        spool.SetFlags(on ? (spool.Flags() | o.flag) : (spool.Flags() & ~o.flag));
        any = true;
      }
  }
  // One known word is enough to mark the spool, even if its flag already had that setting.
  if (any) spool.MarkModified();
}

// The argument text trimmed, enclosing double quotes removed.
std::string unquoted_text(const vstring& text) {
  // Unlike argument_words, this keeps the text in one piece: inner blanks and inner quotes stay as
  // typed.
  std::string t = trim_white_space(text.isNull() ? std::string() : text.str());
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return t;
}

}  // namespace

// The descriptor and the member table are shared by all spools and have static lifetime, so the
// reference and pointer given out here stay valid while the program runs.
const ClassDescriptor& SpoolViewObject::ClassInfo() const { return kSpoolDescriptor; }
const KeywordTable* SpoolViewObject::ClassMemberTable() const { return &kSpoolMemberTable; }

// Chooses the option table by procedure. The names in a table must match the upper-cased keys that
// the handlers look up, such as LOC for loc, so a new option needs a change in both places.
const OptionTable& SpoolViewObject::MethodOptions(int code) const {
  if (code < kProcInsert || code > kProcAddFolder) return nobject::MethodOptions(code);
  switch (code) {
    case kProcInsert:
    case kProcAddFolder: return kInsertOptions;
    case kProcAppend: return kAppendOptions;
    case kProcMove: return kMoveOptions;
    case kProcDisplayName: return kDisplayNameOptions;
    case kProcVertSpacing:
    case kProcTopMargin:
    case kProcLeftMargin: return kSpacingOptions;
    case kProcWidth: return kWidthOptions;
    case kProcTableMode:
    case kProcGraphMode: return kModeOptions;
    case kProcExtract: return kExtractOptions;
    case kProcHide:
    case kProcShow: return kHideShowOptions;
    case kProcSave: return kSaveOptions;
    // Procedures that take no options, such as REMOVE, NAME and COMMENT, end up here.
    default: return kNoOptions;
  }
}

// Returns nullptr for each procedure handled here, whether it worked or not; a caller learns of a
// failure from the error state. Codes outside the procedure range, DISPLAY with its 0 among them,
// go to nobject.
object* SpoolViewObject::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode() != 0) return nullptr;
  if (code < kProcInsert || code > kProcAddFolder) return nobject::HandleCommand(code, options, text);
  // The map and the split words serve most cases. EXTRACT, HIDE, SHOW and SAVE are given the
  // option words unparsed, while TITLE, SETFONT, SAVE and DISPLAYNAME(d) work from the whole text,
  // which splitting would rob of its quotes and spacing.
  const std::map<std::string, std::string> opts = option_map(options.Words());
  const std::vector<std::string> words = argument_words(text.isNull() ? std::string() : text.str());
  SpoolMemberRef ref;
  std::string value;
  switch (code) {
    case kProcInsert: proc_insert(*this, opts, words, true, false); break;
    case kProcAppend: proc_insert(*this, opts, words, false, false); break;
    case kProcAddFolder: proc_insert(*this, opts, words, true, true); break;
    case kProcRemove: proc_remove(*this, words); break;
    case kProcName:
      // Counted before the path is resolved, so a missing name is reported as such and no rename
      // to an empty name is tried. A quoted empty word does count.
      if (words.size() < 2) {
        SetError(kErrNameMissing);
        break;
      }
      if (member_and_value(*this, words, ref, value)) ref.spool->RenameMember(ref.index, upper_ascii(value), true);
      break;
    case kProcDisplayName:
      // With the d option the entire trimmed text is the spool's own display name, and no member
      // path is read from it.
      if (opts.count("D")) {
        SetDisplayName(vstring(trim_white_space(text.isNull() ? std::string() : text.str())));
        break;
      }
      if (member_and_value(*this, words, ref, value)) ref.spool->SetMemberDisplayName(ref.index, value);
      break;
    case kProcComment:
      // A missing second word passes an empty comment on, as it passes an empty display name
      // above.
      if (member_and_value(*this, words, ref, value)) ref.spool->SetMemberComment(ref.index, value);
      break;
    case kProcVertIndent: proc_indent(*this, words, true); break;
    case kProcHorizIndent: proc_indent(*this, words, false); break;
    case kProcVertSpacing:
    case kProcTopMargin:
    case kProcLeftMargin: proc_spacing(*this, opts, words, code); break;
    case kProcOptions: proc_options(*this, words); break;
    case kProcMove: proc_move(*this, opts, words); break;
    case kProcFlatten: ProcFlatten(*this, words); break;
    case kProcExtract: {
      bool show = false;
      ProcExtract(*this, options.Words(), words, show);
      break;
    }
    case kProcHide:
    case kProcShow:
      ProcHideShow(*this, options.Words(), code == kProcShow);
      break;
    case kProcTitle: SetSpoolTitles(*this, unquoted_text(text)); break;
    case kProcSetZoom: ProcSetZoom(*this, words.empty() ? std::string() : words[0]); break;
    case kProcSetFont: ProcSetSpoolFont(*this, text.isNull() ? std::string() : text.str()); break;
    case kProcTableMode: ProcTableMode(*this, opts, words); break;
    case kProcGraphMode: ProcGraphMode(*this, opts, words); break;
    case kProcWidth: ProcWidth(*this, opts, words); break;
    case kProcPrint: ProcPrint(*this, words); break;
    case kProcSave:
      SpoolSaveAs(*this, options.Words(),
                  text.isNull() ? std::string() : text.str());
      break;
    // Reached by codes inside the range that have no case, such as 222 to 229.
    default: return nobject::HandleCommand(code, options, text);
  }
  return nullptr;
}

MemberResult& SpoolViewObject::GetAttribute(MemberResult& result, const vstring& word, const vstring& argument,
                                            int code) {
  // Cleared before the error test, so that an early return gives back an empty result and not what
  // the caller's object held before.
  result.Clear();
  if (ErrorCode() != 0) return result;
  if (code < kMemberCount || code > kMemberObjType) return nobject::GetAttribute(result, word, argument, code);
  SpoolDataValue value;
  // The code serves for the range test above, while the member itself is chosen by its upper-cased
  // name. A false return leaves the result empty.
  if (!SpoolDataMember(*this, upper_ascii(word.str()), argument.isNull() ? std::string() : argument.str(), value))
    return result;
  // value carries its own kind: text for some members, a number for the others, and the result is
  // filled to match.
  if (value.isText) result.SetText(vstring(value.text));
  else result.SetNumber(value.number);
  return result;
}
