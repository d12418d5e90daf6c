/*
 * Applies display commands to a spool and to the child spools nested in it. The command functions
 * parse and check their words first, so a bad word sets an error before any setting changes. The
 * setters then do the work and recurse through child_spool, which passes over folders. Limits are
 * held in tenths of an inch, while commands and member widths use inches. The stored scale mode
 * later decides whether SetObjectWidth accepts a width and which of a member's two scales it
 * writes.
 */
#include "output/spool/spool_display_settings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/spool/spool_members.h"
#include "output/spool/spool_object.h"
#include "output/tables/cell_style_spec.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// Taken when VARIABLELIMIT comes without a width: 80 tenths are 8 inches.
constexpr double kDefaultWidthLimit = 80;  // tenths of an inch
// Taken when GRAPHMODE TYPE=FIXED comes without a width: 6.1 inches, also in tenths.
constexpr double kDefaultGraphFixedWidth = 61;
// Turns a record's nativeWidth into inches: 480 / 96 is 5 inches.
constexpr double kPixelsPerInch = 96;

// Gives null for a folder as well as for a member that is no spool, so the recursive functions
// here treat a folder as a plain member and do not enter it.
SpoolViewObject* child_spool(const SpoolViewObject& spool, int index) {
  auto* child = dynamic_cast<SpoolViewObject*>(spool.GetMember(index));
  return child && !child->IsFolder() ? child : nullptr;
}

// Compares a member's type code with a setting kind. Type 47 counts as a graph: it matches kinds 4
// and 0 but not 5.
bool of_kind(int type, int kind) {
  if (kind == kSpoolKindAll) return true;
  if (kind == kSpoolKindGraph) return type == 4 || type == 47;
  return type == kind;
}

// The whole trimmed text must be one finite number: "7.5" reads, while "7.5in" fails at the "i"
// and "inf" fails the finite test. The value may be overwritten even when the result is false, so
// callers must test the result first.
bool number(const std::string& text, double& value) {
  const std::string t = trim_white_space(text);
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(value);
}

// The optional width argument in tenths; false with error 1568 when given and out of range.
bool width_tenths(const std::vector<std::string>& words, double fallback, double& tenths) {
  // The fallback is already in tenths and is not multiplied, unlike a width read from the words.
  tenths = fallback;
  if (words.empty()) return true;
  double inches = 0;
  // Both bounds are exclusive. A width that passes, such as 7.5 inches giving 75 tenths, lies
  // between 5 and 200, so the range tests in the setters do not drop it for the spool the command
  // names.
  if (!number(words[0], inches) || inches <= 0.5 || inches >= 20) {
    SetError(kErrSpoolWidthLimit);
    return false;
  }
  tenths = inches * 10;
  return true;
}

// A missing TYPE reads as an empty string. TABLEMODE and GRAPHMODE refuse that as an unknown mode,
// while ProcWidth takes it as every kind.
std::string type_option(const std::map<std::string, std::string>& options) {
  const auto it = options.find("TYPE");
  return it == options.end() ? std::string() : it->second;
}

}  // namespace

void SetOpenByType(SpoolViewObject& spool, bool open, int kind) {
  for (int i = 0; i < spool.Count(); ++i) {
    WinInfo* record = spool.MemberRecord(i);
    if (!record) continue;
    // Worked out before the record changes. A member being closed must not stay the current one,
    // so its selection is replaced by -1.
    const bool closingCurrent = !open && spool.CurrentMember() == i;
    if (SpoolViewObject* child = child_spool(spool, i)) {
      if (kind == kSpoolKindAll) {
        record->open = open ? 1 : 0;
        if (closingCurrent) spool.SetCurrentMember(-1);
      }
      // The child is entered for each kind, but its own open flag changes only for kind 0. Hiding
      // tables therefore leaves a child spool open with its tables closed inside.
      SetOpenByType(*child, open, kind);
      // Members inside may have opened or closed, so the height kept for the child no longer
      // holds.
      record->cachedHeight = 0;
      continue;
    }
    if (!of_kind(spool.GetMember(i)->TypeCode(), kind)) continue;
    if (closingCurrent) spool.SetCurrentMember(-1);
    record->open = open ? 1 : 0;
  }
  spool.MarkModified();
}

