/*
 * Converts an AsciiSpec, which says how a text, spreadsheet or HTML table source is to be read,
 * into one line of comma-separated options, and reads such a line into a spec. Both directions
 * branch on fileType, so Reset has to set it before FromOptionString is called. ToOptionString
 * writes the parts that the fields and the preview flags call for; FromOptionString takes one
 * option at a time from NextFileOption and changes just the fields whose keys it knows. Word lists
 * tie the two together: a word's position is the number stored in the field. Order matters on
 * reading, since format is understood only once fieldtype has been seen.
 */
#include "data/datasets/ascii_spec.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {

// The index is the value held in namePosition, 0 to 8. The writer indexes the list, the reader
// searches it and SetHeaderRowRoles switches on the same numbers, so entries must not be
// reordered.
const char* const kNamePositions[] = {"all", "none", "first", "last", "discard", "attonly", "firstatt", "lastatt",
                                      "custom"};
const char* const kDelimiters[] = {"comma", "tab", "space", "dblspace", "white", "dblwhite"};
const char* const kFormatKeys[] = {"format", "fformat", "cformat", "rformat"};

// These two groups and type 117 are the types the converters handle. For another type the writer
// returns empty text and the reader passes over the options without storing them.
bool is_text_family(int type) { return type == 113 || type == 114; }
bool is_spreadsheet(int type) { return type == 115 || type == 118 || type == 121; }

// Appends part, with ", " in front when the text is not empty so far.
void sep(std::string& out, const std::string& part) {
  if (!out.empty()) out += ", ";
  out += part;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Parses through a double, so "12.9" gives 12, "1e3" gives 1000 and "16k" gives 16. Empty text,
// text with no leading number and values beyond 32 bits give kIntegerNA.
int32_t read_number(const std::string& value) {
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // spoil a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  if (value.empty() || end == value.c_str() || errno == ERANGE || v < -2147483648.0 || v > 2147483647.0)
    return kIntegerNA;
  return static_cast<int32_t>(v);
}

// Only the value is lowered, so the list entries must be in lower case themselves. Returns -1 when
// nothing matches.
int index_of(const char* const* list, int n, const std::string& value) {
  const std::string v = lower_ascii(value);
  for (int i = 0; i < n; ++i)
    if (v == list[i]) return i;
  return -1;
}

// "colheadnames=(...)": one entry per role, quoted unless empty or "[Skip Row]"; none written
// when no entry is quoted.
std::string header_roles_part(const std::vector<std::string>& roles, size_t count) {
  std::string entries;
  bool anyQuoted = false;
  for (size_t i = 0; i < count && i < roles.size(); ++i) {
    // The comma is written for entries left empty too, because the reader of the list goes by
    // position: "Name", "" and "[Skip Row]" give colheadnames=("Name",,).
    if (i) entries += ",";
    if (!roles[i].empty() && lower_ascii(roles[i]) != "[skip row]") {
      entries += quoted(roles[i]);
      anyQuoted = true;
    }
  }
  return anyQuoted ? "colheadnames=(" + entries + ")" : std::string();
}

// An empty name keeps its place between commas: a, empty and "my x" give names=(a,,"my x").
// Without quoteAll, quotes go only around names with a blank; evenWhenEmpty returns the part even
// when no name is set.
std::string names_part(const std::vector<std::string>& names, bool quoteAll, bool evenWhenEmpty) {
  std::string entries;
  bool any = false;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) entries += ",";
    if (names[i].empty()) continue;
    any = true;
    entries += quoteAll || names[i].find(' ') != std::string::npos ? quoted(names[i]) : names[i];
  }
  return any || evenWhenEmpty ? "names=(" + entries + ")" : std::string();
}

// Empty descriptions are quoted as well, unlike in the spreadsheet branch of ToOptionString, which
// leaves them bare.
std::string descriptions_part(const std::vector<std::string>& descriptions) {
  std::string entries;
  for (size_t i = 0; i < descriptions.size(); ++i) entries += (i ? "," : "") + quoted(descriptions[i]);
  return "descriptions=(" + entries + ")";
}

