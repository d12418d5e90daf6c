#pragma once
// Views and procedures of objects that a higher layer builds: the graph views of series, groups
// and matrices (LINE, BAR, SCAT, ...) and the procedures of graph objects live in the graph
// layer, which registers its word lookup, the tables of the options its views and procedures
// accept and its handler here at start-up.
#include "core/options/option_table.h"
#include "platform/tabrixcommon/vstring.h"

class CommandOptions;
class nobject;
class object;

struct ObjectViewHook {
  // The view or procedure code of a word for the object, or -1 when the hook has none.
  int (*code)(const nobject& obj, const vstring& word) = nullptr;
  // The options the hook's view or procedure of the code accepts; null when the code is not the
  // hook's for the object.
  const OptionTable* (*options)(const nobject& obj, int code) = nullptr;
  // Runs the view or procedure with its options filled against the table options gave; handled
  // reports whether the code was the hook's. The returned view, if any, belongs to the caller.
  object* (*run)(nobject& obj, int& code, const CommandOptions& options, const vstring& text, bool* handled) = nullptr;
};

void register_object_view_hook(const ObjectViewHook& hook);
// -1 when no hook knows the word.
int object_view_code_from_hooks(const nobject& obj, const vstring& word);
// The table of the first hook that takes the code for the object; null when none does.
const OptionTable* object_view_options_from_hooks(const nobject& obj, int code);
// Null, with handled false, when no hook takes the code.
object* object_view_from_hooks(nobject& obj, int& code, const CommandOptions& options, const vstring& text,
                               bool* handled);
