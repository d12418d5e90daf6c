// The commands and data members common to all named objects.
#include <time.h>

#include <cstring>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_method.h"
#include "core/objects/view_object.h"
#include "core/objects/object_type_records.h"
#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"
#include "core/objects/vstring_tb.h"
#include "core/options/command_options.h"

namespace {

// Takes off a single outer pair of quotes and leaves inner ones alone. The size test keeps a lone
// quote character from counting as both the opening and the closing mark.
vstring strip_quotes(const vstring& s) {
  const std::string& t = s.str();
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return vstring(t.substr(1, t.size() - 2));
  return s;
}

// LABEL: c clears the label; d, s, u and r set the description, the source, the units or a remark
// (the first of them written wins); any other word names the attribute the text goes to.
constexpr OptionSpec kLabelSpecs[] = {
    {.name = "c"}, {.name = "d"}, {.name = "s"}, {.name = "u"}, {.name = "r"},
    {.name = "attribute", .form = OptionForm::Positional},
};
constexpr OptionTable kLabelOptions{kLabelSpecs};
// SETATTR(name) text: the attribute the text goes to.
constexpr OptionSpec kSetAttrSpecs[] = {{.name = "attribute", .form = OptionForm::Positional}};
constexpr OptionTable kSetAttrOptions{kSetAttrSpecs};
// OLEPUSH: err makes a push without a link fail.
constexpr OptionSpec kOlePushSpecs[] = {{.name = "err"}};
constexpr OptionTable kOlePushOptions{kOlePushSpecs};

// Trimming first keeps a leading blank from giving an empty word. When no blank follows,
// find_first_of gives npos and substr takes the whole text.
vstring first_word(const vstring& text) {
  const std::string t = text_trim(text).str();
  const size_t blank = t.find_first_of(" \t");
  return vstring(t.substr(0, blank));
}

// Gives local time, or an empty text when the stamp is zero or negative, when the conversion
// fails, or when the result does not fit the 64-byte buffer. Callers can therefore join the result
// to other text without a test.
vstring format_time(int64_t seconds, const char* format) {
  if (seconds <= 0) return vstring();
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (!localtime_r(&t, &local)) return vstring();
  char buf[64];
  if (strftime(buf, sizeof buf, format, &local) == 0) return vstring();
  return vstring(buf);
}

const char* date_time_format(int style) {
  return style == 1 ? "%d/%m/%y %H:%M" : style == 2 ? "%y/%m/%d %H:%M" : "%m/%d/%y %H:%M";
}

}  // namespace

// Picks the table that the option words are checked against before HandleCommand runs, so the two
// switches must agree: a code given its own case there needs its table here, or its words are
// judged by the hooks or the fallbacks below.
const OptionTable& nobject::MethodOptions(int code) const {
  switch (code) {
    case 1000: return kLabelOptions;
    case 1001: return kSetAttrOptions;
    case 1002: return kOlePushOptions;
    case 198: case 281: case 282: case 5200: case 5201: return kNoOptions;
    default: {
      // The hooks are asked before the fallbacks, so a table they supply also wins for codes 199,
      // 200 and those not above zero.
      if (const OptionTable* hooked = object_view_options_from_hooks(*this, code)) return *hooked;
      // The object itself, shown as its default view or without one, takes no options; a code
      // that nothing here runs is refused as not implemented (HandleCommand).
      if (code <= 0 || code == 199 || code == 200) return kNoOptions;
      return kMethodNotCarriedOutOptions;
    }
  }
}

