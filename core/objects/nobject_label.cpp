// Labels, attributes and history of named objects.
#include <time.h>

#include <algorithm>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"

namespace {

// Reads and edits the label record hanging from an object's header: description, display name,
// user lines of the form "[name] value", remarks, history and a link id. Text is added through
// GetLabel, which creates the record on first use and gives null when there is no header; readers
// treat a missing record as empty. Names are matched trimmed and without regard to case, and the
// built-in words are tried before the user lines. LabelText flattens the record into tab-separated
// fields and ParseLabelText rebuilds it from them. Only some of the writers call MarkModified
// themselves.
constexpr size_t kHistoryLimit = 65536;
// A line of 65536 or more characters is cut to 65531 and given three dots, so it is stored with
// 65534 characters, below the limit.
constexpr size_t kHistoryCut = 65531;
constexpr size_t kHistoryMaxLines = 6;

// The argument must already be trimmed and upper-cased, as the comparison is exact.
bool is_display_word(const vstring& upper) {
  return upper == "DISPLAY_NAME" || upper == "DISPLAY NAME" || upper == "DISPLAY";
}

// Removes line feeds only; carriage returns and tabs stay in the text.
vstring without_line_feeds(const vstring& s) {
  std::string t = s.str();
  std::erase(t, '\n');
  return vstring(t);
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  // The size test must come first: with a text shorter than the suffix the unsigned subtraction
  // would wrap and compare would throw.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The first matching line wins if a name occurs twice. The index holds only until a line is
// erased, so callers use it before changing the list.
int user_line_index(const nobLabel& label, const vstring& name) {
  const vstring key = text_trim(name);
  for (size_t i = 0; i < label.attributes.size(); ++i)
    if (text_equal_nocase(attribute_line_name(label.attributes[i]), key)) return static_cast<int>(i);
  return -1;
}

vstring join(const TextLines& lines, const char* separator) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += separator;
    out += lines[i].str();
  }
  return vstring(out);
}

}  // namespace

// Alternative spellings share one id, so "LAST UPDATE" and "update" both give -1002. Description,
// display name, remarks and history are not reserved, because SetAttribute refuses reserved names
// while the first three of these can be written through it.
int reserved_attribute_id(const vstring& name) {
  static constexpr std::pair<const char*, int> kReserved[] = {
      {"NAME", -1000},         {"TYPE", -1001},         {"LAST_UPDATE", -1002},  {"LAST UPDATE", -1002},
      {"UPDATE", -1002},       {"LAST_WRITE", -1003},   {"LAST WRITE", -1003},   {"FREQ", -1004},
      {"START", -1005},        {"END", -1006},          {"OBS", -1007},          {"CONVERT_HILO", -1008},
      {"CONVERT HILO", -1008}, {"CONVERT_LOHI", -1009}, {"CONVERT LOHI", -1009}, {"DEPTYPE", -1010},
      {"DEPSPEC", -1011}};
  const vstring u = text_upper(text_trim(name));
  for (const auto& [word, id] : kReserved)
    if (u == word) return id;
  return -1;
}

bool is_label_attribute_name(const vstring& name) {
  const vstring u = text_upper(text_trim(name));
  return reserved_attribute_id(u) != -1 || u == "DESCRIPTION" || is_display_word(u) || u == "REMARKS";
}

// Uses bits 0 to 3 of the conversion word, while the low-to-high method sits in bits 8 to 12. For
// 0x0302 this gives index 2, "sum", and the other function gives index 3, "quad_a". Values 10 to
// 15 have no word and give an empty text.
vstring conversion_word_high_to_low(uint16_t conversion) {
  static constexpr const char* kWords[] = {"default", "average", "sum",  "first", "last",
                                           "max",     "min",     "none", "split", "splitlast"};
  const unsigned v = conversion & 0xF;
  return v < std::size(kWords) ? vstring(kWords[v]) : vstring();
}

