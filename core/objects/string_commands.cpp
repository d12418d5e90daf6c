// Command parsers over a text: PARAM, vector filling and specification classification.
#include "core/objects/string_commands.h"

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_hooks.h"
#include "core/objects/type_words.h"
#include "core/objects/vstring_tb.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

using tabrix::common::upper_ascii;

namespace {

StringCommandHooks default_hooks;
StringCommandHooks* installed_hooks = nullptr;

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  size_t cursor = 0, start = 0, length = 0;
  bool quoted = false;
  while (next_term(text, cursor, start, length, true, quoted)) words.push_back(text.substr(start, length));
  return words;
}

bool is_number(const std::string& word) { return vstring(word).isNumber(); }

// A word without its options part "(...)".
std::string without_options(const std::string& word) {
  const size_t open = word.find('(');
  return open == std::string::npos ? word : word.substr(0, open);
}

// Matches whole upper-case words, so the text is upper-cased first, and a word with options such
// as AR(1) gives 0 until without_options has cut it.
int arma_flag_of(const std::string& word) {
  if (word == "AR" || word == "SAR") return kSpecHasAr;
  if (word == "MA" || word == "SMA") return kSpecHasMa;
  if (word == "D") return kSpecHasDifference;
  return 0;
}

bool is_vector_like(int code) {
  return code == kObjMatrixLike || code == kObjSym || code == kObjMatrix || code == kObjVector || code == kObjCoef ||
         code == kObjRowVector;
}

// The coefficient name and 1-based index of a PARAM reference; false with error 88 set.
bool parse_coefficient_reference(const std::string& word, std::string& name, int& index) {
  if (is_number(word)) {
    vstring number(word);
    if (!number.isInteger()) {
      SetError(kErrParam);
      return false;
    }
    name = "C";
    index = number.ival();
    return true;
  }
  const size_t open = word.find('(');
  if (open == std::string::npos || open == 0 || word.back() != ')') {
    SetError(kErrParam);
    return false;
  }
  // For BETA(12) the bracket is at 4 and the size is 8, so 8 - 4 - 2 = 2 characters, 12, are
  // taken.
  vstring options(word.substr(open + 1, word.size() - open - 2));
  options.trim();
  if (!options.isInteger()) {
    SetError(kErrParam);
    return false;
  }
  name = word.substr(0, open);
  index = options.ival();
  return true;
}

}  // namespace

// Looked up on each call, so an installed object has to stay alive until another one or null is
// set.
StringCommandHooks& string_command_hooks() { return installed_hooks ? *installed_hooks : default_hooks; }
void set_string_command_hooks(StringCommandHooks* hooks) { installed_hooks = hooks; }

bool classify_specification(const vstring& text, bool& isList, bool& isLinear, int& armaFlags) {
  const std::string spec = upper_ascii(text.str());
  CompiledSpecification compiled;
  const bool ok = string_command_hooks().CompileSpecification(vstring(spec), compiled);
  armaFlags = 0;
  // A text with an equals sign counts as an expression even when it fails to compile; an error
  // from the compile then stays pending and makes the result false.
  if (ok || spec.find('=') != std::string::npos) {
    isList = false;
    isLinear = compiled.linear;
    if (compiled.hasAr) armaFlags |= kSpecHasAr;
    if (compiled.hasMa) armaFlags |= kSpecHasMa;
    if (compiled.hasDifference) armaFlags |= kSpecHasDifference;
  } else {
    // Failing to compile is the normal outcome for a list, so the error is dropped; an error
    // pending from before the call goes with it.
    ClearError();
    isList = true;
    isLinear = true;
    // Both the whole word and its form without options are tried: Y C AR(1) SMA(4) gives 1 | 2 =
    // 3.
    for (const std::string& word : words_of(spec)) armaFlags |= arma_flag_of(word) | arma_flag_of(without_options(word));
  }
  return ErrorCode() == 0;
}

void param_statement(const vstring& line) {
  if (!object_environment().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return;
  }
  std::vector<std::string> words = words_of(upper_ascii(line.str()));
  size_t next = (!words.empty() && (words[0] == "PARAM" || words[0] == "@PARAM")) ? 1 : 0;
  // Takes two words a turn: PARAM C(1) 0.5 2 0.9 sets C(1) to 0.5 and then C(2) to 0.9. Each pair
  // is stored before the next is parsed, so an error further on leaves the earlier ones changed.
  while (next < words.size() && ErrorCode() == 0) {
    std::string name;
    int index = 0;
    if (!parse_coefficient_reference(words[next], name, index)) return;
    if (next + 1 >= words.size() || !is_number(words[next + 1])) {
      SetError(kErrParam);
      return;
    }
    const double value = vstring(words[next + 1]).dval();
    next += 2;
    NumericVectorTarget* coefficients = string_command_hooks().CoefficientVector(vstring(name));
    if (!coefficients) {
      if (ErrorCode() == 0) SetError(kErrTypeMismatch);
      return;
    }
    // References count from 1 and elements from 0, so 1 to Length maps to 0 to Length - 1.
    if (index < 1 || index > coefficients->Length()) {
      SetErrorText(kErrIndexRange, vstring(), vstring("in Param statement"));
      return;
    }
    coefficients->SetElement(index - 1, value);
    coefficients->MarkChanged();
  }
}