// Runs the method and returns a view to show, or null when there is none. The code is also an
// output: 1001 becomes 1000, and either of them becomes 199 when the text is empty, so a caller
// that needs the original code must keep it.
object* nobject::HandleCommand(int& code, const CommandOptions& options, const vstring& rawText) {
  vstring text = rawText;
  // The label texts keep the case and spacing typed, whatever the command processor did to them.
  auto as_typed = [&] {
    // Relies on the text being the tail of the typed line with its length unchanged: for a text
    // "GDP" and a line ending in "gdp", the last three characters replace it. A line shorter than
    // the text leaves the text as it was.
    const std::string& line = typedCommandLine_.str();
    if (!text.isNull() && line.size() >= static_cast<size_t>(text.len()))
      text = vstring(line.substr(line.size() - static_cast<size_t>(text.len())));
  };
  switch (code) {
    case 1001: {
      // Quotes come off before the trim, so blanks just inside them go too. Without a name the
      // command ends here, with no change and no error.
      const vstring name = text_trim(strip_quotes(vstring(options.Positional("attribute"))));
      if (name.isNull()) return nullptr;
      code = 1000;
      as_typed();
      // Only the reported code changes for an empty text; the attribute is still written below,
      // with that empty text.
      if (text.isNull()) code = 199;
      SetAttribute(200, name, strip_quotes(text), true, false, true);
      if (ErrorCode() == 0) MarkModified();
      return nullptr;
    }
    case 1000: {
      as_typed();
      if (text.isNull()) code = 199;
      return LabelCommand(text, options);
    }
    case 5200:
      ClearHistory();
      MarkModified();
      return nullptr;
    case 5201:
      ClearRemarks();
      MarkModified();
      return nullptr;
    case 282:
      as_typed();
      SetDisplayName(text);
      MarkModified();
      return nullptr;
    case 281: {
      const vstring name = text_upper(first_word(text));
      // Copy can return an object while an error is pending. In that case the copy is still owned
      // here and is deleted; otherwise it is handed to store_object_beside and not touched again.
      nobject* copy = Copy();
      if (!copy) return nullptr;
      if (ErrorCode() == 0)
        store_object_beside(*this, copy, name, false, false, vstring(), true, vstring());
      else
        delete copy;
      return nullptr;
    }
    case 1002:
      // This program serves no embedding clients: a push asked to fail without a link fails.
      if (options.Has("err")) SetErrorText(kErrNoActiveLink, GetName() + ".OLEPUSH failed.", "for " + GetName());
      return nullptr;
    case 198:
      return display_object_path(*this, text);
    default: {
      bool handled = false;
      // The hooks get the text as passed in, not the local copy. A null view is no sign of
      // failure, since a procedure may have nothing to show, so the separate handled flag, false
      // until a hook sets it, decides whether the code was unknown.
      object* view = object_view_from_hooks(*this, code, options, rawText, &handled);
      // A view or procedure word the object knows but this build does not carry out: say so,
      // rather than show the default view as if it were the one asked for.
      if (!handled && ErrorCode() == 0 && code > 0 && code != 199 && code != 200) SetError(kErrNotImplemented);
      return view;
    }
  }
}

// The options are tested in a fixed order, and each one outranks a named attribute, which outranks
// plain text. With none of these the command only asks for the label view.
object* nobject::LabelCommand(const vstring& rawText, const CommandOptions& options) {
  const vstring text = strip_quotes(rawText);
  const vstring attribute = text_trim(strip_quotes(vstring(options.Positional("attribute"))));
  if (options.Has("c")) {
    SetLabel(nullptr, false);
  } else if (options.Has("d")) {
    SetDescription(text);
  } else if (options.Has("s")) {
    SetSource(text);
  } else if (options.Has("u")) {
    SetUnits(text);
  } else if (options.Has("r")) {
    // An empty remark text clears the remarks, whereas d, s and u pass an empty text on to their
    // setters.
    if (!text.isNull())
      AddRemark(text);
    else
      ClearRemarks();
  } else if (!attribute.isNull()) {
    SetAttribute(200, attribute, text, true, false, true);
  } else if (!text.isNull()) {
    AddLabelText(text);
  } else {
    // Returns before the modified mark, because showing the label changes nothing in the object.
    return object_environment().MakeLabelView(*this);
  }
  if (ErrorCode() == 0) MarkModified();
  return nullptr;
}

// Clears the result first, so a pending error leaves it empty rather than holding an older value.
// The type's own memberValue is asked before the common codes: when it returns true its answer
// stands, so a type can override any case below.
MemberResult& nobject::GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) {
  result.Clear();
  if (ErrorCode() != 0) return result;
  if (const ObjectTypeRecord* record = find_object_type_record(TypeCode()); record && record->memberValue)
    if (record->memberValue(*this, result, word, argument, code)) return result;
  switch (code) {
    case 1343: result.SetText(GetName()); break;
    case 1344: result.SetText(GetDisplayName()); break;
    case 1346: result.SetText(EffectiveTypeWord()); break;
    case 1347: result.SetText(DetailedTypeWord(true)); break;
    case 1348: result.SetText(AttributeText("Units")); break;
    case 1349: result.SetText(AttributeText("Source")); break;
    case 1350: result.SetText(AttributeText("Description")); break;
    case 1351: {
      // Joins the label lines with single blanks and ends a non-empty result with one more: lines
      // "a" and "b" give "a b ". The first null line ends the walk.
      std::string out;
      for (int i = 0;; ++i) {
        const vstring line = LabelLineAt(i);
        if (line.isNull()) break;
        if (i) out += ' ';
        out += line.str();
      }
      if (!out.empty()) out += ' ';
      result.SetText(vstring(out));
      break;
    }
    case 1352: result.SetText(UpdateTimeText()); break;
    case 1353: result.SetText(AttributeText(strip_quotes(argument))); break;
    case 1370: result.SetNumber(HasMember(argument) ? 1 : 0); break;
    case 1371: result.SetText(MemberList()); break;
    default: SetErrorText(kErrNotMember, word, GetName()); break;
  }
  return result;
}