std::string types_part(const std::vector<char>& letters) {
  std::string entries;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i) entries += ",";
    // W is the letter of a column without a type of its own and is written as an empty place: W,
    // A, W give types=(,A,).
    if (letters[i] != 'W') entries += letters[i];
  }
  return "types=(" + entries + ")";
}

// Runs of fixed widths: «3W10,W8», with " / " before a run that begins a new line.
std::string width_runs(const AsciiSpec& s) {
  std::string out;
  size_t i = 0;
  const size_t n = s.widths.size();
  // Falls back to W when no types were given or the letters run out before the widths, so a
  // shorter letter list is not read past its end.
  auto letter = [&](size_t k) { return s.typesGiven && k < s.typeLetters.size() ? s.typeLetters[k] : 'W'; };
  auto mark = [&](size_t k) { return k < s.newLineMarks.size() && s.newLineMarks[k]; };
  while (i < n) {
    // A run grows while width and letter stay the same, and stops before a field marked as
    // starting a line, because " / " can stand only between runs. Widths 5, 5, 8 with a mark on
    // the third give "2W5 / W8".
    size_t j = i + 1;
    while (j < n && s.widths[j] == s.widths[i] && letter(j) == letter(i) && !mark(j)) ++j;
    if (i > 0) out += mark(i) ? " / " : ",";
    if (j - i > 1) out += std::to_string(j - i);
    out += letter(i);
    out += std::to_string(s.widths[i]);
    i = j;
  }
  return out;
}

// Reads «(2W5 / W8)» into widths, marks and letters; stops at the first entry that breaks the
// grammar, keeping what was read.
void read_width_runs(AsciiSpec& s, const std::string& value) {
  s.widths.clear();
  s.newLineMarks.clear();
  s.typeLetters.clear();
  // Set before anything is parsed, so it stays 1 even when the first entry is malformed and no
  // width is kept; ToOptionString therefore also tests that widths is not empty.
  s.widthsGiven = 1;
  // Steps over the opening parenthesis, which the caller has already checked for.
  size_t p = 1;
  bool first = true, newLine = false;
  while (p < value.size() && value[p] != ')') {
    while (p < value.size() && value[p] == ' ') ++p;
    if (!first) {
      if (value[p] == '/') newLine = true;
      else if (value[p] != ',') return;
      ++p;
      while (p < value.size() && value[p] == ' ') ++p;
    }
    int repeat = 0;
    while (p < value.size() && std::isdigit(static_cast<unsigned char>(value[p]))) repeat = repeat * 10 + (value[p++] - '0');
    // No count means one field, and a written count of 0 is treated the same way.
    if (repeat == 0) repeat = 1;
    if (p >= value.size() || !std::isalpha(static_cast<unsigned char>(value[p]))) return;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[p++])));
    if (p >= value.size() || !std::isdigit(static_cast<unsigned char>(value[p]))) return;
    int width = 0;
    while (p < value.size() && std::isdigit(static_cast<unsigned char>(value[p]))) width = width * 10 + (value[p++] - '0');
    while (p < value.size() && value[p] == ' ') ++p;
    for (int k = 0; k < repeat; ++k) {
      s.widths.push_back(width);
      // Only the first field of the run after a slash starts a line: "(W8 / 2W5)" gives the widths
      // 8, 5, 5 and the marks 0, 1, 0.
      s.newLineMarks.push_back(k == 0 && newLine ? 1 : 0);
      s.typeLetters.push_back(letter);
    }
    // Plain W entries do not count as types, so a list made of them leaves typesGiven alone.
    if (letter != 'W') s.typesGiven = 1;
    newLine = false;
    first = false;
  }
}

}  // namespace

