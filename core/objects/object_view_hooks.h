#pragma once
// Views and procedures of objects that a higher layer builds: the graph views of series, groups
// and matrices (LINE, BAR, SCAT, ...) and the procedures of graph objects live in the graph
// layer, which registers its word lookup and its handler here at start-up.
#include "platform/tabrixcommon/vstring.h"

class nobject;
class object;

struct ObjectViewHook {
  // The view or procedure code of a word for the object, or -1 when the hook has none.
  int (*code)(const nobject& obj, const vstring& word) = nullptr;
  // Runs the view or procedure; handled reports whether the code was the hook's. The returned
  // view, if any, belongs to the caller.
  object* (*run)(nobject& obj, int& code, const vstring& options, const vstring& text, bool* handled) = nullptr;
};

void register_object_view_hook(const ObjectViewHook& hook);
// -1 when no hook knows the word.
int object_view_code_from_hooks(const nobject& obj, const vstring& word);
// Null, with handled false, when no hook takes the code.
object* object_view_from_hooks(nobject& obj, int& code, const vstring& options, const vstring& text, bool* handled);