void fill_vector_from_words(NumericVectorTarget& target, const vstring& text, bool singleAllowed) {
  const int n = target.Length();
  // Clears the elements first, so a rejected word or count leaves NA values and not the old ones.
  for (int i = 0; i < n; ++i) target.SetElement(i, dNA);
  const std::vector<std::string> words = words_of(text.str());
  if (words.empty()) {
    SetError(kErrMoreArguments);
    return;
  }
  if (!is_number(words[0])) {
    // Mode 0 lets a scalar fill the vector too; the whole text goes along, so a second word is an
    // error there.
    fill_vector_from_object(target, text, 0);
    return;
  }
  // All words are converted before one is stored, so a bad word in the middle does not leave a
  // half-filled vector.
  std::vector<double> values;
  for (const std::string& word : words) {
    if (!is_number(word)) {
      SetError(kErrTypeMismatch);
      return;
    }
    values.push_back(vstring(word).dval());
  }
  bool missing = false;
  // For three elements, 5 gives 5 5 5; with singleAllowed the same text falls through to the count
  // test and is too few.
  if (values.size() == 1 && !singleAllowed) {
    for (int i = 0; i < n; ++i) target.SetElement(i, values[0]);
    missing = IsNA(values[0]);
  } else if (static_cast<int>(values.size()) < n) {
    SetError(kErrMoreArguments);
    return;
  } else if (static_cast<int>(values.size()) > n) {
    SetError(kErrTooManyArguments);
    return;
  } else {
    for (int i = 0; i < n; ++i) {
      target.SetElement(i, values[i]);
      missing = missing || IsNA(values[i]);
    }
  }
  // An NA is stored and the change marked all the same; the error only reports it.
  if (missing) SetError(kErrMissingValue);
  target.MarkChanged();
}

void fill_vector_from_object(NumericVectorTarget& target, const vstring& text, int mode) {
  const std::vector<std::string> words = words_of(text.str());
  if (words.empty()) {
    SetError(kErrMoreArguments);
    return;
  }
  if (words.size() > 1) {
    SetError(kErrOneArgument);
    return;
  }
  ObjectHolder* page = object_environment().CurrentPage();
  if (!page) {
    SetError(kErrNoWorkfile);
    return;
  }
  nobject* source = page->FindObject(vstring(upper_ascii(words[0])));
  if (!source) {
    SetErrorText(kErrTypeMismatch, vstring(upper_ascii(words[0])), vstring());
    return;
  }
  if (is_vector_like(source->TypeCode())) {
    // On failure the error of CopyFrom stands and the target is not marked as changed.
    if (target.CopyFrom(*source, mode)) target.MarkChanged();
    return;
  }
  const auto* scalar = dynamic_cast<const ScalarValueSource*>(source);
  if (source->TypeCode() != kObjScalar || !scalar || mode == 1) {
    SetError(kErrTypeMismatch);
    return;
  }
  const double value = scalar->ScalarValue();
  for (int i = 0; i < target.Length(); ++i) target.SetElement(i, value);
  if (IsNA(value)) SetError(kErrMissingValue);
  target.MarkChanged();
}

object* vstring_tb::ToVecAlpha(const vstring& sortOption) const {
  std::vector<vstring> elements;
  size_t cursor = 0, start = 0, length = 0;
  bool quoted = false;
  const std::string& text = text_->str();
  while (next_term(text, cursor, start, length, false, quoted)) {
    vstring element(text.substr(start, length));
    element.StripQuotesEx();
    elements.push_back(element);
  }
  // Checked before the vector is made and again after it: a vector that comes with a pending error
  // is deleted here, so the caller does not receive one together with an error.
  if (ErrorCode() != 0) return nullptr;
  object* vector = string_command_hooks().MakeAlphaVector(elements, vstring(upper_ascii(sortOption.str())));
  if (vector && ErrorCode() != 0) {
    delete vector;
    return nullptr;
  }
  return vector;
}

bool vstring_tb::CopyToClipboard() const { return ui_host().SetClipboardText(text_->str()); }

// Passing true lets the hook set an error when cloud support is off, so a false result can come
// with one pending.
bool vstring_tb::IsCloudPath() const { return string_command_hooks().IsCloudPath(*text_, true); }

bool vstring_tb::ClassifySpec(bool& isList, bool& isLinear, int& armaFlags) const {
  return classify_specification(*text_, isList, isLinear, armaFlags);
}