vstring conversion_word_low_to_high(uint16_t conversion) {
  static constexpr const char* kWords[] = {
      "default",  "const_a",  "const_s",  "quad_a",    "quad_s",    "linear_f",  "linear_l",
      "cubic_f",  "cubic_l",  "point_f",  "point_l",   "denton_f",  "denton_l",  "denton_a",
      "denton_s", "chowlin_f", "chowlin_l", "chowlin_a", "chowlin_s"};
  const unsigned v = (conversion >> 8) & 0x1F;
  // Code 23 lies outside the table, which ends at 18, so it needs its own test before the range
  // check turns 19 to 22 and 24 to 31 into empty text.
  if (v == 23) return vstring("none");
  return v < std::size(kWords) ? vstring(kWords[v]) : vstring();
}

// ---- the label record ----

nobLabel* nobject::GetLabel(bool create) {
  // The label belongs to the header, so without a header there is nowhere to keep one and even
  // create yields null.
  if (!header()) return nullptr;
  if (!header()->label && create) header()->label = new nobLabel();
  return header()->label;
}

// Replaces the label with a copy of source; a null source removes it, whatever mergeOld says. With
// mergeOld the lines of the old label are merged into the copy before it is installed.
void nobject::SetLabel(const nobLabel* source, bool mergeOld) {
  if (!header()) return;
  nobLabel* old = header()->label;
  nobLabel* fresh = source ? new nobLabel(*source) : nullptr;
  if (fresh && mergeOld && old) fresh->MergeLinesFrom(*old, false);
  header()->label = fresh;
  // The old label goes last because source may be this object's own label and the merge also reads
  // from it.
  delete old;
}

void nobject::CopyLabelFrom(const nobject& other, bool flag) {
  // With flag set, an other object without a header or label removes the label here; without flag
  // nothing happens.
  if (flag) SetLabel(other.header() ? other.header()->label : nullptr, false);
}

void nobject::ClearLabel() {
  if (nobLabel* l = GetLabel(false)) {
    // Clear would take the link id with it, so it is copied out first and put back afterwards.
    const vstring link = l->linkId;
    l->Clear();
    l->linkId = link;
  }
}

// Values from source win over those in target, but an empty source value never replaces an
// existing one. The history and link id of source are not carried over.
void nobject::MergeLabel(nobLabel& target, const nobLabel& source) {
  for (const vstring& line : source.attributes) {
    const int at = user_line_index(target, attribute_line_name(line));
    if (at >= 0) {
      if (!attribute_line_value(line).isNull()) target.attributes[static_cast<size_t>(at)] = line;
    } else {
      // A name that target lacks is added even when its value is empty; the test for an empty
      // value guards existing lines only.
      target.attributes.push_back(line);
    }
  }
  if (!source.description.isNull()) target.description = source.description;
  if (!source.displayName.isNull()) target.displayName = source.displayName;
  for (const vstring& remark : source.remarks) {
    if (remark.isNull()) continue;
    // The search also covers remarks added earlier in this loop, so repeats within source,
    // ignoring case, are stored once.
    const bool held = std::any_of(target.remarks.begin(), target.remarks.end(),
                                  [&](const vstring& r) { return text_equal_nocase(r, remark); });
    if (!held) target.remarks.push_back(remark);
  }
}

// ---- history and remarks ----

void nobject::AddHistory(const vstring& text, bool mark) {
  // Empty text returns before GetLabel(true), so it does not create a label as a side effect.
  if (text.isNull()) return;
  nobLabel* l = GetLabel(true);
  if (!l) return;
  if (static_cast<size_t>(text.len()) >= kHistoryLimit)
    l->history.push_back(vstring(text.str().substr(0, kHistoryCut) + "..."));
  else
    l->history.push_back(text);
  if (mark) MarkModified();
}

void nobject::AddRemark(const vstring& text) {
  if (text.isNull()) return;
  if (nobLabel* l = GetLabel(true)) l->remarks.push_back(text);
  MarkModified();
}

void nobject::ClearHistory() {
  if (nobLabel* l = GetLabel(false)) l->history.clear();
}

void nobject::ClearRemarks() {
  if (nobLabel* l = GetLabel(false)) l->remarks.clear();
}

vstring nobject::LastHistoryLine() const {
  const nobLabel* l = header() ? header()->label : nullptr;
  return (l && !l->history.empty()) ? l->history.back() : vstring();
}