void ProcHideShow(SpoolViewObject& spool, const std::vector<std::string>& optionWords, bool show) {
  if (optionWords.empty()) {
    SetOpenByType(spool, show, kSpoolKindAll);
    return;
  }
  // Words add up, each making its own pass over the spool. A word outside the three plurals, such
  // as "TABLE", is passed over without an error.
  for (const std::string& word : optionWords) {
    const std::string w = upper_ascii(trim_white_space(word));
    if (w == "GRAPHS") SetOpenByType(spool, show, kSpoolKindGraph);
    else if (w == "TABLES") SetOpenByType(spool, show, kSpoolKindTable);
    else if (w == "TEXT") SetOpenByType(spool, show, kSpoolKindText);
  }
}

void SetSpoolTitles(SpoolViewObject& spool, const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both the two typed characters and a real newline end a line. A backslash before any other
    // character, or at the end of the text, stays in the title.
    const bool escapedBreak = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n';
    if (escapedBreak || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      // Steps over the "n" so that it does not begin the next title.
      if (escapedBreak) ++i;
      continue;
    }
    line += text[i];
  }
  // Tests the text and not the last line: "a" followed by a break keeps an empty second title,
  // while empty text removes the titles.
  if (!text.empty()) lines.push_back(line);
  if (lines.size() > static_cast<size_t>(kTitleLineLimit)) lines.resize(kTitleLineLimit);
  spool.SetTitleLines(std::move(lines));
  spool.MarkModified();
}

// Joins with real newlines and puts none after the last title, so SetSpoolTitles splits the result
// into the same lines it stored.
std::string SpoolTitlesText(const SpoolViewObject& spool) {
  std::string out;
  for (size_t i = 0; i < spool.Titles().size(); ++i) out += (i ? "\n" : "") + spool.Titles()[i];
  return out;
}

bool ProcSetZoom(SpoolViewObject& spool, const std::string& argument) {
  double value = 0;
  const bool read = number(argument, value);
  const int zoom = read ? static_cast<int>(value) : 0;
  // Comparing the integer with the number read refuses fractions: 100.5 becomes 100, which
  // differs.
  if (!read || zoom != value || (zoom != 200 && zoom != 150 && zoom != 125 && zoom != 100 && zoom != 75 &&
                                 zoom != 50 && zoom != 25)) {
    SetError(kErrZoomValue);
    return false;
  }
  // The zoom is stored as a factor, 150 as 1.5. A child spool accepts a valid zoom and returns
  // true but stores nothing, and setting the same zoom again does not mark the spool modified.
  if (!spool.Parent() && spool.OwnRecord().variableScale != zoom / 100.0) {
    spool.OwnRecord().variableScale = zoom / 100.0;
    spool.MarkModified();
  }
  return true;
}

bool ProcSetSpoolFont(SpoolViewObject& spool, const std::string& argument) {
  const std::string text = trim_white_space(argument);
  if (text.empty()) {
    SetError(kErrFontOptions);
    return false;
  }
  // Parsing starts from a complete font, so options that are not given keep their defaults. If
  // parsing fails, the spool's font is left as it was.
  LogFont font = default_table_font();
  int given = 0;
  if (!ParseFontSpec(text, font, given)) return false;
  FontRecord record;
  // A given size is in points; the parser's default height is in screen pixels (96 per inch).
  record.height = static_cast<int16_t>(font.height < 0 ? std::lround(-font.height * 72.0 / 96.0) : font.height);
  record.weight = static_cast<int16_t>(font.weight);
  record.italic = font.italic;
  record.underline = font.underline;
  record.strikeout = font.strikeOut;
  std::strncpy(record.faceName, font.faceName, sizeof record.faceName - 1);
  spool.SetNameFont(record);
  spool.MarkModified();
  return true;
}

// Like the two width setters below, this leaves MarkModified to the command functions, which call
// it once after the whole tree is done.
void SetSpoolScaleMode(SpoolViewObject& spool, int kind, int mode) {
  spool.SetScaleMode(kind, mode);
  for (int i = 0; i < spool.Count(); ++i)
    if (SpoolViewObject* child = child_spool(spool, i)) SetSpoolScaleMode(*child, kind, mode);
}

