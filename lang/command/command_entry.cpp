/*
 * Takes in single command lines, records the typed ones and replaces names in command text by
 * their values. execute_command_line joins continued lines, masks and records a typed line, then
 * gives it to a fresh ExecutionHandler. The two substitution functions look names up through the
 * current handler and write the text back only when the whole of it was processed. The capture and
 * the held line are file-level state that lasts from one call to the next.
 */
#include "lang/command/command_entry.h"

#include <cctype>
#include <cstdio>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"
#include "lang/command/command_split.h"
#include "lang/command/execution_handler.h"
#include "lang/command/program_loader.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

std::vector<std::string> capture;
// The start of a continued line, kept until a line without the continuation mark arrives.
std::string held_line;

// The text of a program variable's value; false when it has none.
bool variable_text(const SymbolRecord& symbol, std::string& out) {
  // A number variable counts as having a value only once kSymbolHasValue is set; string values are
  // taken as they are, even when empty.
  if (symbol.symbolClass == kSymNumberVariable) {
    auto* scalar = dynamic_cast<Scalar*>(symbol.value);
    if (!scalar || !(symbol.flags & kSymbolHasValue)) return false;
    out = program_number_text(scalar->Value());
    return true;
  }
  if (auto* value = dynamic_cast<vstring_tb*>(symbol.value)) {
    out = value->Text().str();
    return true;
  }
  if (auto* str = dynamic_cast<StringObj*>(symbol.value)) {
    out = str->Text().str();
    return true;
  }
  return false;
}

// Expects a trimmed, upper-case name that is not empty. While a program runs, names with % or !
// are looked up among its variables only and never fall through to the objects of the page.
bool resolve_brace_name(const std::string& name, std::string& out) {
  ExecutionHandler* handler = ExecutionHandler::Current();
  if ((name[0] == '%' || name[0] == '!') && handler && ExecutionHandler::ProgramRunning()) {
    SymbolRecord* symbol = handler->Symbols().FindSymbol(vstring(name));
    if (!symbol) {
      // An unknown % variable stands for empty text if its name is well formed, tested with X in
      // place of the sign (%AB as XAB). An unknown ! variable is an error.
      if (name[0] == '%' && static_cast<NameEnvironment&>(handler->Context()).IsValidObjectName(vstring("X" + name.substr(1)), 300)) {
        out.clear();
        return true;
      }
      SetErrorText(kErrNotStringOrScalar, vstring(name), vstring());
      return false;
    }
    if (!variable_text(*symbol, out)) {
      // A ! variable without a value has no number to insert, so it is an error, while a %
      // variable gives empty text.
      if (name[0] == '!') {
        SetErrorText(kErrNotDefined, vstring(name), vstring());
        return false;
      }
      out.clear();
    }
    return true;
  }
  if (handler) {
    nobject* obj = handler->Context().Page().FindObject(vstring(name));
    if (auto* str = dynamic_cast<StringObj*>(obj)) {
      out = str->Text().str();
      return true;
    }
    if (auto* scalar = dynamic_cast<Scalar*>(obj)) {
      out = program_number_text(scalar->Value());
      return true;
    }
  }
  SetErrorText(kErrNotStringOrScalar, vstring(name), vstring());
  return false;
}

void unmatched_braces(const std::string& text) {
  SetErrorText(kErrUnmatchedBraces, vstring(), vstring("\"" + text + "\""));
}

}  // namespace

// Copies the text and replaces each outermost pair of braces. With !i = 3, "{x{!i}}" first
// resolves the inner text to "x3" and then looks up X3. Inserted text is not scanned again, and on
// any error the caller's text stays unchanged.
void substitute_braces(vstring& text, int depth) {
  const std::string in = text.str();
  if (in.find('{') == std::string::npos && in.find('}') == std::string::npos) return;
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '{' && c != '}')) {
      out += c;
      continue;
    }
    if (c == '}') {
      unmatched_braces(in);
      return;
    }
    // Find the matching brace; inner references are resolved first.
    int nesting = 1;
    size_t j = i + 1;
    for (; j < in.size() && nesting; ++j) {
      if (in[j] == '{') ++nesting;
      if (in[j] == '}') --nesting;
    }
    if (nesting) {
      unmatched_braces(in);
      return;
    }
    // j is one past the closing brace, so the text between the braces has j - i - 2 characters.
    vstring inner(in.substr(i + 1, j - i - 2));
    if (inner.str().find('{') != std::string::npos) {
      substitute_braces(inner, depth + 1);
      // The recursive call has no result; a failure shows only in the error state.
      if (ErrorCode()) return;
    }
    const std::string name = upper_ascii(trim_white_space(inner.str()));
    if (name.size() > static_cast<size_t>(kMaxBraceName)) {
      // A cut name would name another object: refuse it.
      SetErrorText(kErrNotStringOrScalar, vstring(name.substr(0, 40) + "..."),
                   vstring("- the name in braces is longer than 500 characters"));
      return;
    }
    // resolve_brace_name looks at the first character, so "{}" and "{ }" have to stop here.
    if (name.empty()) {
      SetErrorText(kErrNotStringOrScalar, vstring("{}"), vstring());
      return;
    }
    std::string replacement;
    if (!resolve_brace_name(name, replacement)) return;
    out += replacement;
    i = j - 1;
  }
  text = vstring(out);
}