// Records a command under the sample it ran on, taking the holder's current sample when none is
// passed. It does nothing while an error is pending or history is switched off. The lines are
// added with mark false, and the object is marked once at the end.
void nobject::LogCommand(const vstring& command, const vstring& sampleText) {
  if (ErrorCode() != 0 || !object_environment().HistoryEnabled()) return;
  vstring sample = sampleText;
  if (sample.isNull())
    if (ObjectHolder* holder = GetHolder()) sample = holder->CurrentSampleText();
  if (sample.isNull()) {
    AddHistory("Modified: " + command, false);
  } else if (sample.len() + command.len() >= 50) {
    // From 50 characters on, sample and command go on two lines. A sample of 20 and a command of
    // 29 make 49 and share one line; a command of 30 makes two, the first ending in " =>", which
    // the trimming below and ParseLabelText both look for.
    AddHistory("Modified: " + sample + " =>", false);
    AddHistory(command, false);
  } else {
    AddHistory("Modified: " + sample + " // " + command, false);
  }
  if (nobLabel* l = GetLabel(false)) {
    while (l->history.size() > kHistoryMaxLines) {
      // The ending must be read before the erase. A heading and its command are dropped together,
      // so no command is left without its sample; seven lines starting with such a pair therefore
      // shrink to five, not six.
      const bool pair = ends_with(l->history.front().str(), " =>");
      l->history.erase(l->history.begin());
      if (pair && !l->history.empty()) l->history.erase(l->history.begin());
    }
  }
  MarkModified();
}

// Numbers the remarks from 0, then one blank separator, then the history. With two remarks and
// three history lines, 0 and 1 are remarks, 2 is blank and 3 to 5 are history.
vstring nobject::LabelLineAt(int i) const {
  const nobLabel* l = header() ? header()->label : nullptr;
  if (!l || i < 0) return vstring();
  const int r = static_cast<int>(l->remarks.size());
  if (i < r) return l->remarks[static_cast<size_t>(i)];
  if (i == r) return vstring();
  const size_t h = static_cast<size_t>(i - r - 1);
  return h < l->history.size() ? l->history[h] : vstring();
}

void nobject::SetLabelLineAt(int i, const vstring& text) {
  if (i < 0) return;
  // Deleting a line must not create a label, so one is made only when there is text to store.
  nobLabel* l = GetLabel(!text.isNull());
  if (!l) return;
  const int r = static_cast<int>(l->remarks.size());
  TextLines* list = nullptr;
  size_t at = 0;
  if (i < r) {
    list = &l->remarks;
    at = static_cast<size_t>(i);
  } else if (i > r && static_cast<size_t>(i - r - 1) < l->history.size()) {
    list = &l->history;
    at = static_cast<size_t>(i - r - 1);
  }
  if (!list) {
    // The separator and indexes past the end belong to no stored line, so text written there
    // becomes a new remark.
    if (!text.isNull()) l->remarks.push_back(text);
    return;
  }
  if (text.isNull())
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(at));
  else
    (*list)[at] = text;
}

vstring nobject::LabelLine(int i) const {
  if (i == 0) return UpdateTimeText();
  const nobLabel* l = header() ? header()->label : nullptr;
  if (!l || i < 0) return vstring();
  int k = 1;
  if (!l->description.isNull()) {
    if (i == k) return l->description;
    ++k;
  }
  const size_t rel = static_cast<size_t>(i - k);
  if (rel < l->remarks.size()) return l->remarks[rel];
  const size_t h = rel - l->remarks.size();
  return h < l->history.size() ? l->history[h] : vstring();
}

void nobject::SetLabelLine(int i, const vstring& text) {
  if (i < 1) return;
  MarkModified();
  nobLabel* l = GetLabel(true);
  if (!l) return;
  int k = 1;
  if (!l->description.isNull()) {
    if (i == k) {
      l->description = text;
      return;
    }
    ++k;
  }
  const size_t rel = static_cast<size_t>(i - k);
  if (rel < l->remarks.size()) {
    if (text.isNull())
      l->remarks.erase(l->remarks.begin() + static_cast<std::ptrdiff_t>(rel));
    else
      l->remarks[rel] = text;
    return;
  }
  const size_t h = rel - l->remarks.size();
  if (h < l->history.size()) {
    if (text.isNull())
      l->history.erase(l->history.begin() + static_cast<std::ptrdiff_t>(h));
    else
      l->history[h] = text;
    return;
  }
  if (text.isNull()) return;
  // Text past the last line fills a missing description before it starts adding remarks.
  if (l->description.isNull())
    l->description = text;
  else
    l->remarks.push_back(text);
}

