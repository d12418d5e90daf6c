/*
 * Lets the matrix language compute statistics with the series engine. The node tree of a call is
 * written back as expression text, the text is evaluated as a whole, and the number comes back as
 * a scalar reference. Series stay in the text by name, while other names are evaluated first and
 * inserted as literals. Writing the text can fail in two ways: with a pending error, or with a
 * plain false that series_statistic turns into an invalid-node error.
 */
#include "lang/command/series_statistics_bridge.h"

#include <cstdio>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/keyword_tables.h"
#include "lang/command/matrix_eval.h"
#include "lang/command/symbol_table.h"
#include "lang/expr/expression_text_evaluator.h"

namespace {

const char* const kBridged[] = {"@COR",  "@COV",   "@ELEM", "@GMEAN", "@HMEAN",  "@MAX",   "@MEAN",
                                "@MEDIAN", "@MIN", "@NAS",  "@OBS",   "@QUANTILE", "@STDEV", "@STDEVP",
                                "@STDEVS", "@SUM", "@SUMSQ", "@VAR",  "@VARP",   "@VARS"};

// The function word of an id (the first entry that carries it).
std::string function_word(int id) {
  // Entries without a leading "@" are passed over, since the word is going to be written as a
  // function call. An empty result tells expression_text to evaluate the node instead.
  for (int i = 0; i < kFunctionWords.count; ++i)
    if (kFunctionWords.entries[i].code == id && kFunctionWords.entries[i].word[0] == '@')
      return kFunctionWords.entries[i].word;
  return {};
}

std::string number_text(double x) {
  char buffer[40];
  // Seventeen significant digits bring a double back unchanged when the text is read again; 0.1 is
  // written as 0.10000000000000001.
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

const char* operator_text(int kind) {
  switch (kind) {
    case '+': return "+";
    case '-': return "-";
    case '*': return "*";
    case '/': return "/";
    case '^': return "^";
    case kNodeGE: return ">=";
    case kNodeLE: return "<=";
    case kNodeEQ: return "=";
    case kNodeNE: return "<>";
    case kNodeGT: return ">";
    case kNodeLT: return "<";
    // The blanks in this and the next text keep the word apart from its operands.
    case kNodeAnd: return " and ";
    case kNodeOr: return " or ";
    default: return nullptr;
  }
}

bool is_series_name(const vstring& name) {
  workfile* page = current_workfile();
  return page && dynamic_cast<series*>(page->FindObject(name, 0, false)) != nullptr;
}

// A value of the matrix language written as a literal of the series engine.
bool value_text(Node& node, std::string& out) {
  ObjectRef value = evaluate_node(node);
  if (ErrorCode()) return false;
  const int type = object_ref_type(value);
  bool ok = true;
  if (type == kObjScalar) out = number_text(object_ref_scalar(value));
  else if (type == kObjString || type == kObjStringObj) out = quoted(object_ref_text(value).str());
  else ok = false;
  // Released only after the text has been copied out, and also when the type has no literal form.
  object_ref_release(value);
  return ok;
}

// The expression text of a node; false for a node the series engine cannot take.
bool expression_text(Node& node, std::string& out) {
  if (node.kind == kNodeNumber || node.declared_type == kNumberDeclaredType) {
    out = number_text(node.number);
    return true;
  }
  if (node.kind == kNodeString && node.symbol) {
    out = quoted(node.symbol->LiteralText().str());
    return true;
  }
  if (node.kind == kNodeName && node.symbol && node.ChildCount() == 0) {
    vstring name = node.symbol->name;
    if (node.symbol->referencedClass) evaluator_host().SubstituteName(name);
    if (ErrorCode()) return false;
    name.upr();
    // A series goes in by name so that the engine works on its observations; a scalar holding 2
    // goes in as the literal "2" through value_text.
    if (is_series_name(name)) {
      out = name.str();
      return true;
    }
    return value_text(node, out);
  }
  if (node.kind == kNodeNegate && node.ChildCount() == 1) {
    std::string inner;
    if (!expression_text(*node.Child(0), inner)) return false;
    out = "(-" + inner + ")";
    return true;
  }
  if (node.kind == kNodeNot && node.ChildCount() == 1) {
    std::string inner;
    if (!expression_text(*node.Child(0), inner)) return false;
    out = "(not " + inner + ")";
    return true;
  }
  if (const char* op = operator_text(node.kind); op && node.ChildCount() == 2) {
    std::string a, b;
    if (!expression_text(*node.Child(0), a) || !expression_text(*node.Child(1), b)) return false;
    // The parentheses keep the grouping of the tree without relying on the precedence of the
    // engine: a-(b-c) on three series becomes "(A-(B-C))".
    out = "(" + a + op + b + ")";
    return true;
  }
  const std::string word = function_word(node.kind);
  if (word.empty()) return value_text(node, out);
  out = word + "(";
  for (int i = 0; i < node.ChildCount(); ++i) {
    std::string argument;
    if (!node.Child(i) || !expression_text(*node.Child(i), argument)) return false;
    out += (i ? ", " : "") + argument;
  }
  out += ")";
  return true;
}

ObjectRef series_statistic(Node& node) {
  std::string text;
  // The arguments are read first, so that an unknown name is reported as such also without a
  // workfile; a statistic of the sample then needs one.
  const bool readable = expression_text(node, text);
  if (ErrorCode()) return {};
  if (!current_workfile()) {
    SetError(kErrNoWorkfile);
    return {};
  }
  // No error is pending at this point: the tree held something with no text form, such as a value
  // that is neither scalar nor string.
  if (!readable) {
    SetErrorText(kErrInvalidNode, vstring(), vstring("- node type(" + std::to_string(node.kind) + ")"));
    return {};
  }
  const double value = evaluate_expression_text(text.c_str(), nullptr);
  if (ErrorCode()) return {};
  return ObjectRef{scalar_ring_next(value), 0};
}

}  // namespace

void register_series_statistics_bridge() {
  for (const char* word : kBridged) {
    const KeywordEntry* entry = kFunctionWords.Find(vstring(word));
    // A word missing from the table is skipped and a handler that already exists is kept, so the
    // bridge only fills the gaps left at the time of this call.
    if (entry && !registered_function_handler(entry->code)) register_function_family({entry->code}, series_statistic);
  }
}
