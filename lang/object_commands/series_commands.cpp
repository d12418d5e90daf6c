#include "lang/object_commands/object_command_options.h"
#include "lang/object_commands/series_commands.h"

#include <memory>
#include <string>
#include <vector>

#include "core/base/name_rules.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/workfile_create.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/command_options.h"
#include "lang/command/execution_handler.h"
#include "lang/expr/series_generation.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"
#include "platform/ui/ui_host.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;
using tabrix::common::upper_outside_quotes;

namespace {

inline constexpr int kNewAlphaSeriesWidth = 40;

// "name = expression": the trimmed name (upper case) and the expression (upper case outside
// quotes, trimmed); the whole text is the name when there is no "=".
void split_assignment(const std::string& text, std::string& name, std::string& expression) {
  const size_t eq = text.find('=');
  name = upper_ascii(trim_spaces_and_tabs(text.substr(0, eq)));
  expression = eq == std::string::npos ? std::string() : upper_outside_quotes(trim_spaces_and_tabs(text.substr(eq + 1)));
}

void genr(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  std::string equation = upper_outside_quotes(trim_spaces_and_tabs(parts.rest));
  if (equation.empty()) {
    // Typed, the user is asked for the equation; a program cannot be asked.
    if (!handler.Context().Host().MayAsk()) return SetError(kErrBatchIncomplete);
    CommandParts asked = parts;
    if (CommandProcessor::PromptForArguments("Generate Series by Equation", "Enter equation", "", asked) != kAnswerOk)
      return;
    equation = upper_outside_quotes(asked.rest);
  }
  workfile& page = *current_workfile();
  const std::string sampleText = upper_outside_quotes(parts.options.Positional("sample"));
  std::unique_ptr<sample> own;
  if (!sampleText.empty()) {
    own = std::make_unique<sample>(&page);
    if (!own->Set(vstring(sampleText), 0, false)) return;
  }
  // R evaluates from the last observation back to the first.
  generate_series(page, equation, own.get(), parts.options.Has("r"));
}

// A new series (or alpha series) of the name on the page; an existing one of the other kind is
// error 83. Returns the series, or null with the error set.
series* declare_series(workfile& page, const std::string& name, bool alpha) {
  if (check_object_name(name.c_str(), true)) return nullptr;
  if (nobject* existing = page.FindObject(vstring(name), 0, false)) {
    auto* s = dynamic_cast<series*>(existing);
    if (!s || s->IsAlpha() != alpha || page.BuiltinIndex(*existing) >= 0) {
      SetErrorText(kErrWrongType, vstring(name), vstring());
      return nullptr;
    }
    return s;
  }
  std::unique_ptr<series> made;
  if (alpha) made = std::make_unique<seriesAlpha>(page, kNewAlphaSeriesWidth);
  else made = std::make_unique<series>(page);
  series* raw = made.get();
  if (!made->SetName(vstring(name), true) || !page.AddObject(std::move(made))) {
    if (!ErrorCode()) SetErrorText(kErrIllegalName, vstring(name), vstring());
    return nullptr;
  }
  return raw;
}

void declare(const CommandParts& parts, bool alpha) {
  if (require_open_workbook()) return;
  std::string name, expression;
  split_assignment(parts.rest, name, expression);
  if (name.empty()) {
    SetError(kErrBatchIncomplete);
    return;
  }
  workfile& page = *current_workfile();
  const std::vector<std::string> names = split_command_words(name);
  if (expression.empty()) {
    // "series a b c" declares each of them.
    for (const std::string& n : names)
      if (!declare_series(page, n, alpha)) return;
    return;
  }
  if (names.size() != 1) {
    SetError(kErrSyntax);
    return;
  }
  if (!declare_series(page, name, alpha)) return;
  generate_series(page, name + " = " + expression, nullptr);
}

void series_declaration(ExecutionHandler&, const CommandParts& parts) { declare(parts, false); }
void alpha_declaration(ExecutionHandler&, const CommandParts& parts) { declare(parts, true); }

// Deletes a series this command made, when the page holds it.
void drop_new_series(workfile& page, series* s) { page.DeleteObject(s->GetName(), 0, false); }

void frml(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  std::string name, expression;
  split_assignment(parts.rest, name, expression);
  if (name.empty()) {
    SetError(kErrSyntax);
    return;
  }
  workfile& page = *current_workfile();
  nobject* existing = page.FindObject(vstring(name), 0, false);
  if (existing) {
    if (!dynamic_cast<series*>(existing) || page.BuiltinIndex(*existing) >= 0) {
      SetErrorText(kErrWrongType, vstring(name), vstring());
      return;
    }
    if (!existing->CanModify()) {
      SetErrorText(kErrMayNotModify, vstring(name), vstring());
      return;
    }
    set_series_formula(page, *existing, expression);
    return;
  }
  if (expression.empty()) {
    SetErrorText(kErrNoExpression, vstring(name), vstring());
    return;
  }
  series* made = declare_series(page, name, false);
  if (!made) return;
  if (set_series_formula(page, *made, expression)) return;
  ErrorState held;
  SaveError(held);
  ClearError();
  drop_new_series(page, made);
  if (held.code.load() == 1055) {
    RestoreError(held);
    return;
  }
  // A text formula: the series becomes an alpha series of that formula.
  series* text = declare_series(page, name, true);
  if (text && set_series_formula(page, *text, expression)) return;
  ClearError();
  if (text) drop_new_series(page, text);
  ClearError();
  RestoreError(held);
}

// DATA names...: the series that do not exist are made (empty); the data-entry window of the
// group is the interface's, so the console stops there.
void data_command(ExecutionHandler&, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> names = split_command_words(parts.rest);
  workfile& page = *current_workfile();
  for (const std::string& n : names)
    if (!page.FindObject(vstring(upper_ascii(n)), 0, false) && !declare_series(page, upper_ascii(n), false)) return;
}

}  // namespace

void register_series_commands() {
  register_command("GENR", genr, kGenrOptions);
  register_command("SERIES", series_declaration, kNoOptions);
  register_command("ALPHA", alpha_declaration, kNoOptions);
  register_command("FRML", frml, kNoOptions);
  register_command("FORMULA", frml, kNoOptions);
  register_command("DATA", data_command, kNoOptions);
}