vstring nobject::LabelField(int i) const {
  const nobLabel* l = header() ? header()->label : nullptr;
  if (i == 50) return UpdateTimeText();
  if (!l) return vstring();
  if (i == 0) return l->description;
  if (i == 1) return l->displayName;
  return vstring();
}

// Formats the update time in local time, in the order set by DateStyle: 1 puts the day first, 2
// the year, and other values the month. A time of zero or less counts as not set and gives empty
// text.
vstring nobject::UpdateTimeText() const {
  const int64_t seconds = UpdateSeconds();
  if (seconds <= 0) return vstring();
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (!localtime_r(&t, &local)) return vstring();
  const int style = object_environment().DateStyle();
  const char* format = style == 1 ? "%d/%m/%y  %H:%M" : style == 2 ? "%y/%m/%d  %H:%M" : "%m/%d/%y  %H:%M";
  char buf[64];
  if (strftime(buf, sizeof buf, format, &local) == 0) return vstring();
  return vstring(buf);
}

// ---- attributes ----

int nobject::AttributeId(const vstring& name) const {
  const vstring u = text_upper(text_trim(name));
  if (u == "DESCRIPTION") return -2;
  if (is_display_word(u)) return -3;
  if (u == "REMARKS") return -100;
  if (u == "HISTORY") return -101;
  const nobLabel* l = header() ? header()->label : nullptr;
  return l ? user_line_index(*l, name) : -1;
}

// A user line comes back whole, brackets and name included, unlike AttributeText, which gives just
// the value. For remarks and history only the first line is returned.
vstring nobject::AttributeRef(int id) const {
  const nobLabel* l = header() ? header()->label : nullptr;
  if (!l) return vstring();
  switch (id) {
    case -2: return l->description;
    case -3: return l->displayName;
    case -100: return l->remarks.empty() ? vstring() : l->remarks.front();
    case -101: return l->history.empty() ? vstring() : l->history.front();
    default: break;
  }
  if (id >= 0 && static_cast<size_t>(id) < l->attributes.size()) return l->attributes[static_cast<size_t>(id)];
  return vstring();
}

vstring nobject::AttributeText(const vstring& rawName) const {
  const vstring u = text_upper(text_trim(rawName));
  if (u.isNull()) return vstring();
  // Computed names are answered before the label is consulted, so they work without one and a user
  // line of the same name cannot hide them.
  if (u == "NAME") return GetName();
  if (u == "LAST_UPDATE" || u == "LAST UPDATE" || u == "UPDATE") return UpdateTimeText();
  if (u == "TYPE") return text_lower(TypeWord());
  if (u == "DEPTYPE") {
    if (!IsSeries()) return vstring();
    switch (LinkMode()) {
      case 2: return vstring("formula");
      case 4: return vstring("pagelink");
      case 5: return vstring("dblink");
      case 6: return vstring("dslink");
      default: return vstring();
    }
  }
  if (u == "DEPSPEC") return header() && header()->dependency ? text_lower(header()->dependency->Text()) : vstring();
  if (u == "START") return StartText();
  if (u == "END") return EndText();
  if (u == "OBS") return ObsText();
  if (u == "FREQ") {
    // GetHolder is not callable on a const object, hence the cast.
    ObjectHolder* holder = const_cast<nobject*>(this)->GetHolder();
    return holder ? holder->SampleFrequencyText() : vstring();
  }
  if (u == "CONVERT_HILO" || u == "CONVERT HILO") return IsSeries() ? conversion_word_high_to_low(ConversionMethods()) : vstring();
  if (u == "CONVERT_LOHI" || u == "CONVERT LOHI") return IsSeries() ? conversion_word_low_to_high(ConversionMethods()) : vstring();
  const nobLabel* l = header() ? header()->label : nullptr;
  if (!l) return vstring();
  if (u == "DESCRIPTION") return l->description;
  if (is_display_word(u)) return l->displayName;
  // Remark and history lines are joined with carriage returns, not line feeds.
  if (u == "REMARKS") return join(l->remarks, "\r");
  if (u == "HISTORY") return join(l->history, "\r");
  const int at = user_line_index(*l, u);
  return at >= 0 ? attribute_line_value(l->attributes[static_cast<size_t>(at)]) : vstring();
}