// Takes the next option at *pos and moves *pos past it, so calling it until it returns false walks
// the text. The key comes back in lower case, the value as written: "Na=X, mult" gives na with X,
// then mult with an empty value.
bool NextFileOption(const std::string& text, size_t* pos, std::string* key, std::string* value) {
  size_t p = *pos;
  while (p < text.size() && (text[p] == ' ' || text[p] == ',' || text[p] == '\t')) ++p;
  const size_t keyStart = p;
  while (p < text.size() && std::isalnum(static_cast<unsigned char>(text[p]))) ++p;
  // No letter or digit here means the end of the text or a stray character; either one ends the
  // walk, and what follows a stray character is not read.
  if (p == keyStart) {
    *pos = p;
    return false;
  }
  *key = lower_ascii(text.substr(keyStart, p - keyStart));
  // The caller passes the same string each time, so a key without "=" must not keep the value of
  // the option before it.
  value->clear();
  while (p < text.size() && text[p] == ' ') ++p;
  if (p < text.size() && text[p] == '=') {
    ++p;
    while (p < text.size() && text[p] == ' ') ++p;
    if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
      const char q = text[p];
      const size_t close = text.find(q, p + 1);
      // Without a closing quote, the rest of the text is the value.
      if (close == std::string::npos) {
        *value = text.substr(p + 1);
        p = text.size();
      } else if (close + 1 >= text.size() || text[close + 1] == ',' || text[close + 1] == ' ') {
        *value = text.substr(p + 1, close - p - 1);
        p = close + 1;
      } else {
        // Text follows directly on the closing quote, so the quotes are part of the value and are
        // kept: range='My Sheet'!A1:B2 gives 'My Sheet'!A1:B2, ending at the next comma or blank.
        size_t end = close + 1;
        while (end < text.size() && text[end] != ',' && text[end] != ' ') ++end;
        *value = text.substr(p, end - p);
        p = end;
      }
    } else if (p < text.size() && text[p] == '(') {
      // Counting the depth lets a value contain commas and inner parentheses. The outer pair stays
      // in the value, and a list that is never closed runs to the end of the text.
      int depth = 0;
      const size_t start = p;
      for (; p < text.size(); ++p) {
        if (text[p] == '(') ++depth;
        else if (text[p] == ')' && --depth == 0) {
          ++p;
          break;
        }
      }
      *value = text.substr(start, p - start);
    } else {
      const size_t start = p;
      while (p < text.size() && text[p] != ',' && text[p] != ' ') ++p;
      *value = text.substr(start, p - start);
    }
  }
  *pos = p;
  return true;
}

void AsciiSpec::Reset(int type, int resetMode) {
  *this = AsciiSpec();
  // These two follow the assignment of a default spec, which would otherwise wipe them out.
  fileType = type;
  mode = resetMode;
}

// Resets the letters but keeps their number, so the list stays in step with the columns.
void AsciiSpec::ClearTypes() {
  for (char& c : typeLetters) c = 'W';
  typesGiven = 0;
}

// Fits the role lists to the current header count and sets default roles according to position.
// Without restart, only rows beyond the old count get new defaults and the roles of existing rows
// stay; with restart, each row is done again and its own role is cleared.
void AsciiSpec::SetHeaderRowRoles(int position, bool restart, int keepIndex) {
  // A negative count would turn into a huge size in the resize calls.
  const int h = std::max(HeaderCount(), 0);
  const int old = static_cast<int>(headerRoles.size());
  if (h != old) {
    headerRoles.resize(static_cast<size_t>(h));
    defaultHeaderRoles.resize(static_cast<size_t>(h));
  }
  // Position 8 is "custom": existing rows without a role of their own take over their default as
  // an explicit role. Row keepIndex is left out, so it may stay empty.
  if (position == 8 && !restart)
    for (int i = 0; i < h && i < old; ++i)
      if (i != keepIndex && headerRoles[static_cast<size_t>(i)].empty())
        headerRoles[static_cast<size_t>(i)] = defaultHeaderRoles[static_cast<size_t>(i)];
  for (int i = restart ? 0 : old; i < h; ++i) {
    std::string role;
    // For three header rows on restart, position 2 gives Name, Description, Description and
    // position 3 gives Description, Description, Name. Positions 6 and 7 place Name in the same
    // way but leave the other rows empty, as position 5 does for all rows.
    switch (position) {
      case 0:
      case 8: role = "Name"; break;
      case 1: role = "Description"; break;
      case 2: role = i == 0 ? "Name" : "Description"; break;
      case 3: role = i == h - 1 ? "Name" : "Description"; break;
      case 4: role = "[Skip row]"; break;
      case 6: role = i == 0 ? "Name" : ""; break;
      case 7: role = i == h - 1 ? "Name" : ""; break;
      default: break;
    }
    headerRoles[static_cast<size_t>(i)].clear();
    defaultHeaderRoles[static_cast<size_t>(i)] = role;
  }
  if (restart) headerRolesGiven = 0;
}

