// The option words a program was run with, as programs read them: @OPTION(n), @HASOPTION(word),
// @EQUALOPTION(name) and @GETOPTIONS. Outside a program there are none.
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/command/command_processor.h"
#include "lang/command/element_args.h"
#include "lang/command/execution_handler.h"
#include "lang/command/function_args.h"
#include "lang/command/function_args_texts.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/language_command_options.h"
#include "lang/command/matrix_functions.h"

namespace {

// Lets a running program inspect its own option words. Each call rebuilds a CommandParts from the
// current execution handler, and option_function then answers by id: the joined list, a word by
// position, a presence test or a named option's value. Without a handler the parts stay as
// constructed, with no words filled in.
enum Id : int { kHasOption = 1769, kEqualOption = 1768, kOption = 1770, kGetOptions = 1771 };

// The running program's option words in the form the command processor's lookups take.
CommandParts program_options() {
  CommandParts parts;
  if (const ExecutionHandler* handler = ExecutionHandler::Current())
    parts.options.Fill(handler->OptionWords(), kProgramRunOptions, "RUN");
  return parts;
}

vstring unquoted(const std::string& word) {
  vstring text(word);
  text.StripQuotesEx();
  return text;
}

// The list form is answered before the argument count is checked; the other three take exactly one
// argument, evaluated through ElementArgs.
ObjectRef option_function(Node& node) {
  const int id = node.kind;
  const CommandParts parts = program_options();
  if (id == kGetOptions) {
    std::string out;
    for (const std::string& word : parts.options.Words()) {
      // The list ends at the first empty word, even if others follow it.
      if (word.empty()) break;
      if (!out.empty()) out += ", ";
      out += word;
    }
    return make_string_value(vstring(out));
  }
  if (!check_argument_count(node, 1, 1)) return {};
  if (id == kOption) {
    ElementArgs args(node, {kSpecNumber}, 1);
    return element_texts(args, [&parts](ElementArgs& a) {
      const double n = a.Number(0);
      // Positions count from 1: with three words, 3 reads index 2, while 0, 4 and NA give an empty
      // text. A fraction is cut off, so 2.7 reads the second word.
      if (IsNA(n) || n < 1 || n > static_cast<double>(parts.options.Words().size())) return vstring();
      return unquoted(parts.options.Words()[static_cast<size_t>(n) - 1]);
    });
  }
  ElementArgs args(node, {kSpecText}, 1);
  if (id == kHasOption)
    return element_numbers(args, [&parts](ElementArgs& a) {
      const std::string word = a.Text(0).str();
      return !word.empty() && has_option(parts, word) ? 1.0 : 0.0;
    });
  return element_texts(args, [&parts](ElementArgs& a) { return unquoted(option_value(parts, a.Text(0).str())); });
}

}  // namespace

void register_program_option_functions() {
  register_function_family({kHasOption, kEqualOption, kOption, kGetOptions}, option_function);
}