// Writes one attribute by name, or by position when the name is empty. The return value is -1 on
// every path, so success shows in ErrorCode, as ReplaceAttributeIf uses it. A position matters
// only for a name not found: one inside the list replaces that line, one at or past the end
// appends.
int nobject::SetAttribute(int position, const vstring& rawName, const vstring& value, bool removeIfEmpty,
                          bool keepOld, bool titleCase) {
  if (ErrorCode() != 0 || position < 0) return -1;
  const vstring name = text_trim(rawName);
  if (reserved_attribute_id(name) != -1) {
    SetErrorText(kErrAttributeFixed, title_case(name), "");
    return -1;
  }
  // An empty name can only address an existing line, so without a label there is nothing to do and
  // none is created.
  if (!GetLabel(false) && name.isNull()) return -1;
  nobLabel* l = GetLabel(true);
  if (!l) return -1;
  const vstring u = text_upper(name);
  if (u == "DESCRIPTION") {
    l->description = value;
  } else if (is_display_word(u)) {
    l->displayName = without_line_feeds(value);
  } else if (u == "REMARKS") {
    // Remarks accumulate: each value adds a line, and an empty value clears them all.
    if (value.isNull())
      l->remarks.clear();
    else
      l->remarks.push_back(value);
  } else {
    const vstring shown = titleCase ? title_case(name) : name;
    const int at = name.isNull() ? -1 : user_line_index(*l, name);
    if (at >= 0) {
      vstring& line = l->attributes[static_cast<size_t>(at)];
      const vstring old = attribute_line_value(line);
      if (!value.isNull()) {
        vstring fresh = "[" + shown + "] ";
        // With keepOld the new value follows the old one: a line "[Units] kg" given "net" becomes
        // "[Units] kg net".
        if (keepOld && !old.isNull()) fresh += old + " ";
        line = fresh + value;
      } else if (removeIfEmpty && !keepOld) {
        l->attributes.erase(l->attributes.begin() + at);
      }
    } else if (!name.isNull()) {
      // An empty value is stored as a bare "[name] " line only when removeIfEmpty is false.
      if (!value.isNull() || !removeIfEmpty) {
        const vstring line = "[" + shown + "] " + value;
        if (static_cast<size_t>(position) >= l->attributes.size())
          l->attributes.push_back(line);
        else
          l->attributes[static_cast<size_t>(position)] = line;
      }
    } else if (static_cast<size_t>(position) < l->attributes.size()) {
      vstring& line = l->attributes[static_cast<size_t>(position)];
      // The line at this position keeps its name and gets a new value, even an empty one.
      line = "[" + attribute_line_name(line) + "] " + value;
    }
  }
  return -1;
}

void nobject::SetDescription(const vstring& text) { SetAttribute(200, "Description", text, true, false, true); }
void nobject::SetDisplayName(const vstring& text) { SetAttribute(200, "Display", text, true, false, true); }
// Source and units are ordinary user lines, unlike the description and display name, which have
// their own fields.
void nobject::SetSource(const vstring& text) { SetAttribute(200, "Source", text, true, false, true); }
void nobject::SetUnits(const vstring& text) { SetAttribute(200, "Units", text, true, false, true); }

vstring nobject::GetDisplayName() const {
  const vstring d = AttributeText("Display");
  return d.isNull() ? GetName() : d;
}

vstring nobject::TitleOrUntitled() const {
  const vstring n = GetName();
  return n.isNull() ? vstring("Untitled") : n;
}