void substitute_program_variables(vstring& text) {
  ExecutionHandler* handler = ExecutionHandler::Current();
  const std::string in = text.str();
  if (!handler || !ExecutionHandler::ProgramRunning() || ErrorCode() || in.find_first_of("!%") == std::string::npos) return;
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '!' && c != '%')) {
      out += c;
      continue;
    }
    // A name is the sign and at most 30 letters, digits, "_" or "$".
    size_t j = i + 1;
    while (j < in.size() && j - i - 1 < 30 &&
           (std::isalnum(static_cast<unsigned char>(in[j])) || in[j] == '_' || in[j] == '$'))
      ++j;
    std::string name = upper_ascii(in.substr(i, j - i));
    SymbolRecord* symbol = name.size() > 1 ? handler->Symbols().FindSymbol(vstring(name)) : nullptr;
    // If the full name is unknown, the sign and one character are tried and the rest stays as
    // text: with !i = 3 and no variable !i1, "x!i1" becomes "x31".
    if (!symbol && name.size() > 2) {
      name = name.substr(0, 2);
      symbol = handler->Symbols().FindSymbol(vstring(name));
      if (symbol) j = i + 2;
    }
    std::string value;
    // What cannot be replaced stays in the text: an unknown name as it was written, a known
    // variable without a value, or an empty % string, as its upper-case name.
    if (!symbol || !variable_text(*symbol, value) || (c == '%' && value.empty())) {
      out += symbol ? name : in.substr(i, j - i);
    } else if (c == '%') {
      out += '"';
      // Quotes inside the value are doubled so that the result stays one quoted string: a"b
      // becomes "a""b".
      for (char v : value) out += v == '"' ? std::string("\"\"") : std::string(1, v);
      out += '"';
    } else {
      out += value;
    }
    i = j - 1;
  }
  text = vstring(out);
}

// Walks from one "=" to the next and reads the word before it as the key, blanks in between
// allowed, so "pwd = abc" becomes "pwd = *****".
std::string mask_command_secrets(const std::string& line) {
  const std::string word = command_word(line);
  if (word == "DBPASSWORD") return "DBPASSWORD *****";
  const bool database = word.rfind("DB", 0) == 0 || word == "WFOPEN" || word == "IMPORT" || word == "FETCH";
  std::string out = line;
  // Keys whose values are secrets: in options "p=..." of database commands, and anywhere
  // "password=" or "pwd=".
  size_t i = 0;
  while (i < out.size()) {
    const size_t eq = out.find('=', i);
    if (eq == std::string::npos) break;
    size_t k = eq;
    while (k > 0 && std::isspace(static_cast<unsigned char>(out[k - 1]))) --k;
    size_t start = k;
    while (start > 0 && std::isalpha(static_cast<unsigned char>(out[start - 1]))) --start;
    const std::string key = upper_ascii(out.substr(start, k - start));
    const char before = start > 0 ? out[start - 1] : ' ';
    // A bare P counts as a password key only in the database commands and only after "(", "," or a
    // blank; elsewhere it is an ordinary name.
    const bool optionKey = database && key == "P" && (before == '(' || before == ',' || before == ' ');
    if (key == "PASSWORD" || key == "PWD" || optionKey) {
      size_t v = eq + 1;
      while (v < out.size() && std::isspace(static_cast<unsigned char>(out[v]))) ++v;
      size_t e = v;
      // A quoted value is masked up to its closing quote, or to the end of the line if there is
      // none. An unquoted one ends at a blank, ",", ")" or ";".
      if (e < out.size() && out[e] == '"') {
        e = out.find('"', e + 1);
        e = e == std::string::npos ? out.size() : e + 1;
      } else {
        while (e < out.size() && out[e] != ',' && out[e] != ')' && out[e] != ';' &&
               !std::isspace(static_cast<unsigned char>(out[e])))
          ++e;
      }
      out.replace(v, e - v, "*****");
      // The search goes on behind the five asterisks, so the mask itself is not read again.
      i = v + 5;
    } else {
      i = eq + 1;
    }
  }
  return out;
}

// The reference is to the live list, so later additions and a clear show through it.
const std::vector<std::string>& command_capture() { return capture; }
void clear_command_capture() { capture.clear(); }
void add_command_capture(const std::string& line) { capture.push_back(mask_command_secrets(line)); }

// With an error already pending, the line is not run and that error is reported instead.
void execute_command_line(ExecutionContext& context, const vstring& text, bool typed) {
  if (ErrorCode()) {
    ReportError();
    return;
  }
  std::string line = text.str();
  // The blank before "_" is required, so a name that ends in "_" does not continue the line. "show
  // x _" followed by "+ 1" runs as "show x + 1".
  if (line.size() >= 2 && line.back() == '_' && (line[line.size() - 2] == ' ' || line[line.size() - 2] == '\t')) {
    held_line += line.substr(0, line.size() - 2) + " ";
    return;
  }
  line = held_line + line;
  held_line.clear();
  if (trim_white_space(line).empty()) return;
  if (typed) {
    // A typed command while a program runs would interleave with it.
    if (ExecutionHandler::ProgramRunning()) {
      raise_program_error(kErrProgramBusy, vstring());
      ReportError();
      return;
    }
    // Lines that only show or print something are kept out of the record.
    const std::string word = command_word(line);
    // The line is recorded before it runs, so a command that then fails is in the capture too.
    if (word != "SHOW" && word != "FREEZE" && word != "DO" && word != "PRINT")
      capture.push_back(mask_command_secrets(line));
  }
  ExecutionHandler handler(context, false);
  handler.Classify(vstring(line));
}
