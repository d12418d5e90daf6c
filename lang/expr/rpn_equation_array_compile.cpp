// A text of equations compiled line by line into an equation array, with the ":name" includes
// of models.
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/workfile/page.h"
#include "lang/expr/rpn_equation_array.h"

namespace {

// Includes nested deeper than this are taken for an object that includes itself.
constexpr int kMaxIncludeDepth = 32;

// Splits at line feeds and drops one carriage return before each. The result has at least one
// element, even for an empty text, so callers may use front(). "A=1\r\nB=2\n" gives "A=1", "B=2"
// and a last empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string trimmed(const std::string& text) {
  vstring v(text);
  v.trim();
  return v.str();
}

// The defining text of an included object, or empty with the error set.
std::string resolve_include(const std::string& spec) {
  std::string name = spec;
  std::string suffix;
  // The markers are tried in this order and the first match wins, so a minus sign inside a sample
  // after " @" is not taken for a series to subtract. "EQ1 + ADJ" gives the name "EQ1" after
  // trimming and the suffix "VARIABLE=ADJ".
  if (size_t at = spec.find(" @"); at != std::string::npos) {
    name = spec.substr(0, at);
    suffix = trimmed(spec.substr(at + 2));
  } else if (size_t plus = spec.find('+'); plus != std::string::npos) {
    name = spec.substr(0, plus);
    suffix = "VARIABLE=" + trimmed(spec.substr(plus + 1));
  } else if (size_t minus = spec.find('-'); minus != std::string::npos) {
    name = spec.substr(0, minus);
    suffix = "VARMINUS=" + trimmed(spec.substr(minus + 1));
  }
  vstring upper(trimmed(name));
  upper.upr();
  workfile* page = current_workfile();
  if (!page) {
    SetErrorText(kErrNoEquationsFound, vstring(), upper);
    return std::string();
  }
  nobject* object = page->FindObject(upper, 0, true);
  // An empty result fails even if no error was set, because compile_lines refuses an empty text.
  if (!object || ErrorCode() != 0) return std::string();
  std::string text = object->ModelText().str();
  const std::vector<std::string> lines = lines_of(text);
  if (text.empty() || trimmed(lines.front()).empty()) {
    SetErrorText(kErrNoEquationsFound, vstring(), upper);
    return std::string();
  }
  // Only the equation's first line is kept, and its own " @" part gives way to the suffix: "Y=X @
  // 1 10" with "VARIABLE=ADJ" becomes "Y=X @ VARIABLE=ADJ". Other object types return their text
  // unchanged.
  if (object->TypeCode() == kObjEquation && !suffix.empty()) {
    std::string first = lines.front();
    if (size_t at = first.find(" @"); at != std::string::npos) first.resize(at);
    vstring tail(suffix);
    tail.upr();
    text = first + " @ " + tail.str();
  }
  return text;
}

bool compile_lines(RPNequationArray& array, const std::string& text, int flags, bool includes, int depth) {
  const std::vector<std::string> lines = lines_of(text);
  if (text.empty()) {
    SetError(kErrNoEquations);
    return false;
  }
  for (const std::string& raw : lines) {
    if (ErrorCode() != 0) return false;
    const std::string line = trimmed(raw);
    if (line.empty()) continue;
    if (line[0] == ':') {
      // The caller's text has depth 0, so 32 nested levels are accepted and an include met at
      // depth 32 is a syntax error. This ends the recursion of an object that includes itself.
      if (!includes || depth >= kMaxIncludeDepth) {
        SetError(kErrSyntax);
        return false;
      }
      const std::string included = resolve_include(line.substr(1));
      if (ErrorCode() != 0) return false;
      // The included equations are appended at the place of the include line, which keeps the
      // order of the text.
      if (!compile_lines(array, included, flags, includes, depth + 1)) return false;
      continue;
    }
    // The result can be ignored: an error set here is seen at the top of the next pass or, after
    // the last line, by the final return.
    array.AddEquation(line, flags);
  }
  return ErrorCode() == 0;
}

}  // namespace

// Equations added before a failing line stay in the array; a caller that wants all or nothing must
// call Clear.
bool RPNequationArray::CompileLines(const std::string& text, int flags, bool includes) {
  if (ErrorCode() != 0) return false;
  return compile_lines(*this, text, flags, includes, 0);
}
