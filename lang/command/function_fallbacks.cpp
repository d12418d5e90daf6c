/*
 * Remembers, in a second table, the handler an id had before another family took it over.
 */
#include "lang/command/function_fallbacks.h"

#include <unordered_map>

namespace {

std::unordered_map<int, FunctionHandler>& earlier_handlers() {
  static std::unordered_map<int, FunctionHandler> table;
  return table;
}

}  // namespace

void register_family_keeping_earlier(std::initializer_list<int> ids, FunctionHandler handler) {
  for (int id : ids)
    if (FunctionHandler earlier = registered_function_handler(id); earlier && earlier != handler)
      earlier_handlers()[id] = earlier;
  // Must come last: once the new routes are in, the lookup above would find the new handler and
  // the earlier one would be lost.
  register_function_family(ids, handler);
}

FunctionHandler earlier_function_handler(int id) {
  auto it = earlier_handlers().find(id);
  return it == earlier_handlers().end() ? nullptr : it->second;
}