// Builds the text part by part. Parts added through sep may come first, while those that begin
// with their own comma rely on text already being there. The preview flags change only the output,
// not the spec.
std::string AsciiSpec::ToOptionString(int flags) const {
  const bool rawLines = flags & kPreviewRawLines, rawNames = flags & kPreviewRawNames,
             rawFields = flags & kPreviewRawFields;
  std::string out;
  if (is_text_family(fileType)) {
    // A fresh spec writes none of its own settings, just what the flags ask for. FromOptionString
    // clears fresh, even when given empty text.
    if (fresh) {
      out = rawLines ? "fieldtype=undivided, emptylines=keep" : rawNames ? "namepos=raw" : "";
      if (rawFields) sep(out, "rawfields");
      return out;
    }
    // Begins with its own comma and is empty for a formatKind outside 0 to 3, which also guards
    // the index into kFormatKeys.
    auto formatPart = [&]() {
      return formatKind >= 0 && formatKind <= 3 ? ", " + std::string(kFormatKeys[formatKind]) + "=" + quoted(formatString)
                                                : std::string();
    };
    if (binary) {
      out = "ftype=binary";
      if (!rawLines) {
        // A value other than 0 or 1 means the byte order was not chosen, so nothing is written.
        // The range checks on the float and string storage below work alike.
        if (littleEndian == 1 || littleEndian == 0) out += std::string(", endian=") + (littleEndian ? "little" : "big");
        static const char* const kFloats[] = {"ieee", "ibm", "msb"};
        static const char* const kStrings[] = {"nullterm", "nullpad", "spacepad"};
        if (floatStorage >= 0 && floatStorage <= 2) out += std::string(", float=") + kFloats[floatStorage];
        if (stringStorage >= 0 && stringStorage <= 2) out += std::string(", string=") + kStrings[stringStorage];
        // A format string takes precedence; the record length is written only when there is none.
        if (!formatString.empty()) out += formatPart();
        else if (recordType == 1 && recordLength > 0) out += ", rectype=fixed, reclen=" + std::to_string(recordLength);
      } else {
        out += ", fieldtype=undivided";
        // Raw lines of a binary source need some fixed length, so 16 is used when the spec has no
        // usable one.
        out += ", rectype=fixed, reclen=" + std::to_string(recordType == 1 && recordLength > 0 ? recordLength : 16);
      }
      if (SkipGiven()) out += ", skip=" + std::to_string(SkipCount());
      if (byRow) sep(out, "byrow");
    } else {
      out = "ftype=ascii, rectype=";
      if (recordType == 1) {
        out += "fixed";
        if (recordLength > 0) out += ", reclen=" + std::to_string(recordLength);
      } else if (recordType == 2) {
        out += "streamed";
        if (fieldsPerRecord > 0) out += ", recfields=" + std::to_string(fieldsPerRecord);
      } else {
        out += "crlf";
        // One line per record is what a reader gets without the option, so it is left out, as a
        // tab width of 8 is below.
        if (linesPerRecord > 1) out += ", reclines=" + std::to_string(linesPerRecord);
      }
      if (SkipGiven()) out += ", skip=" + std::to_string(SkipCount());
      if (commentOn && !commentMarker.empty()) out += ", comment=" + quoted(commentMarker);
      if (!dropEmptyLines) out += ", emptylines=keep";
      if (recordType == 0 && tabWidth != 8) out += ", tabwidth=" + std::to_string(tabWidth);
      if (rawLines) {
        out += ", fieldtype=undivided";
      } else {
        // The null entry holds the place of value 2, which has no word here, so that 3 still finds
        // "undivided". The quotes list does the same.
        static const char* const kFieldTypes[] = {"delimited", "fixed", nullptr, "undivided"};
        if (fieldType >= 0 && fieldType <= 3 && kFieldTypes[fieldType]) sep(out, std::string("fieldtype=") + kFieldTypes[fieldType]);
        static const char* const kQuotes[] = {"single", "double", nullptr, "none"};
        if (quotes >= 0 && quotes <= 3 && kQuotes[quotes]) sep(out, std::string("quotes=") + kQuotes[quotes]);
        if (!naText.empty()) out += ", na=" + quoted(naText);
        if (fieldType == 0) {
          if (delimiterGiven) {
            if (customDelimiter) out += ", custom=" + quoted(customCharacters);
            else if (delimiter >= 0 && delimiter <= 5) out += std::string(", delim=") + kDelimiters[delimiter];
            // Written without a value, which the reader takes as on.
            if (multipleAsOne) out += ", mult";
          }
          if (typesGiven) out += ", " + types_part(typeLetters);
        } else if (fieldType == 1) {
          // Column widths are written only for records made of lines, and only if there are any.
          if (recordType == 0 && widthsGiven && !widths.empty()) out += ", format=(" + width_runs(*this) + ")";
        } else if (fieldType == 2) {
          if (!formatString.empty()) out += formatPart();
        }
        if (byRow) out += ", byrow";
        if (HeaderGiven()) out += ", colhead=" + std::to_string(HeaderCount());
        // The flag takes the place of the stored position. The reader ignores the word raw, so
        // such a line does not disturb namePosition when it is read.
        if (rawNames) out += ", namepos=raw";
        else if (HeaderGiven() && HeaderCount() > 0 && namePosition >= 0 && namePosition <= 8)
          sep(out, std::string("namepos=") + kNamePositions[namePosition]);
      }
    }
    if (headerRolesGiven) {
      const std::string part = header_roles_part(headerRoles, headerRoles.size());
      if (!part.empty()) sep(out, part);
    }
    if (namesGiven) {
      const std::string part = names_part(names, false, false);
      if (!part.empty()) sep(out, part);
    }
    if (descriptionsGiven) sep(out, descriptions_part(descriptions));
    static const char* const kEol[] = {"error", nullptr, "pad", "warn", "flow"};
    if (endOfLine >= 0 && endOfLine <= 4 && kEol[endOfLine]) out += std::string(", eoltype=") + kEol[endOfLine];
    static const char* const kBad[] = {"error", "NA", "partial", "warn"};
    if (badField >= 0 && badField <= 3) out += std::string(", badfield=") + kBad[badField];
    // Zero or less means no limit, and the option is left out.
    if (firstObs > 0) out += ", firstobs=" + std::to_string(firstObs);
    if (lastObs > 0) out += ", lastobs=" + std::to_string(lastObs);
    if (rawFields) sep(out, "rawfields");
    return out;
  }
  if (is_spreadsheet(fileType)) {
    if (rangeAsText && !rangeText.empty())
      out = "range=" + (rangeText.find_first_of(" ,") != std::string::npos ? quoted(rangeText) : rangeText);
    if (byRow) sep(out, "byrow");
    // Below, position 0 ("all") is written only when names were given, whereas the text branch
    // writes it whenever there are header rows.
    if (!rawLines) {
      if (HeaderGiven()) sep(out, "colhead=" + std::to_string(HeaderCount()));
      if (rawNames) sep(out, "namepos=raw");
      else if (HeaderGiven() && namePosition >= 0 && namePosition <= 8 && (namePosition != 0 || namesGiven))
        sep(out, std::string("namepos=") + kNamePositions[namePosition]);
    }
    // The count must be positive before it is cast to size_t for the call below, since a negative
    // one would turn into a huge limit.
    if (headerRolesGiven && HeaderGiven() && HeaderCount() > 0) {
      const std::string part = header_roles_part(headerRoles, static_cast<size_t>(HeaderCount()));
      if (!part.empty()) sep(out, part);
    }
    if (!naText.empty()) sep(out, "na=" + quoted(naText));
    if (namesGiven) {
      const std::string part = names_part(names, true, false);
      if (!part.empty()) sep(out, part);
    }
    if (descriptionsGiven) {
      std::string entries;
      bool any = false;
      for (size_t i = 0; i < descriptions.size(); ++i) {
        if (i) entries += ",";
        if (!descriptions[i].empty()) entries += quoted(descriptions[i]), any = true;
      }
      // The whole part is dropped when each description is empty; otherwise the empty ones just
      // keep their places.
      if (any) sep(out, "descriptions=(" + entries + ")");
    }
    if (typesGiven && !typeLetters.empty()) {
      std::string runs;
      // Equal neighbouring letters are joined into runs: W, W, A give format=(2W,A).
      for (size_t i = 0; i < typeLetters.size();) {
        size_t j = i + 1;
        while (j < typeLetters.size() && typeLetters[j] == typeLetters[i]) ++j;
        if (i) runs += ",";
        if (j - i > 1) runs += std::to_string(j - i);
        runs += typeLetters[i];
        i = j;
      }
      out += ", format=(" + runs + ")";
    }
    if (rawFields) sep(out, "rawfields");
    return out;
  }
  if (fileType == 117) {
    if (!rangeText.empty())
      out = "table=" + (rangeText.find(' ') != std::string::npos ? "'" + rangeText + "'" : rangeText);
    if (SkipGiven()) sep(out, "skip=" + std::to_string(SkipCount()));
    if (byRow) sep(out, "byrow");
    if (!rawLines) {
      if (HeaderGiven()) sep(out, "colhead=" + std::to_string(HeaderCount()));
      if (rawNames) sep(out, "namepos=raw");
      else if (HeaderGiven() && namePosition >= 0 && namePosition <= 8 && (namePosition != 0 || namesGiven))
        sep(out, std::string("namepos=") + kNamePositions[namePosition]);
    }
    if (headerRolesGiven) {
      const std::string part = header_roles_part(headerRoles, headerRoles.size());
      if (!part.empty()) sep(out, part);
    }
    if (!naText.empty()) sep(out, "na=" + quoted(naText));
    // An HTML table writes names=() even when no name is filled in, unlike the other branches.
    if (namesGiven) sep(out, names_part(names, false, true));
    if (descriptionsGiven) sep(out, descriptions_part(descriptions));
    if (typesGiven) sep(out, types_part(typeLetters));
    if (rawFields) sep(out, "rawfields");
    return out;
  }
  return out;
}