// Conditional write that returns true only when the label changed. Bits 1, 2 and 64 of mode
// overwrite, 4 writes non-empty values only, and 8 fills an empty built-in field. Bit 4 suppresses
// bit 8, so mode 12 acts like 4.
bool nobject::SetAttributeIf(const vstring& rawName, const vstring& value, int mode) {
  const vstring name = text_trim(rawName);
  const vstring u = text_upper(name);
  if (u == "REMARKS" || u == "HISTORY" || name.isNull()) return false;
  const bool overwrite = (mode & (1 | 2 | 64)) != 0;
  const bool nonEmptyOnly = (mode & 4) != 0;
  const bool fillEmpty = (mode & 8) != 0;
  if (u == "DESCRIPTION" || is_display_word(u)) {
    nobLabel* l = GetLabel(true);
    if (!l) return false;
    vstring& field = u == "DESCRIPTION" ? l->description : l->displayName;
    const vstring fresh = u == "DESCRIPTION" ? value : without_line_feeds(value);
    const bool write = overwrite || (nonEmptyOnly && !value.isNull()) || (!nonEmptyOnly && fillEmpty && field.isNull());
    if (!write || field == fresh) return false;
    field = fresh;
    return true;
  }
  // Reserved names are declined quietly here, whereas SetAttribute raises an error for them.
  if (reserved_attribute_id(name) != -1) return false;
  nobLabel* l = GetLabel(!value.isNull());
  if (!l) return false;
  const int at = user_line_index(*l, name);
  const vstring line = "[" + title_case(name) + "] " + value;
  if (at >= 0) {
    if (!value.isNull() && (overwrite || nonEmptyOnly)) {
      if (l->attributes[static_cast<size_t>(at)] == line) return false;
      l->attributes[static_cast<size_t>(at)] = line;
      return true;
    }
    // An empty value removes an existing line only in an overwriting mode; under bits 4 or 8 alone
    // the line stays.
    if (value.isNull() && overwrite) {
      l->attributes.erase(l->attributes.begin() + at);
      return true;
    }
    return false;
  }
  if (value.isNull()) return false;
  // A name not yet present is added whatever the mode, even 0, since nothing is overwritten.
  l->attributes.push_back(line);
  return true;
}

// Writes only if the current text equals expected. A missing attribute reads as empty, so an empty
// expected value lets the call create one.
bool nobject::ReplaceAttributeIf(const vstring& name, const vstring& expected, const vstring& value) {
  if (AttributeText(name) != expected) return false;
  const vstring u = text_upper(text_trim(name));
  const bool builtin = u == "DESCRIPTION" || is_display_word(u) || u == "REMARKS" || u == "HISTORY";
  // RemoveAttribute reports false when there was no line to remove, which SetAttribute could not
  // tell the caller.
  if (!builtin && value.isNull()) return RemoveAttribute(name);
  SetAttribute(200, name, value, true, false, true);
  return ErrorCode() == 0;
}

bool nobject::AttributeEquals(const vstring& name, const vstring& value) const { return AttributeText(name) == value; }

// Bit 1 means first has a value, 2 that second has, 4 that both have and differ: equal values give
// 3, different ones 7. Computed names such as NAME have no id of their own and count as absent
// unless a user line carries that name.
int nobject::CompareAttributes(const vstring& first, const vstring& second) const {
  const bool a = AttributeId(first) != -1 && !AttributeText(first).isNull();
  const bool b = AttributeId(second) != -1 && !AttributeText(second).isNull();
  int result = (a ? 1 : 0) | (b ? 2 : 0);
  if (a && b && AttributeText(first) != AttributeText(second)) result |= 4;
  return result;
}

