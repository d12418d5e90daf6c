/*
 * Turns the words of a method call into checked options and runs the method with them. The runner
 * hands the words to the fill, which tests them against the object's table for the code, and
 * HandleCommand is reached only when the fill succeeds. An error already pending stops the run at
 * once.
 */
#include "core/objects/object_method.h"

#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/vstring_array.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

bool fill_method_options(const nobject& obj, int code, std::string_view method, const std::vector<std::string>& words,
                         CommandOptions& out) {
  const bool view = obj.IsViewMethod(code);
  std::vector<std::string> own;
  own.reserve(words.size());
  // P is dropped for views so that their tables need not list it; for other methods it stays and
  // their own table judges it.
  for (const std::string& word : words)
    if (!view || !equal_ignoring_case(trim_white_space(word), "p")) own.push_back(word);
  return out.Fill(own, obj.MethodOptions(code), method);
}

bool split_method_call(const std::string& call, std::string& method, std::vector<std::string>& words, int maxWords) {
  vstring head(call);
  vstringArray items;
  words.clear();
  // The split shortens head to the bare method word. On failure the words are already cleared but
  // method keeps its old value.
  if (head.split_options(items, maxWords) < 0) return false;
  method = upper_ascii(trim_white_space(head.str()));
  for (int i = 0; i < items.Size(); ++i) words.push_back(vstring(items[i]).str());
  return true;
}

object* run_object_method(nobject& obj, int& code, std::string_view method, const std::vector<std::string>& words,
                          const vstring& text) {
  if (ErrorCode()) return nullptr;
  CommandOptions options;
  if (!fill_method_options(obj, code, method, words, options)) return nullptr;
  return obj.HandleCommand(code, options, text);
}

bool any_method_option_word(std::string_view) { return true; }

vstring method_option_text(const CommandOptions& options) {
  std::string text;
  for (const std::string& word : options.Words()) {
    if (!text.empty()) text += ',';
    text += word;
  }
  return vstring(text);
}