// Overwrites only the fields whose keys appear, so settings from an earlier call remain. Unknown
// keys are passed over, and the result is true in each case.
bool AsciiSpec::FromOptionString(const std::string& text, int flags) {
  size_t pos = 0;
  std::string key, value;
  const bool text_like = is_text_family(fileType), sheet = is_spreadsheet(fileType), html = fileType == 117;
  while (NextFileOption(text, &pos, &key, &value)) {
    if (!text_like && !sheet && !html) continue;
    const std::string v = lower_ascii(value);
    auto header = [&]() {
      HeaderGiven() = 1;
      HeaderCount() = read_number(value);
    };
    auto skip = [&]() {
      // An undivided field type uses the first skip slot whatever the current pair is.
      const int k = fieldType == 3 ? 0 : PairIndex();
      skipGiven[k] = 1;
      skipCount[k] = read_number(value);
    };
    // These keys are tested before the branches by family, so they work for text, spreadsheet and
    // HTML sources alike.
    if (key == "colhead" || key == "label") {
      header();
    } else if (key == "na") {
      // Takes value rather than its lowered copy v, because the case of the marker text has to be
      // kept.
      naText = value;
    } else if (sheet) {
      if (key == "range") rangeText = value;
      else if (key == "byrow") byRow = 1;
    } else if (html) {
      if (key == "table") rangeText = value;
      else if (key == "skip" || key == "skiprow") skip();
    } else if (key == "ftype") {
      if (v == "ascii") binary = 0;
      else if (v == "binary") binary = 1;
    } else if (key == "rectype") {
      // Words other than fixed and streamed, crlf among them, give 0, which is records made of
      // lines.
      recordType = v == "fixed" ? 1 : v == "streamed" ? 2 : 0;
    } else if (key == "reclen") {
      recordLength = read_number(value);
    } else if (key == "reclines") {
      linesPerRecord = read_number(value);
    } else if (key == "tabwidth") {
      tabWidth = read_number(value);
    } else if (key == "fieldtype") {
      // The temporary vector lives until the end of this full statement, so its data is valid
      // during the search. An unknown word leaves fieldType unchanged.
      const int k = index_of(std::vector<const char*>{"delimited", "fixed", "streamed", "undivided"}.data(), 4, v);
      if (k >= 0) fieldType = k;
    } else if (key == "skip" || key == "skiprow") {
      skip();
    } else if (key == "comment") {
      commentMarker = value;
    } else if (key == "emptylines") {
      // The key on its own means keep, just as the word does.
      dropEmptyLines = v == "keep" || v.empty() ? 0 : 1;
    } else if (key == "quotes") {
      const int k = index_of(std::vector<const char*>{"single", "double", "both", "none"}.data(), 4, v);
      if (k >= 0) quotes = k;
    } else if (key == "delim") {
      // A known word selects its index and turns custom characters off. Anything else is taken as
      // the characters themselves, so delim=";" stores the semicolon as a custom delimiter.
      const int k = index_of(kDelimiters, 6, v);
      if (k >= 0) {
        delimiter = k;
        customDelimiter = 0;
      } else {
        customCharacters = value;
        customDelimiter = 1;
      }
      delimiterGiven = 1;
    } else if (key == "custom") {
      customCharacters = value;
      customDelimiter = delimiterGiven = 1;
    } else if (key == "mult") {
      if (v == "on" || v.empty()) multipleAsOne = 1;
      else if (v == "off") multipleAsOne = 0;
    } else if (key == "endian") {
      if (v == "little") littleEndian = 1;
      else if (v == "big") littleEndian = 0;
    } else if (key == "string") {
      const int k = index_of(std::vector<const char*>{"nullterm", "nullpad", "spacepad"}.data(), 3, v);
      if (k >= 0) stringStorage = k;
    } else if (key == "fpoint" || key == "float") {
      // The writer's key is "float": reading it back keeps what was written.
      const int k = index_of(std::vector<const char*>{"ieee", "ibm", "msb"}.data(), 3, v);
      if (k >= 0) floatStorage = k;
    } else if (key == "format") {
      // The widths are read only for fixed fields, and fieldType is tested at this moment, so
      // fieldtype=fixed must come earlier in the text or be set already. ToOptionString writes the
      // two in that order.
      if (!binary && fieldType == 1 && !(flags & kPreviewRawLines) && !value.empty() && value[0] == '(')
        read_width_runs(*this, value);
    } else if (key == "namepos") {
      if (v != "raw") {
        const int k = index_of(kNamePositions, 9, v);
        if (k >= 0) namePosition = k;
      }
    } else if (key == "scan") {
      scanRows = read_number(value);
    } else if (key == "firstobs") {
      firstObs = read_number(value);
    } else if (key == "lastobs") {
      lastObs = read_number(value);
    }
  }
  fresh = 0;
  return true;
}