void SetSpoolWidthLimit(SpoolViewObject& spool, int kind, double tenths, bool recurse) {
  // An out-of-range limit is ignored silently. In the recursion this also ends the descent: a
  // child whose scaled limit falls to 4 keeps its old one, and so do the spools below it.
  if (tenths <= 5 || tenths > 200) return;
  const bool graphs = kind == kSpoolKindGraph;
  if (!graphs && kind != kSpoolKindTable && kind != kSpoolKindText) return;
  // Must be read before the new limit is stored, because the children's ratio is taken from it.
  const double old = graphs ? spool.GraphWidthLimit() : spool.TableWidthLimit();
  // Both limits are set together, so the other one is handed back unchanged. Tables and text share
  // one limit.
  if (graphs) spool.SetWidthLimits(tenths, spool.TableWidthLimit());
  else spool.SetWidthLimits(spool.GraphWidthLimit(), tenths);
  if (!recurse) return;
  // A child keeps its limit in proportion to its parent's.
  for (int i = 0; i < spool.Count(); ++i)
    if (SpoolViewObject* child = child_spool(spool, i)) {
      const double childLimit = graphs ? child->GraphWidthLimit() : child->TableWidthLimit();
      // With the parent going from 80 to 40, a child at 60 gets 40 / 80 * 60 = 30. An old limit of
      // 0 gives no ratio, so the child takes the new value itself.
      SetSpoolWidthLimit(*child, kind, old > 0 ? tenths / old * childLimit : tenths, true);
    }
}

void SetSpoolGraphFixedWidth(SpoolViewObject& spool, double tenths) {
  if (tenths <= 5 || tenths > 200) return;
  // Read before the change for the same reason as in SetSpoolWidthLimit: going from 60 to 30 turns
  // a child's 50 into 25.
  const double old = spool.GraphFixedWidth();
  spool.SetGraphFixedWidth(tenths);
  for (int i = 0; i < spool.Count(); ++i)
    if (SpoolViewObject* child = child_spool(spool, i))
      SetSpoolGraphFixedWidth(*child, old > 0 ? tenths / old * child->GraphFixedWidth() : tenths);
}

bool ProcTableMode(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
                   const std::vector<std::string>& words) {
  const std::string type = type_option(options);
  const std::string upper = upper_ascii(trim_white_space(type));
  int mode = 0;
  if (upper == "VARIABLELIMIT") {
    double tenths = 0;
    // The width is checked before anything is stored, so a bad one leaves both limit and mode as
    // they were.
    if (!width_tenths(words, kDefaultWidthLimit, tenths)) return false;
    SetSpoolWidthLimit(spool, kSpoolKindTable, tenths, true);
    mode = kScaleVariableLimit;
  } else if (upper == "VARIABLE") {
    mode = kScaleVariable;
  } else {
    SetErrorText(kErrTableMode, vstring("\"" + type + "\""), vstring());
    return false;
  }
  SetSpoolScaleMode(spool, kSpoolKindTable, mode);
  spool.MarkModified();
  return true;
}

bool ProcGraphMode(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
                   const std::vector<std::string>& words) {
  const std::string type = type_option(options);
  const std::string upper = upper_ascii(trim_white_space(type));
  int mode = 0;
  double tenths = 0;
  if (upper == "FIXED") {
    if (!width_tenths(words, kDefaultGraphFixedWidth, tenths)) return false;
    SetSpoolGraphFixedWidth(spool, tenths);
    mode = kScaleFixed;
  } else if (upper == "VARIABLELIMIT") {
    if (!width_tenths(words, kDefaultWidthLimit, tenths)) return false;
    SetSpoolWidthLimit(spool, kSpoolKindGraph, tenths, true);
    mode = kScaleVariableLimit;
  } else if (upper == "VARIABLE") {
    mode = kScaleVariable;
  } else {
    SetErrorText(kErrGraphMode, vstring("\"" + type + "\""), vstring());
    return false;
  }
  SetSpoolScaleMode(spool, kSpoolKindGraph, mode);
  spool.MarkModified();
  return true;
}

namespace {

// Which kinds occur in the spool, child spools included.
void kinds_present(const SpoolViewObject& spool, bool& graphs, bool& tables) {
  for (int i = 0; i < spool.Count(); ++i) {
    if (SpoolViewObject* child = child_spool(spool, i)) {
      kinds_present(*child, graphs, tables);
      continue;
    }
    const int type = spool.GetMember(i)->TypeCode();
    // The flags are only ever turned on, which lets one pair collect over the recursion. The
    // caller must start them at false.
    graphs = graphs || of_kind(type, kSpoolKindGraph);
    tables = tables || type == kSpoolKindTable || type == kSpoolKindText;
  }
}

// A fixed mode blocks a width only if a member of that kind occurs, nested ones included. The mode
// itself is read from this spool alone. Kind 0 needs both groups to be free.
bool can_set_width(const SpoolViewObject& spool, int kind) {
  bool graphs = false, tables = false;
  kinds_present(spool, graphs, tables);
  const bool graphsFixed = graphs && spool.ScaleMode(kSpoolKindGraph) == kScaleFixed;
  const bool tablesFixed = tables && spool.ScaleMode(kSpoolKindTable) == kScaleFixed;
  if (kind == kSpoolKindGraph) return !graphsFixed;
  if (kind == kSpoolKindTable || kind == kSpoolKindText) return !tablesFixed;
  return !graphsFixed && !tablesFixed;
}

bool valid_width(double inches) { return inches == -1 || (inches >= 1 && inches <= 30); }

}  // namespace