// Moves a value to another name, replacing what the target held. Remarks and history cannot be
// renamed.
bool nobject::RenameAttribute(const vstring& fromRaw, const vstring& toRaw) {
  nobLabel* l = GetLabel(false);
  if (!l) return false;
  const vstring from = text_trim(fromRaw), to = text_trim(toRaw);
  const int fromId = AttributeId(from);
  if (fromId == -1) return false;
  const int toId = AttributeId(to);
  const vstring toUpper = text_upper(to);
  const bool toBuiltin = toUpper == "DESCRIPTION" || is_display_word(toUpper);
  if (fromId >= 0) {
    const vstring line = l->attributes[static_cast<size_t>(fromId)];
    if (toBuiltin) {
      // The shortest line with a value, "[a] v", has five characters; anything shorter is refused
      // and left in place.
      if (line.len() < 5) return false;
      const vstring v = attribute_line_value(line);
      if (toUpper == "DESCRIPTION") l->description = v; else l->displayName = without_line_feeds(v);
      l->attributes.erase(l->attributes.begin() + fromId);
      return true;
    }
    l->attributes[static_cast<size_t>(fromId)] = "[" + to + "] " + attribute_line_value(line);
    // The renamed line is written before the former holder of the target name is erased, because
    // an erase at a lower index would shift fromId.
    if (toId >= 0 && toId != fromId) l->attributes.erase(l->attributes.begin() + toId);
    return true;
  }
  if (fromId == -2 || fromId == -3) {
    vstring& field = fromId == -2 ? l->description : l->displayName;
    // Copied because field is a reference that may be the target too, and it is cleared below.
    const vstring v = field;
    if (toBuiltin) {
      if (toUpper == "DESCRIPTION") l->description = v; else l->displayName = v;
    } else {
      const vstring line = "[" + title_case(to) + "] " + v;
      if (toId >= 0)
        l->attributes[static_cast<size_t>(toId)] = line;
      else
        l->attributes.push_back(line);
    }
    // When source and target are the same field, as in DISPLAY to DISPLAY_NAME, clearing it would
    // lose the value just written.
    if (!(toBuiltin && ((toUpper == "DESCRIPTION") == (fromId == -2)))) field = "";
    return true;
  }
  return false;
}

bool nobject::RemoveAttribute(const vstring& name) {
  nobLabel* l = GetLabel(false);
  const int id = AttributeId(name);
  // AttributeId knows built-in names without a label, so the pointer needs its own test before the
  // switch uses it.
  if (!l || id == -1) return false;
  switch (id) {
    case -2: l->description = ""; break;
    case -3: l->displayName = ""; break;
    case -100: l->remarks.clear(); break;
    case -101: l->history.clear(); break;
    default: l->attributes.erase(l->attributes.begin() + id); break;
  }
  return true;
}

void nobject::CustomAttributeAt(int i, vstring& name, vstring& value) const {
  // Both outputs are reset first, so an index out of range does not leave the caller's old values
  // in them.
  name = "";
  value = "";
  const nobLabel* l = header() ? header()->label : nullptr;
  if (!l || i < 0 || static_cast<size_t>(i) >= l->attributes.size()) return;
  name = attribute_line_name(l->attributes[static_cast<size_t>(i)]);
  value = attribute_line_value(l->attributes[static_cast<size_t>(i)]);
}

vstring nobject::CustomAttributeNames(const vstring& separator) const {
  const nobLabel* l = header() ? header()->label : nullptr;
  if (!l) return vstring();
  std::string out;
  for (size_t i = 0; i < l->attributes.size(); ++i) {
    if (i) out += separator.str();
    out += attribute_line_name(l->attributes[i]).str();
  }
  return vstring(out);
}

// Text with a bracket pair sets the attribute named inside it, using what follows the closing
// bracket as the value. Other text becomes the description if there is none, and a remark
// otherwise.
void nobject::AddLabelText(const vstring& text) {
  const std::string& t = text.str();
  const size_t open = t.find('[');
  const size_t close = open == std::string::npos ? std::string::npos : t.find(']', open + 1);
  if (close != std::string::npos) {
    const vstring name = text_trim(vstring(t.substr(open + 1, close - open - 1)));
    const vstring value = text_trim(vstring(t.substr(close + 1)));
    SetAttribute(200, name, value, true, false, true);
    return;
  }
  nobLabel* l = GetLabel(true);
  if (!l) return;
  if (l->description.isNull())
    l->description = text;
  else
    l->remarks.push_back(text);
  MarkModified();
}

// ---- label text ----

