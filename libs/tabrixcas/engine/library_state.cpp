#include "libs/tabrixcas/engine/library_state.h"

#include <mutex>
#include <set>

#include "libs/tabrixcas/engine/core_entries.h"

namespace tabrix::cas {

namespace {

std::recursive_mutex& library_lock() {
  static std::recursive_mutex m;
  return m;
}

FunctionTable* g_table = nullptr;

std::set<ExprParser**>& parser_slots() {
  static std::set<ExprParser**> slots;
  return slots;
}

// A thread's parser; a thread that ends frees its parser and leaves the registry, so the
// registry never holds the slot of a thread that is gone.
struct ThreadSlot {
  ExprParser* parser = nullptr;
  ~ThreadSlot() {
    std::lock_guard<std::recursive_mutex> lock(library_lock());
    parser_slots().erase(&parser);
    delete parser;
    parser = nullptr;
  }
};

ExprParser*& thread_slot() {
  thread_local ThreadSlot slot;
  return slot.parser;
}

}  // namespace

ExprParser* thread_parser() { return thread_slot(); }

const FunctionTable* library_function_table() { return g_table; }

void library_init() {
  std::lock_guard<std::recursive_mutex> lock(library_lock());
  ExprParser*& slot = thread_slot();
  parser_slots().insert(&slot);
  if (g_table) {
    if (!slot) slot = new ExprParser(g_table);
    return;
  }
  auto* table = new FunctionTable;
  g_table = table;
  if (!slot) slot = new ExprParser(table);
  populate_function_table(*table);
  set_core_entries(*table);
  register_rules(*table, *slot);
}

void library_cleanup() {
  for (ExprParser** slot : parser_slots()) {
    delete *slot;
    *slot = nullptr;
  }
  parser_slots().clear();
  delete g_table;
  g_table = nullptr;
}

}  // namespace tabrix::cas