// Whether a word names a data member of the object: a look-up in its member tables, with or
// without the leading "@"; it raises no error.
bool nobject::HasMember(const vstring& rawWord) {
  const vstring word = text_trim(strip_quotes(rawWord));
  if (word.isNull()) return false;
  const vstring member = word.str()[0] == '@' ? word : "@" + word;
  // Stays 0 unless the look-up finds the word, which makes 0 the answer for "no such member".
  int code = 0;
  LookupMember(member, &code);
  return code != 0;
}

// Builds the name as it appears in a command text. An unnamed object gets its type word in the
// form "{%type}".
vstring nobject::CommandName() const {
  const vstring name = GetName();
  if (name.isNull()) return "{%" + text_lower(TypeWord()) + "}";
  // Lower case outside quotes.
  std::string out = name.str();
  bool quoted = false;
  for (char& c : out) {
    if (c == '"') quoted = !quoted;
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes above 127 can be.
    if (!quoted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return vstring(out);
}

vstring nobject::ListColumnText(int column) const {
  if (ErrorCode() != 0) return vstring();
  const int style = object_environment().DateStyle();
  switch (column) {
    case 0: return text_lower(GetName());
    case 1: return text_lower(TypeWord());
    case 2: return AttributeText("Description");
    case 3: return LastHistoryLine();
    case 4: return GetDisplayName();
    case 5: return AttributeText("Display");
    case 6: return AttributeText("Source");
    case 7: return AttributeText("Units");
    case 8: return format_time(CreationTime(), date_time_format(style));
    case 9: return format_time(UpdateSeconds(), date_time_format(style));
    case 10: return text_lower(object_type_word(TypeCode(), false));
    case 11: return text_lower(object_type_word(TypeCode(), true));
    default: return vstring();
  }
}

// The name and type are set even when there is no buffer to fill. The length counts the
// terminating zero, so at most length - 1 characters of text are written, and a length of 1 gives
// an empty text.
void nobject::ListEntryText(vstring& nameOut, int& typeOut, char* buffer, int length) const {
  nameOut = GetName();
  typeOut = TypeCode();
  if (!buffer || length <= 0) return;
  const int style = object_environment().DateStyle();
  const char* format = style == 1 ? "%d/%m/%y  %H:%M    " : style == 2 ? "%y/%m/%d  %H:%M    " : "%m/%d/%y  %H:%M    ";
  const std::string source = format_time(UpdateSeconds(), format).str() + LabelText(true).str();
  int out = 0;
  const int limit = length - 1;
  for (size_t i = 0; i < source.size() && out < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    if (c >= 32) {
      buffer[out++] = static_cast<char>(c);
      continue;
    }
    // A control character stands for a break between parts of the label. With fewer than 26 places
    // left the entry ends there with one blank: for a length of 80 the limit is 79, so a break at
    // position 53 is still written out and one at 54 ends the entry.
    if (limit - out < 26) {
      buffer[out++] = ' ';
      break;
    }
    // A part that opens with a bracket is set off by blanks alone, other parts by a dash.
    const bool bracket = i + 1 < source.size() && source[i + 1] == '[';
    const char* replacement = bracket ? "   " : "  -- ";
    for (const char* r = replacement; *r && out < limit; ++r) buffer[out++] = *r;
  }
  buffer[out] = '\0';
}

vstring nobject::AttributeNames(const vstring& separator, bool withUser) const {
  std::string names = "Name,Last_update,Type,Deptype,Depspec,Start,End,Obs,Freq,Convert_hilo,Convert_lohi,"
                      "Description,Display_name,Remarks,History";
  // Builds a second string instead of replacing in place, so a separator that itself contains a
  // comma, such as ", ", is not expanded again.
  if (separator.str() != ",") {
    std::string replaced;
    for (char c : names) {
      if (c == ',')
        replaced += separator.str();
      else
        replaced += c;
    }
    names = replaced;
  }
  const nobLabel* l = header() ? header()->label : nullptr;
  if (withUser && l)
    for (const vstring& line : l->attributes) names += separator.str() + attribute_line_name(line).str();
  return vstring(names);
}

// Keeps bits 0xC3 of the stored flag byte, clears the option bits 0x3C and turns 0x01 on before
// reading the options. It returns the flags without storing them in the object.
uint8_t ParseViewOptions(nobject& obj, const CommandOptions& options) {
  uint8_t flags = static_cast<uint8_t>((obj.GetFlagByte(0) & 0xC3) | 0x01);
  const bool series = obj.IsSeries();
  ObjectHolder* page = obj.GetHolder();
  const bool wide = page && page->WideTest();
  if (!series && options.Has("c")) flags |= 0x10;
  if (options.Has("a")) flags &= static_cast<uint8_t>(~0x01);
  if (options.Has("nl")) flags |= 0x04;
  if (series && options.Has("w")) flags |= wide ? 0x20 : 0x08;
  // Must follow the w test, because for a series t counts only once 0x20 is set. From a stored
  // 0xC3 on a wide page, w gives 0xE3 and t then gives 0xEB; on another page w itself sets 0x08
  // and t adds nothing.
  if (options.Has("t") && (!series || (flags & 0x30))) flags |= 0x08;
  return flags;
}

// The reverse of ParseViewOptions: bit 0x08 reads as W for a series without 0x30, and as T
// otherwise. For a series on a wide page, 0x29 gives "W,T", while 0x09 gives just "W".
vstring ViewOptionsText(uint8_t flags, bool sourceIsSeries, bool pageWide) {
  std::string out;
  if (flags & 0x04) out += "NL,";
  if (flags & 0x10) out += "C,";
  if (!(flags & 0x01)) out += "A,";
  if (sourceIsSeries && (((flags & 0x20) && pageWide) || (flags & 0x08))) out += "W,";
  if ((flags & 0x08) && (!sourceIsSeries || (flags & 0x30))) out += "T,";
  if (!out.empty()) out.pop_back();
  return vstring(out);
}

// False means the user broke off, and the record then holds only what was set up to that point.
// Attributes with a null value are left out.
bool nobject::WriteAttributes(AttributeRecord& record, const AttributeWriteOptions& options) const {
  record.Clear();
  record.Set("_name", GetName());
  // A link is written under the type of its target.
  const int code = TypeCode() == kTypeLink ? TargetTypeCode() : TypeCode();
  record.Set("_type", object_type_word(code, false));
  if (!options.withAttributes) return true;
  record.Set("_last_update", format_time(UpdateSeconds(), options.dateFormat));
  std::vector<vstring> names = {"Display_name", "Description", "Convert_hilo", "Convert_lohi", "Remarks"};
  if (const nobLabel* l = header() ? header()->label : nullptr)
    for (const vstring& line : l->attributes) names.push_back(attribute_line_name(line));
  // The five built-in names come first, so the cap of 50 leaves room for 45 user attributes and
  // drops the later ones.
  if (names.size() > 50) names.resize(50);
  for (const vstring& name : names) {
    if (CheckBreak() == kErrUserBreak || ErrorCode() == kErrUserBreak) return false;
    const vstring value = AttributeText(name);
    if (!value.isNull()) record.Set(name, value);
  }
  return true;
}

nobject* nobject::MakeModel(const vstring& argument, vstring* commandOut) {
  if (ErrorCode() != 0 || !CanMakeModel()) return nullptr;
  const vstring name = GetName();
  // A named object is referred to by name after a colon; an unnamed one cannot be, so its own
  // model text becomes the specification.
  const vstring specification = name.isNull() ? ModelText() : ":" + strip_quotes(name);
  nobject* model = object_environment().CreateModel(specification);
  if (!model) return nullptr;
  model = store_object_beside(*this, model, text_upper(argument), false, false, vstring(), true, vstring());
  // Filled only once a model has been created; the earlier returns leave it untouched. For an
  // object GDP and argument m1 the text is "gdp.makemodel(m1)".
  if (commandOut) {
    *commandOut = CommandName() + ".makemodel";
    if (!argument.isNull()) *commandOut += "(" + argument + ")";
  }
  return model;
}

void nobject::SortCommand(const vstring& text) {
  const int type = TypeCode();
  if (type != kObjSeries && type != kObjAlpha && type != kObjGroup) return;
  const std::string& t = text.str();
  size_t cursor = 0, start = 0, length = 0;
  bool quoted = false;
  while (ErrorCode() == 0 && next_term(t, cursor, start, length, false, quoted)) {
    std::string word = t.substr(start, length);
    // A leading sign is dropped and has no effect on the sort; a sign standing alone ends the
    // loop.
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.erase(0, 1);
    if (word.empty()) break;
    const size_t open = word.find('(');
    const vstring head = text_upper(vstring(word.substr(0, open)));
    std::vector<vstring> keys;
    // For "sort(a,b)" the bracket is at 4 and the size is 9, so 3 characters from position 5 give
    // "a,b" and two keys. Keys after the third are ignored. Empty parentheses give one empty key,
    // while no parentheses give none.
    if (open != std::string::npos && word.back() == ')') {
      const std::string inside = word.substr(open + 1, word.size() - open - 2);
      size_t from = 0;
      while (keys.size() < 3) {
        const size_t comma = inside.find(',', from);
        keys.push_back(text_trim(vstring(inside.substr(from, comma == std::string::npos ? std::string::npos : comma - from))));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    }
    if (head == "SORT") SortByKeys(keys);
  }
  MarkModified();
}