vstring nobject::LabelText(bool tags) const {
  const nobLabel* l = header() ? header()->label : nullptr;
  if (!l) return vstring();
  std::string out;
  auto item = [&](const char* tag, const vstring& text) {
    if (tags && tag) out += tag;
    out += text.str();
    out += '\t';
  };
  if (!l->displayName.isNull()) item("[Display Name] ", l->displayName);
  if (!l->description.isNull()) item("[Description] ", l->description);
  for (const vstring& a : l->attributes) item(nullptr, a);
  for (size_t i = 0; i < l->remarks.size(); ++i) item(i == 0 ? "[Remarks] " : nullptr, l->remarks[i]);
  for (size_t i = 0; i < l->history.size(); ++i) item(i == 0 ? "[History] " : nullptr, l->history[i]);
  if (!l->linkId.isNull()) item("[LinkId] ", l->linkId);
  // Each item ends with a tab; the last one would read back as an extra empty field.
  if (!out.empty()) out.pop_back();
  return vstring(out);
}

// Replaces the whole label; empty text leaves the object without one. Bracketed fields are
// recognised first, and untagged ones go by the current section, which starts as remarks.
void nobject::ParseLabelText(const vstring& text) {
  if (!header()) return;
  delete header()->label;
  header()->label = nullptr;
  if (text.isNull()) return;
  std::vector<std::string> fields;
  {
    const std::string& t = text.str();
    size_t start = 0;
    for (;;) {
      const size_t tab = t.find('\t', start);
      fields.push_back(t.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
  }
  nobLabel* l = GetLabel(true);
  int state = 2;  // 0 plain, 1 history, 2 remarks
  // Positions count from one and skip the tag and one space: "[Display Name]" has 14 characters,
  // so its value starts at 16. A field that ends sooner gives an empty text.
  auto from = [](const std::string& f, size_t oneBased) { return f.size() >= oneBased ? f.substr(oneBased - 1) : std::string(); };
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (starts_with(f, "[Display Name]")) {
      l->displayName = without_line_feeds(vstring(from(f, 16)));
      state = 0;
    } else if (starts_with(f, "[Description]")) {
      l->description = vstring(from(f, 15));
      state = 0;
    } else if (starts_with(f, "[History]")) {
      l->history.push_back(vstring(from(f, 11)));
      state = 1;
    } else if (starts_with(f, "[LinkId]")) {
      // The section is left unchanged, so untagged fields after a link id still belong to the one
      // before it.
      l->linkId = vstring(from(f, 10));
    } else if (starts_with(f, "[Remarks]")) {
      const std::string rest = text_trim(vstring(from(f, 11))).str();
      if (!rest.empty() && rest.front() == '[' && rest.find(']') != std::string::npos) {
        // A field like "[Remarks] [Units] kg" is split by queueing "[Units] kg" and a bare
        // "[Remarks]" next, so the attribute is parsed and the remarks then resume. The insert can
        // move the strings, so f must not be used after it.
        fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(i) + 1, {rest, "[Remarks]"});
        state = 0;
      } else {
        if (!rest.empty()) l->remarks.push_back(vstring(rest));
        state = 2;
      }
    } else if (!f.empty() && f.front() == '[' && f.find(']') != std::string::npos) {
      const vstring line = text_trim(vstring(f));
      // A user line without a value is dropped, though it still ends the remarks or history
      // section.
      if (!attribute_line_value(line).isNull()) l->attributes.push_back(line);
      state = 0;
    } else if (state == 1) {
      // History keeps empty fields, while remarks skip them.
      l->history.push_back(vstring(f));
    } else if (state == 2) {
      if (!f.empty()) l->remarks.push_back(vstring(f));
    } else if (starts_with(f, "Modified:")) {
      l->history.push_back(vstring(f));
      // Takes the next field along with its heading, restoring the pair LogCommand wrote; the
      // raised index keeps that command from being parsed again as a description or remark.
      if (ends_with(f, " =>") && i + 1 < fields.size()) l->history.push_back(vstring(fields[++i]));
    } else if (l->description.isNull() && (f.empty() || f.front() != '[')) {
      l->description = vstring(f);
    } else if (!f.empty()) {
      l->remarks.push_back(vstring(f));
    }
  }
}
