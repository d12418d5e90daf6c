/*
 * Turns the text of a SAS program into a variable list, INFILE settings, value sets and one byte
 * program for each INPUT statement. It works with a single current token: token_ holds it, advance
 * replaces it, and the flags given to advance decide how the next one is scanned. parse picks a
 * handler by the first word of a statement, and a handler ends on the closing semicolon or the
 * token after it. Statements build on each other through vars_, the defaults and filerefs_, so
 * their order matters: a LENGTH ahead of INPUT fixes the type that INPUT must respect. Input that
 * cannot be handled ends the parse with an exception.
 */
#include "libs/tabrixio/stats/sas_program.h"

#include <algorithm>
#include <cstring>

#include "libs/common/errors/db_exception.h"
#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/sas_informats.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::upper_ascii;

namespace tabrix::io {
namespace {

// The flags apply to the token about to be read, so they are chosen by what may follow. This set
// suits places where a variable name, a range, a column or a width can come next.
constexpr int32_t kFlagsList = kScanIntegers | kScanColumns | kScanWidths | kScanNameRanges;  // 15

// 1920 is for a construct that is recognized but has no handling, 1921 for text that breaks the
// rules. Neither returns, so callers go on without an else.
[[noreturn]] void unsupported(const std::string& what) { raise(1920, what); }
[[noreturn]] void syntax(const std::string& what) { raise(1921, what); }

bool is_text(const sas_token& t) { return t.kind == sas_token_kind::string; }
// A token without a literal gives a shared empty string, so the reference is valid in both cases.
// Use or copy it before the next advance, which replaces the token.
const std::string& literal_of(const sas_token& t) {
  static const std::string empty;
  return t.literal ? *t.literal : empty;
}

}  // namespace

// Always throws, and names the current token as the one found. With the token text x,
// expected("'='") sends "x;'='" with ';' as separator, while expected("';'") sends the same two
// parts with a tab between them.
void sas_program::expected(const std::string& what) const {
  // The expectation may hold ";": the argument then separates its parts with a tab.
  const char separator = what.find(';') != std::string::npos ? '\t' : ';';
  throw common::db_exception(1922, common::work_string(std::string_view(token_.text() + separator + what)), separator);
}

// The key is the upper-case form of the first 32 characters, so names that differ only in case or
// after the 32nd character are one variable. Treat the pointer as good only until variable() next
// appends to vars_.
sas_variable* sas_program::find(const std::string& name) {
  const auto it = index_.find(upper_ascii(name.substr(0, 32)));
  return it == index_.end() ? nullptr : &vars_[it->second];
}

// Finds the variable or appends a new one, which keeps the spelling of its first use. Its kind
// stays undetermined (callers test for 0) until a statement sets 1 for numeric or 2 for character.
sas_variable& sas_program::variable(const std::string& raw, bool* created) {
  const std::string name = raw.substr(0, 32);
  if (sas_variable* v = find(name)) {
    if (created) *created = false;
    return *v;
  }
  sas_variable v;
  v.name = name;
  // Column and index are both the size before the push, which is the position the new variable is
  // about to take. Pushing first would make both one too large.
  v.column = static_cast<int32_t>(vars_.size());
  index_[upper_ascii(name)] = vars_.size();
  vars_.push_back(std::move(v));
  if (created) *created = true;
  return vars_.back();
}

// Counts down as well as up: prefix x with 3 and 1 gives x3, x2, x1. Each result is cut to 32
// characters, as variable names are.
std::vector<std::string> sas_program::range_names(const sas_name_range& r) const {
  std::vector<std::string> names;
  const int32_t step = r.last >= r.first ? 1 : -1;
  for (int64_t i = r.first;; i += step) {
    names.push_back((r.prefix + std::to_string(i)).substr(0, 32));
    // The last name is pushed before the test, so a range of one number gives one name. The size
    // test stops a huge range after 32768 names.
    if (i == r.last || names.size() > 32767) break;
  }
  return names;
}

// The comment's text is skipped by the source itself and not read as tokens. A semicolon token is
// then made up, so that callers find the same state as after an ordinary statement; at the end of
// the text it is an end token instead.
void sas_program::skip_comment() {
  const bool more = source_->skip_statement();
  token_ = sas_token();
  token_.kind = more ? sas_token_kind::op : sas_token_kind::end;
  token_.value = kOpSemicolon;
}

// Each branch leaves token_ on a semicolon, which the first test steps over, on the start of the
// next statement, or at the end. A new branch must do the same, or the loop would take the rest of
// its statement for a new one.
void sas_program::parse() {
  advance();
  while (token_.kind != sas_token_kind::end) {
    if (token_.is_op(kOpSemicolon)) {
      advance();
    } else if (token_.is_op(kOpStar)) {
      skip_comment();
      if (token_.is_op(kOpSemicolon)) advance();
    } else if (token_.is_op(kOpPercent)) {
      // The word after '%' is read only to name it in the error.
      advance();
      unsupported("SAS macro functionality '%" + (token_.kind == sas_token_kind::name ? token_.name : std::string()) + "'");
    } else if (token_.is_name("DATA")) {
      // data_step comes back at the first token it does not know, and this loop then decides what
      // that is. A RUN is accepted, while a word with no branch here ends in the "statement" error
      // below.
      data_step();
    } else if (token_.is_name("PROC")) {
      advance();
      if (token_.kind != sas_token_kind::name) expected("procedure name");
      if (!token_.is_name("FORMAT")) unsupported("proc '" + token_.name + "'");
      proc_format();
    } else if (token_.is_name("RUN")) {
      advance();
      if (!token_.is_op(kOpSemicolon)) expected("';'");
      advance();
    } else if (token_.is_name("FILENAME") || token_.is_name("LIBNAME")) {
      // Must be taken before advance, which replaces the keyword it tests.
      const bool file = token_.is_name("FILENAME");
      advance();
      if (file) filename_statement(filerefs_, "fileref identifier", "filename");
      else filename_statement(librefs_, "libref identifier", "directory path");
    } else if (token_.is_name("OPTIONS")) {
      while (token_.kind != sas_token_kind::end && !token_.is_op(kOpSemicolon)) advance();
    } else if (token_.is_name("TITLE")) {
      advance();
      if (!is_text(token_)) expected("title text");
      advance();
      if (!token_.is_op(kOpSemicolon)) expected("';' at end of title statement");
    } else if (token_.kind == sas_token_kind::name) {
      unsupported("statement '" + token_.name + "'");
    } else {
      expected("DATA or PROC");
    }
  }
}

// Keys are stored in upper case because infile_statement looks them up that way. A second
// definition of the same name replaces the first, and whatever follows the path is skipped up to
// the semicolon.
void sas_program::filename_statement(std::map<std::string, std::string>& refs, const char* what_ref, const char* what_path) {
  if (token_.kind != sas_token_kind::name) expected(what_ref);
  const std::string ref = upper_ascii(token_.name);
  advance();
  if (token_.kind == sas_token_kind::name) advance();  // a device word
  if (!is_text(token_)) expected(what_path);
  refs[ref] = literal_of(token_);
  while (token_.kind != sas_token_kind::end && !token_.is_op(kOpSemicolon)) advance();
}

// Reads the head of the step, up to its semicolon, then the statements. A head without a name is
// accepted and leaves output_set_ as it was.
void sas_program::data_step() {
  if (data_step_seen_) unsupported("more than one data step in sas program file");
  data_step_seen_ = true;
  // With this flag the point of a two-part name does not come as a token of its own: for lib.set
  // the name after lib is set, and it overwrites lib below.
  advance(kScanDropPoint);
  if (token_.kind == sas_token_kind::name) {
    output_set_ = token_.name;
    advance(kScanDropPoint);
    if (token_.kind == sas_token_kind::name) {
      output_set_ = token_.name;  // libref.name
      advance();
    }
    if (token_.is_op(kOpOpenParen)) {
      // Set options in parentheses are skipped unread. The depth count lets inner pairs pass, as
      // in (keep=(a b)), and an unclosed list runs to the end, where the semicolon test reports
      // it.
      int depth = 0;
      do {
        if (token_.is_op(kOpOpenParen)) ++depth;
        else if (token_.is_op(kOpCloseParen)) --depth;
        advance();
      } while (depth > 0 && token_.kind != sas_token_kind::end);
    }
  } else if (!token_.is_op(kOpSemicolon)) {
    expected("output set name");
  }
  if (!token_.is_op(kOpSemicolon)) expected("';'");
  advance();
  data_step_statements();
}

// Every handler called here stops on its semicolon, and the shared advance at the bottom of the
// loop steps over it. A handler that consumed the semicolon itself would lose the first word of
// the next statement.
void sas_program::data_step_statements() {
  while (token_.kind != sas_token_kind::end) {
    if (token_.is_name("INFILE")) infile_statement();
    else if (token_.is_name("ATTRIB")) attribute_statement(0);
    else if (token_.is_name("LENGTH")) attribute_statement(1);
    else if (token_.is_name("INFORMAT")) attribute_statement(3);
    else if (token_.is_name("FORMAT")) attribute_statement(4);
    else if (token_.is_name("LABEL")) label_statement();
    else if (token_.is_name("INPUT")) input_statement();
    else if (token_.is_op(kOpStar)) skip_comment();
    else return;
    advance();
  }
}

// Reads the source, then options until something other than a name comes. The DATALINES and CARDS
// words are tested before filerefs_, so a fileref with such a name cannot be reached here.
void sas_program::infile_statement() {
  advance();
  if (is_text(token_)) {
    infile_.source = literal_of(token_);
  } else if (token_.is_name("DATALINES") || token_.is_name("CARDS")) {
    infile_.source = "__datalines__";
  } else if (token_.is_name("DATALINES4") || token_.is_name("CARDS4")) {
    infile_.source = "__datalines4__";
  } else if (token_.kind == sas_token_kind::name && filerefs_.count(upper_ascii(token_.name))) {
    infile_.source = filerefs_[upper_ascii(token_.name)];
  } else {
    expected("a filename");
  }
  advance();
  while (token_.kind == sas_token_kind::name) {
    // Name and code are kept because the option's value is read ahead of the switch, and by then
    // token_ has moved on to the next option.
    const std::string name = token_.name;
    const int32_t code = infile_option_code(name);
    if (code < 0) syntax("unrecognized infile option '" + name + "'");
    advance(kScanIntegers);
    const bool has_value = token_.is_op(kOpEquals);
    sas_token value;
    if (has_value) {
      advance(kScanIntegers);
      value = token_;
      advance(kScanIntegers);
    }
    // Gives the value of an option that needs a whole number. Since token_ is already past it,
    // value is put back first so that the error names the offending text.
    auto integer = [&]() {
      if (!has_value || value.kind != sas_token_kind::integer) {
        token_ = value;
        expected("'=VALUE'");
      }
      return value.value;
    };
    // Turns away a value on a plain switch, such as dsd=1, which the common reading above has
    // already taken in.
    auto flag_option = [&]() {
      if (has_value) syntax("infile option '" + name + "' does not take a value");
    };
    // The cases are the codes from infile_option_code, and a known option without a case is
    // reported as unsupported. Options that share a field, such as the pairs for expand_tabs, pad
    // and print or the four for end_of_line, overwrite each other, so the last one written wins.
    switch (code) {
      case 0: infile_.block_size = integer(); break;
      case 2:
        if (!has_value || !is_text(value)) {
          token_ = value;
          expected("'=VALUE'");
        }
        infile_.delimiters = literal_of(value);
        break;
      case 3: flag_option(), infile_.dsd = true; break;
      case 7: flag_option(), infile_.expand_tabs = true; break;
      case 8: flag_option(), infile_.expand_tabs = false; break;
      case 11: infile_.first_record = integer(); break;
      case 12: flag_option(), infile_.end_of_line = 4; break;
      case 15: infile_.line_size = integer(); break;
      case 16: infile_.record_length = integer(); break;
      case 17: flag_option(), infile_.end_of_line = 1; break;
      case 18: infile_.lines_per_record = integer(); break;
      case 20: infile_.last_record = integer(); break;
      case 21: flag_option(), infile_.pad = true; break;
      case 22: flag_option(), infile_.pad = false; break;
      case 23: flag_option(), infile_.print = true; break;
      case 24: flag_option(), infile_.print = false; break;
      case 25: {
        if (!has_value || value.kind != sas_token_kind::name) {
          token_ = value;
          expected("'=VALUE'");
        }
        // The position in this array is the value stored in record_format, so the order must not
        // change: F is 0, N is 2, S370VBS is 7. D has no entry and is stored as V, 1.
        static const char* const formats[] = {"F", "V", "N", "S", "P", "S370V", "S370VB", "S370VBS"};
        int32_t found = -1;
        for (int32_t i = 0; i < 8; ++i)
          if (equal_ignoring_case(value.name, formats[i])) found = i;
        if (equal_ignoring_case(value.name, "D")) found = 1;
        if (found < 0) syntax("unregcognized option value 'recfm=" + value.name + "'");
        infile_.record_format = found;
        break;
      }
      case 26: flag_option(), infile_.scan_over = true; break;
      case 29: flag_option(), infile_.end_of_line = 0; break;
      case 30: flag_option(), infile_.end_of_line = 2; break;
      default: unsupported("infile option '" + name + "'");
    }
  }
  if (!token_.is_op(kOpSemicolon)) expected("';' at end of infile statement");
}

// statement_kind is 1 for LENGTH, 3 for INFORMAT, 4 for FORMAT and 0 for ATTRIB, where each
// keyword= picks the kind anew and 2 stands for LABEL. One pass of the main loop reads a list of
// names and one value, then applies the value to the names. Returns on the semicolon.
void sas_program::attribute_statement(int32_t statement_kind) {
  advance(kFlagsList);
  if (token_.is_op(kOpSemicolon)) return;
  if (token_.kind != sas_token_kind::name && token_.kind != sas_token_kind::range) expected("variable name (in attrib statement)");
  // Lives across passes so that several attributes can follow one list. In "attrib a b length=8
  // label='x'" the second pass finds no new names and applies the label to a and b again.
  std::vector<std::string> names;
  while (!token_.is_op(kOpSemicolon) && token_.kind != sas_token_kind::end) {
    // The variable list (or the attribute keyword that ends it, for ATTRIB).
    std::vector<std::string> list;
    bool is_default = false;
    int32_t kind = statement_kind;
    while (token_.kind == sas_token_kind::name || token_.kind == sas_token_kind::range) {
      if (token_.kind == sas_token_kind::range) {
        for (const auto& n : range_names(token_.range)) list.push_back(n);
        advance(kFlagsList);
        continue;
      }
      const std::string name = token_.name;
      // Only the token after a name tells whether it was a variable or a keyword, so the name is
      // copied and the next token read before it is sorted.
      advance(kFlagsList);
      if (token_.is_op(kOpEquals)) {
        if (statement_kind == 0) {
          kind = equal_ignoring_case(name, "LENGTH")     ? 1
                 : equal_ignoring_case(name, "LABEL")    ? 2
                 : equal_ignoring_case(name, "INFORMAT") ? 3
                 : equal_ignoring_case(name, "FORMAT")   ? 4
                                                         : -1;
          if (kind < 0) syntax("unknown/unsupported attribute '" + name + "'");
        } else if (equal_ignoring_case(name, "DEFAULT")) {
          is_default = true;
        } else {
          list.push_back(name);
          // token_ stays on '=', which none of the value checks below accepts, so a form like
          // "length x = 5" ends in an error there.
          break;
        }
        advance(kFlagsList);
        break;
      }
      list.push_back(name);
    }
    // Names were read but no keyword= followed them, so there is no value to look for.
    if (statement_kind == 0 && kind == 0) expected("'ATTRIB='");
    if (!list.empty()) names = list;
    // The value.
    int16_t var_kind = 0, length = 0;
    std::string label;
    sas_format_spec format;
    if (kind == 1) {
      bool character = false;
      if (token_.is_op(kOpDollar)) character = true, advance(kFlagsList);
      // The upper limit keeps the value within the 16-bit length field.
      if (token_.kind != sas_token_kind::integer || token_.value < 1 || token_.value > 32767) expected("integer (after 'length=')");
      var_kind = character ? 2 : 1;
      length = static_cast<int16_t>(token_.value);
    } else if (kind == 2) {
      if (!is_text(token_)) expected("label value (after 'label=')");
      label = literal_of(token_);
    } else {
      if (token_.kind != sas_token_kind::format) expected(kind == 3 ? "format (after 'informat=')" : "format (after 'format=')");
      format = token_.format;
      const bool character = !format.name.empty() && format.name[0] == '$';
      var_kind = character ? 2 : 1;
      // informat_char_length gives -1 where it has no length to offer; the lower bound of 1 keeps
      // that out of the variable.
      length = character ? std::max<int16_t>(informat_char_length(format.code, format.width), 1) : default_numeric_length_;
    }
    advance(kFlagsList);
    if (is_default) {
      // Lengths already given to variables stay as they are; only later creations take the new
      // default. Default informats are looked up when an INPUT statement is read, so they also
      // reach earlier variables that have no informat of their own.
      if (kind == 1) (var_kind == 2 ? default_character_length_ : default_numeric_length_) = length;
      else if (kind == 2) syntax("no default value allowed for labels");
      else if (kind == 3 && var_kind == 2) default_character_informat_ = format, default_character_length_ = length;
      else if (kind == 3) default_numeric_informat_ = format;
      continue;
    }
    for (const std::string& n : names) {
      bool created = false;
      sas_variable& v = variable(n, &created);
      // LENGTH sets type and length even on a variable that exists already, unlike INFORMAT and
      // FORMAT below.
      if (kind == 1) v.kind = var_kind, v.length = length;
      else if (kind == 2) {
        if (created) syntax("implicit declaration of '" + n + "' by specifying a label is not allowed");
        v.label = label;
      } else {
        (kind == 3 ? v.informat : v.format) = format;
        // Type and length come from the format only for a new variable. After "length x $ 20", an
        // informat $5. for x leaves its length at 20.
        if (created) v.kind = var_kind, v.length = length;
      }
    }
  }
}

// Takes any number of name = text pairs. It uses find and not variable, because a label must not
// bring a variable into being.
void sas_program::label_statement() {
  advance();
  while (token_.kind == sas_token_kind::name) {
    sas_variable* v = find(token_.name);
    if (!v) syntax("implicit declaration of '" + token_.name + "' by specifying a label is not allowed");
    advance();
    if (!token_.is_op(kOpEquals)) expected("'='");
    advance();
    if (!is_text(token_)) expected("label value");
    // A label of exactly one blank clears the label.
    v->label = literal_of(token_) == " " ? std::string() : literal_of(token_);
    advance();
  }
  if (!token_.is_op(kOpSemicolon)) expected("';' at end of label statement");
}

// Writes the operation, column, code, width and decimals, in that order, which the reader of the
// program must share. Callers first emit kMarkField and a move over the field, so that its start
// and end are known when the decoding runs.
void sas_program::decode_op(const sas_variable& v, const sas_format_spec& f) {
  programs_.op(kDecode);
  programs_.u16(v.column);
  programs_.op(static_cast<uint8_t>(f.code));
  programs_.u16(f.width);
  programs_.u16(f.decimals);
}

// Emits one field bounded by delimiters. The informat is the variable's own, else the default for
// its type, else a fallback: $ with the variable's length, or w.d (43) with width 32. Type and
// length must be settled before the call.
void sas_program::list_input(sas_variable& v, bool ampersand) {
  programs_.op(kSkipBlanks);
  programs_.op(kMarkField);
  programs_.op(ampersand ? kListFieldAmpersand : kListField);
  // A character field is limited to the variable's length. A numeric one gets the largest limit,
  // so in practice the delimiter ends it.
  programs_.u16(v.kind == 2 ? v.length : 32767);
  sas_format_spec f = v.informat;
  if (f.code == 0) {
    if (v.kind == 2) f = default_character_informat_.code ? default_character_informat_ : sas_format_spec{"$", 1, v.length, 0};
    else f = default_numeric_informat_.code ? default_numeric_informat_ : sas_format_spec{"", 43, 32, 0};
  }
  decode_op(v, f);
  programs_.op(ampersand ? kSkipDelimiters : kSkipDelimiter);
}

// After the modifiers, the current token picks the style: an informat means formatted input, a
// number or column pair means column input, and anything else means list input. In the last case
// that token belongs to the next item and is left in place. On return token_ is on whatever
// follows this variable.
void sas_program::input_variable(sas_variable& v, bool created) {
  // One modifier: "$", "$~", "$&", ":", "~" or "&".
  bool dollar = false, colon = false, tilde = false, ampersand = false;
  if (token_.is_op(kOpDollar)) {
    dollar = true;
    advance(kFlagsList);
    if (token_.is_op(kOpTilde)) tilde = true, advance(kFlagsList);
    else if (token_.is_op(kOpAmpersand)) ampersand = true, advance(kFlagsList);
  } else if (token_.is_op(kOpColon)) {
    colon = true, advance(kFlagsList);
  } else if (token_.is_op(kOpTilde)) {
    tilde = true, advance(kFlagsList);
  } else if (token_.is_op(kOpAmpersand)) {
    ampersand = true, advance(kFlagsList);
  }
  const bool any_modifier = dollar || colon || tilde || ampersand;
  // A format without name or width, such as .2, holds only decimals. It belongs to column input,
  // so it is kept out of this branch.
  if (token_.kind == sas_token_kind::format && !(token_.format.name.empty() && token_.format.width == 0)) {
    const sas_format_spec f = token_.format;
    const bool character = !f.name.empty() && f.name[0] == '$';
    const std::string text = token_.text();
    if (character) {
      // A variable that already has a type must match the informat and keeps its length. A new
      // one, or one with kind 0, takes both from the informat.
      if (!created && v.kind == 1) syntax("format '" + text + "' not allowed for numeric variable '" + v.name + "'.");
      if (created || v.kind == 0) v.kind = 2, v.length = std::max<int16_t>(informat_char_length(f.code, f.width), 1);
    } else {
      if (!created && v.kind == 2) syntax("format '" + text + "' not allowed for character variable '" + v.name + "'.");
      if (created || v.kind == 0) v.kind = 1, v.length = default_numeric_length_;
    }
    if (tilde && character) unsupported("'~' in input statement");
    // What passes is a bare informat, ':' with an informat, or '&' with a character one. That is
    // why colon alone can choose the list operation further down.
    if (tilde || dollar || (ampersand && !character)) expected("list input modifier");
    if (f.code == 0) unsupported("format '" + text + "'");
    // A date read by the INPUT statement makes a date column, as an INFORMAT statement would.
    if (!character && v.informat.code == 0 && is_date_informat(f.code)) v.informat = f;
    if (!any_modifier) {
      // A bare informat takes exactly its width and looks for no delimiter: for 5. the program
      // marks the field, moves 5 columns and decodes.
      programs_.op(kMarkField);
      programs_.op(kColumnBy);
      programs_.u16(f.width);
    } else {
      programs_.op(kSkipBlanks);
      programs_.op(kMarkField);
      programs_.op(colon ? kListField : kListFieldAmpersand);
      // An informat without a width sets no limit of its own, so the field runs to the delimiter,
      // up to 32767.
      programs_.u16(f.width > 0 ? f.width : 32767);
    }
    decode_op(v, f);
    if (colon) programs_.op(kSkipDelimiter);
    if (ampersand) programs_.op(kSkipDelimiters);
    advance(kFlagsList);
    return;
  }
  if (token_.kind == sas_token_kind::integer || token_.kind == sas_token_kind::columns) {
    // Columns come either as one token holding both ends or as a number, a separate '-' and
    // another number; the test for '-' below covers the second form. A single number is a field
    // one column wide.
    int32_t first = token_.value, last = token_.kind == sas_token_kind::columns ? token_.last_column : token_.value;
    // Saved for the range error, because token_ moves on before the ends are compared.
    const std::string text = token_.text();
    advance(kFlagsList);
    if (token_.is_op(kOpMinus) && first == last) {
      advance(kFlagsList);
      if (token_.kind != sas_token_kind::integer) expected("column number");
      last = token_.value;
      advance(kFlagsList);
    }
    if (last < first) syntax("range last is less than first '" + text + "'");
    if (first < 1 || last > 32767) expected("column number");
    int16_t decimals = 0;
    if (token_.kind == sas_token_kind::format && token_.format.name.empty() && token_.format.width == 0) {
      decimals = token_.format.decimals;
      advance(kFlagsList);
    }
    if (colon || tilde || ampersand) syntax("illegal format modifiers applied to column input");
    // Both ends belong to the field, and columns count from 1 in the text but from 0 in the
    // program: 3-7 gives width 5 and a kColumn operand of 2.
    const int32_t width = last - first + 1;
    if (dollar) {
      if (!created && v.kind == 1) syntax("'$' applied to numeric variable '" + v.name + "'");
      if (created || v.kind == 0) v.kind = 2, v.length = static_cast<int16_t>(width);
    } else if (created || v.kind == 0) {
      v.kind = 1, v.length = default_numeric_length_;
    }
    programs_.op(kColumn);
    programs_.u16(first - 1);
    programs_.op(kMarkField);
    programs_.op(kColumnBy);
    programs_.u16(width);
    // Decides by the variable's type and not by '$', so a variable declared as character earlier
    // is read as text even when '$' is left out here.
    decode_op(v, v.kind == 2 ? sas_format_spec{"$", 1, static_cast<int16_t>(width), 0} : sas_format_spec{"", 43, static_cast<int16_t>(width), decimals});
    return;
  }
  // List input.
  if (created || v.kind == 0) {
    v.kind = any_modifier ? 2 : 1;
    v.length = any_modifier ? default_character_length_ : default_numeric_length_;
  } else if (v.kind == 1 && any_modifier) {
    syntax("character modifiers applied to numeric variable '" + v.name + "'");
  }
  // Since one modifier excludes the others, ':' without an informat always ends here and '~' ends
  // on the next line. Only '$', '&', '$&' or no modifier get as far as list_input.
  if (colon && !dollar) syntax("unexpected format modifier applied to variable '" + v.name + "'");
  if (tilde) unsupported("'~' modifier in input statement");
  list_input(v, ampersand);
}

// Pairs the names with the formats in parentheses and starts the format list again until the names
// run out: x1-x4 with (3. 5.) are read with widths 3, 5, 3, 5. The tokens are stored first because
// the list may be needed several times.
void sas_program::format_list(const std::vector<std::string>& names) {
  if (!token_.is_op(kOpOpenParen)) expected("'(' at start of format list");
  std::vector<sas_token> stored;
  advance(kFlagsList);
  // Commas between items are optional, but one that does not follow an item is an error.
  bool after_item = false;
  while (!token_.is_op(kOpCloseParen)) {
    if (token_.kind == sas_token_kind::end || token_.is_op(kOpSemicolon)) expected("')' at end of format list");
    if (token_.is_op(kOpComma)) {
      if (!after_item) expected("item in format list");
      after_item = false;
    } else {
      stored.push_back(token_);
      after_item = true;
    }
    advance(kFlagsList);
  }
  const bool has_format = std::any_of(stored.begin(), stored.end(), [](const sas_token& t) { return t.kind == sas_token_kind::format; });
  // Pointer controls use up no names, so a list made of nothing else would be replayed forever.
  if (!has_format) syntax("format list without a format");
  size_t next_name = 0;
  while (next_name < names.size()) {
    SasListTokenizer replay(stored);
    // From here advance reads the stored tokens and not the program text.
    source_ = &replay;
    advance(kFlagsList);
    // Stops as soon as the last name has its format, so controls after it are not emitted: for one
    // name, (5. +1) gives no move by 1.
    while (token_.kind != sas_token_kind::end && next_name < names.size()) {
      // A count stands before its format, as in 3*5., and a format without one is used once.
      int32_t repeat = 1;
      if (token_.kind == sas_token_kind::integer) {
        repeat = token_.value;
        advance(kFlagsList);
        if (!token_.is_op(kOpStar)) expected("format");
        advance(kFlagsList);
      }
      if (token_.kind != sas_token_kind::format) {
        // Pointer controls replay as written.
        if (token_.is_op(kOpAt) || token_.is_op(kOpPlus) || token_.is_op(kOpSlash) || token_.is_op(kOpHash)) {
          // Copied because the operand replaces it in token_. '@' and '#' store their number less
          // one, since the program counts columns and lines from 0.
          const sas_token op = token_;
          advance(kScanIntegers);
          if (op.is_op(kOpAt) && token_.kind == sas_token_kind::integer) programs_.op(kColumn), programs_.u16(token_.value - 1);
          else if (op.is_op(kOpPlus) && token_.kind == sas_token_kind::integer) programs_.op(kColumnBy), programs_.u16(token_.value);
          else if (op.is_op(kOpHash) && token_.kind == sas_token_kind::integer) programs_.op(kGoToLine), programs_.op(static_cast<uint8_t>(token_.value - 1));
          else if (op.is_op(kOpSlash)) programs_.op(kLinesForward), programs_.op(1);
          else expected("format");
          // '/' takes no operand, so the token read after it is already the next item. Advancing
          // again would lose that item.
          if (!op.is_op(kOpSlash)) advance(kFlagsList);
          continue;
        }
        expected("format");
      }
      const sas_format_spec f = token_.format;
      if (f.code == 0) expected("format");
      // A count larger than the names left is cut short: 3*5. with two names gives two fields.
      // token_ stays on the format during the loop, so the errors can quote it.
      for (int32_t r = 0; r < repeat && next_name < names.size(); ++r) {
        bool created = false;
        sas_variable& v = variable(names[next_name++], &created);
        const bool character = !f.name.empty() && f.name[0] == '$';
        if (character && !created && v.kind == 1) syntax("format '" + token_.text() + "' not allowed for numeric variable '" + v.name + "'.");
        if (!character && !created && v.kind == 2) syntax("format '" + token_.text() + "' not allowed for character variable '" + v.name + "'");
        if (created || v.kind == 0) {
          v.kind = character ? 2 : 1;
          v.length = character ? std::max<int16_t>(informat_char_length(f.code, f.width), 1) : default_numeric_length_;
        }
        if (!character && v.informat.code == 0 && is_date_informat(f.code)) v.informat = f;
        programs_.op(kMarkField);
        programs_.op(kColumnBy);
        programs_.u16(f.width);
        decode_op(v, f);
      }
      advance(kFlagsList);
    }
    // The replay source ends with this pass, so source_ must point at the real one again before
    // the advance after the loop reads past ')'.
    source_ = base_;
  }
  advance(kFlagsList);
}

// Compiles one INPUT statement into one program, framed by kStartRecord and kEndRecord. Operations
// are emitted in the order of the items, because each one works from where the previous one left
// the pointer.
void sas_program::input_statement() {
  programs_.start();
  programs_.op(kStartRecord);
  advance(kFlagsList);
  while (!token_.is_op(kOpSemicolon) && token_.kind != sas_token_kind::end) {
    if (token_.kind == sas_token_kind::name) {
      bool created = false;
      const std::string name = token_.name;
      advance(kFlagsList);
      input_variable(variable(name, &created), created);
    } else if (token_.kind == sas_token_kind::range) {
      for (const std::string& n : range_names(token_.range)) {
        bool created = false;
        sas_variable& v = variable(n, &created);
        // Names of a range default to numeric list input, but those declared earlier keep their
        // type and are read by it.
        if (created || v.kind == 0) v.kind = 1, v.length = default_numeric_length_;
        list_input(v, false);
      }
      advance();
    } else if (token_.is_op(kOpOpenParen)) {
      // The names are only collected here. format_list creates the variables, since their types
      // come from the formats that follow.
      std::vector<std::string> names;
      advance(kFlagsList);
      bool after_item = false;
      while (!token_.is_op(kOpCloseParen)) {
        if (token_.is_op(kOpComma)) {
          if (!after_item) expected("item in variable list");
          after_item = false;
        } else if (token_.kind == sas_token_kind::name) {
          names.push_back(token_.name), after_item = true;
        } else if (token_.kind == sas_token_kind::range) {
          for (const auto& n : range_names(token_.range)) names.push_back(n);
          after_item = true;
        } else {
          expected(" variable name");
        }
        advance(kFlagsList);
      }
      if (names.empty()) syntax("empty variable list in input statement");
      advance(kFlagsList);
      format_list(names);
    } else if (token_.is_op(kOpAt)) {
      advance(kScanIntegers);
      if (token_.kind == sas_token_kind::integer) {
        // The test is on n - 1 because that is the stored operand, which must fit in 16 bits: @1
        // stores 0.
        if (token_.value - 1 < -32768 || token_.value - 1 > 32767) unsupported("'@n' with n>32767");
        programs_.op(kColumn), programs_.u16(token_.value - 1);
        advance(kFlagsList);
      } else if (is_text(token_)) {
        const std::string& s = literal_of(token_);
        // The search for '@' with a string begins at the start of the line. '+' with a string
        // emits the same search without this operation, so it goes on from the current position.
        programs_.op(kLineStart);
        if (s.size() == 1) programs_.op(kPastChar), programs_.op(static_cast<uint8_t>(s[0]));
        else programs_.op(kPastText), programs_.text(s);
        advance(kFlagsList);
      } else if (token_.is_op(kOpSemicolon) || token_.kind == sas_token_kind::end) {
        // A closing '@' keeps the line. token_ is already on the semicolon or the end, so the loop
        // stops without another advance.
        programs_.op(kHoldLine);
      } else {
        expected("integer or string following '@'");
      }
    } else if (token_.is_op(kOpPlus)) {
      advance(kScanIntegers);
      if (token_.kind == sas_token_kind::integer) programs_.op(kColumnBy), programs_.u16(token_.value);
      else if (is_text(token_) && literal_of(token_).size() == 1) programs_.op(kPastChar), programs_.op(static_cast<uint8_t>(literal_of(token_)[0]));
      else if (is_text(token_)) programs_.op(kPastText), programs_.text(literal_of(token_));
      else expected("integer or string following '+'");
      advance(kFlagsList);
    } else if (token_.is_op(kOpHash)) {
      advance(kScanIntegers);
      if (token_.kind != sas_token_kind::integer) expected("integer following '#'");
      // The limits keep n - 1 between 0 and 126, so it fits in the single byte of the operand.
      if (token_.value < 1 || token_.value > 127) unsupported("'#n' with n>127");
      programs_.op(kGoToLine), programs_.op(static_cast<uint8_t>(token_.value - 1));
      advance(kFlagsList);
    } else if (token_.is_op(kOpSlash)) {
      advance(kFlagsList);
      programs_.op(kLinesForward);
      // A number straight after '/' is the count of lines; without one the move is a single line
      // and token_ is already the next item.
      if (token_.kind == sas_token_kind::integer) {
        programs_.op(static_cast<uint8_t>(token_.value & 0xFF));
        advance(kFlagsList);
      } else {
        programs_.op(1);
      }
    } else if (token_.kind == sas_token_kind::op) {
      syntax("unexpected punctuation '" + token_.text() + "'");
    } else if (token_.kind == sas_token_kind::integer || token_.kind == sas_token_kind::format) {
      expected("variable name or pointer control in input statement");
    } else {
      expected("field in input statement");
    }
  }
  programs_.op(kEndRecord);
}

// A library option is checked for its form, but its libref is not kept. After the head, VALUE
// statements are read until another word comes, which goes back to parse.
void sas_program::proc_format() {
  advance();
  if (token_.kind == sas_token_kind::name) {
    if (!token_.is_name("LIBRARY") && !token_.is_name("LIB")) unsupported("proc format option '" + token_.name + "'");
    advance();
    if (!token_.is_op(kOpEquals)) expected("'='");
    advance();
    if (token_.kind != sas_token_kind::name) expected("libref name");
    advance();
  }
  if (!token_.is_op(kOpSemicolon)) expected(";");
  advance();
  while (token_.is_name("VALUE")) value_statement();
}

// Collects the key = label pairs of one VALUE statement into a set, with the longest key and label
// measured on the way. Ends past the semicolon, so that the loop in proc_format sees the next
// VALUE.
void sas_program::value_statement() {
  advance();
  sas_value_set set;
  if (token_.is_op(kOpDollar)) set.character = true, advance();
  if (token_.kind != sas_token_kind::name) expected("format name");
  // The '$' becomes part of the name, so a character set and a numeric one can share the rest of
  // it.
  set.name = (set.character ? "$" : "") + token_.name;
  advance();
  if (token_.is_op(kOpOpenParen)) {
    advance();
    while (!token_.is_op(kOpCloseParen)) {
      if (token_.is_name("DEFAULT") || token_.is_name("MAX") || token_.is_name("MIN")) {
        advance();
        if (!token_.is_op(kOpEquals)) expected("'='");
        // Integers need the flag: the keys further down are read without it and arrive as plain
        // numbers. The value is checked here but not stored in the set.
        advance(kScanIntegers);
        if (token_.kind != sas_token_kind::integer) expected("integer");
        advance();
      } else if (token_.is_name("NOTSORTED")) {
        advance();
      } else if (token_.kind == sas_token_kind::name) {
        unsupported("value option '" + token_.name + "'");
      } else {
        expected(")");
      }
    }
    advance();
  }
  // A missing semicolon cannot loop forever, as the end token is no key and raises an error.
  while (!token_.is_op(kOpSemicolon)) {
    double number = 0;
    std::string text;
    bool is_number = false;
    if (token_.is_op(kOpMinus)) {
      // The minus sign is a token of its own, so a negative key such as -1 is put together here.
      advance();
      if (token_.kind != sas_token_kind::number) expected("number");
      number = -token_.number, is_number = true;
    } else if (token_.kind == sas_token_kind::number) {
      number = token_.number, is_number = true;
    } else if (is_text(token_)) {
      text = literal_of(token_);
    } else if (token_.kind == sas_token_kind::name) {
      // A word without quotes counts as text, for keys and for labels alike.
      text = token_.name;
    } else {
      expected("value");
    }
    advance();
    // Only single keys are handled. A '-' or '<' after the key, as in 1-5, would open a range.
    if (token_.is_op(kOpMinus) || token_.is_op(kOpLess)) unsupported("use of ranges in proc format values");
    if (!token_.is_op(kOpEquals)) expected("'=')");
    advance();
    std::string label;
    if (is_text(token_)) label = literal_of(token_);
    else if (token_.kind == sas_token_kind::name) label = token_.name;
    else if (token_.kind == sas_token_kind::format) unsupported("use of nested formats in proc format values");
    else expected("formatted value)");
    // The type of every key must match the '$' of the set, as texts and numbers are kept in
    // separate lists.
    if (set.character && is_number) expected("character value)");
    if (!set.character && !is_number) expected("numeric value)");
    if (set.character) {
      set.texts.emplace_back(text, label);
      set.longest_key = std::max<int32_t>(set.longest_key, static_cast<int32_t>(text.size()));
    } else {
      set.numbers.emplace_back(number, label);
    }
    set.longest_label = std::max<int32_t>(set.longest_label, static_cast<int32_t>(label.size()));
    advance();
  }
  value_sets_.push_back(std::move(set));
  advance();
}

}  // namespace tabrix::io