bool SetObjectWidth(SpoolViewObject& spool, int index, int kind, double inches) {
  if (index < 0 || index >= spool.Count()) return true;
  if (!valid_width(inches)) {
    SetError(kErrSpoolWindowWidth);
    return false;
  }
  WinInfo* record = spool.MemberRecord(index);
  if (SpoolViewObject* child = child_spool(spool, index)) {
    // Passing false skips only the check in front; SetObjectWidth still tests each member against
    // the mode of the spool that holds it.
    if (!SetObjectWidths(*child, kind, inches, false)) return false;
    if (record) record->variableScale = 1.0;
    spool.MarkModified();
    return true;
  }
  const int type = spool.GetMember(index)->TypeCode();
  // Folds type 47 into the graph kind, so that can_set_width tests it against the graph mode.
  const int memberKind = of_kind(type, kSpoolKindGraph) ? kSpoolKindGraph : type;
  if (!can_set_width(spool, memberKind)) {
    SetError(kErrWidthInFixedMode);
    return false;
  }
  const int mode = spool.ScaleMode(type);
  // The limit is in tenths: 9 inches become 90 and are refused under a limit of 80. The native
  // width, -1, is not held to the limit.
  if (mode == kScaleVariableLimit && inches != -1 && inches * 10 > spool.WidthLimit(type)) {
    SetError(kErrWidthOverLimit);
    return false;
  }
  if (!record) return true;
  double scale = 1.0;
  if (inches != -1) {
    if (record->nativeWidth <= 0) return true;  // not measured yet: nothing to scale from
    // A native width of 480 pixels is 5 inches, so asking for 10 gives 10.01 / 5 = 2.002.
    scale = (inches + 0.01) / (record->nativeWidth / kPixelsPerInch);
  }
  (mode == kScaleFixed ? record->fixedScale : record->variableScale) = scale;
  // Both cached sizes were measured at the old scale and must not be reused.
  record->cachedHeight = record->cachedWidth = 0;
  spool.MarkModified();
  return true;
}

bool SetObjectWidths(SpoolViewObject& spool, int kind, double inches, bool check) {
  // Refuses the request before any member is touched. Without it, the loop would stop at the first
  // refused member, with those before it already changed.
  if (check && !can_set_width(spool, kind)) {
    SetError(kErrWidthInFixedMode);
    return false;
  }
  for (int i = 0; i < spool.Count(); ++i) {
    if (SpoolViewObject* child = child_spool(spool, i)) {
      if (!SetObjectWidths(*child, kind, inches, false)) return false;
      continue;
    }
    if (of_kind(spool.GetMember(i)->TypeCode(), kind) && !SetObjectWidth(spool, i, kind, inches)) return false;
  }
  return true;
}

bool ProcWidth(SpoolViewObject& spool, const std::map<std::string, std::string>& options,
               const std::vector<std::string>& words) {
  const std::string type = upper_ascii(trim_white_space(type_option(options)));
  int kind = kSpoolKindAll;
  if (type == "TABLE") kind = kSpoolKindTable;
  else if (type == "GRAPH") kind = kSpoolKindGraph;
  else if (type == "TEXT") kind = kSpoolKindText;
  else if (!type.empty()) {
    SetError(kErrBadTypeWord);
    return false;
  }
  // Stays -1, the native width, when no width word is given.
  double inches = -1;
  if (!words.empty() && (!number(words[0], inches) || inches < 1 || inches > 30)) {
    SetError(kErrSpoolWindowWidth);
    return false;
  }
  if (const auto it = options.find("OBJ"); it != options.end()) {
    // The path may lead into a nested spool, whose own modes and limits then apply. The kind
    // matters here only if the member is itself a child spool; any other member takes the width
    // whatever TYPE says.
    const SpoolMemberRef ref = ResolveMemberPath(spool, it->second);
    if (!ref.spool) return false;
    return SetObjectWidth(*ref.spool, ref.index, kind, inches);
  }
  return SetObjectWidths(spool, kind, inches, true);
}
