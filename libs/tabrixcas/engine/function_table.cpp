/*
 * Keeps named entries in a chained hash table and, beside it, a grid that finds an operator's
 * entry by kind and token. Both ways of adding go through insert, which reports whether the name
 * was new, so the first registration of a name wins. The buckets own the entries and an entry owns
 * its rules; the grid and the alias links only borrow pointers.
 */
#include "libs/tabrixcas/engine/function_table.h"

#include <cstring>

#include "libs/tabrixcas/engine/rule.h"
#include "libs/tabrixcas/engine/symbol_table.h"

namespace tabrix::cas {

FunctionEntry::~FunctionEntry() {
  while (rules) {
    Rule* next = rules->next;
    delete rules;
    rules = next;
  }
}

void FunctionEntry::add_rule(Rule* rule) {
  rule->next = nullptr;
  Rule** tail = &rules;
  while (*tail) tail = &(*tail)->next;
  *tail = rule;
}

void FunctionEntry::add_signature(const char* types, uint64_t opcode) {
  if (signatures.size() < 16) signatures.push_back({opcode, types});
}

// Both sides are compared only up to their first underscore, or whole if there is none, so dd_x
// finds a signature stored as dd_y. The first match decides, and an opcode of 255 or more gives 0,
// the same as no match.
uint64_t FunctionEntry::find_signature(const char* types) const {
  std::string want(types);
  size_t cut = want.find('_');
  want = want.substr(0, cut);
  for (const auto& s : signatures) {
    if (s.types.substr(0, s.types.find('_')) == want) return s.opcode < 255 ? s.opcode : 0;
  }
  return 0;
}

FunctionTable::FunctionTable() : buckets_(new FunctionEntry*[8]()), bucket_count_(8) {}

FunctionTable::~FunctionTable() {
  for (int32_t i = 0; i < bucket_count_; ++i) {
    FunctionEntry* e = buckets_[i];
    while (e) {
      FunctionEntry* next = e->chain;
      delete e;
      e = next;
    }
  }
  delete[] buckets_;
}

FunctionEntry* FunctionTable::find_exact(const char* name) const {
  uint32_t h = name_hash(name);
  for (FunctionEntry* e = buckets_[h & (bucket_count_ - 1)]; e; e = e->chain)
    if (e->hash == h && compare_names_nocase(e->name.c_str(), name) == 0) return e;
  return nullptr;
}

FunctionEntry* FunctionTable::find(const char* name) const {
  FunctionEntry* e = find_exact(name);
  if (e && e->alias_of) e = e->alias_of;
  return e;
}

FunctionEntry* FunctionTable::insert(const char* name, bool* inserted) {
  if (FunctionEntry* e = find_exact(name)) {
    *inserted = false;
    return e;
  }
  // Growth comes before the new entry's bucket is chosen because it changes the mask. The bucket
  // count must stay a power of two for the masking to work; at 65536 growth stops and the chains
  // lengthen instead.
  if (count_ >= bucket_count_ && bucket_count_ < 65536) {
    int32_t old = bucket_count_;
    auto** fresh = new FunctionEntry*[old * 2]();
    for (int32_t i = 0; i < old; ++i) {
      FunctionEntry* e = buckets_[i];
      while (e) {
        FunctionEntry* next = e->chain;
        // Doubling adds one hash bit to the index, so an entry stays at i or moves to i + old:
        // from 8 buckets, hash 13 goes from 5 to 13, while hash 5 stays at 5.
        int32_t idx = (e->hash & static_cast<uint32_t>(old)) ? i + old : i;
        e->chain = fresh[idx];
        fresh[idx] = e;
        e = next;
      }
    }
    delete[] buckets_;
    buckets_ = fresh;
    bucket_count_ = old * 2;
  }
  auto* e = new FunctionEntry;
  e->name.assign(name, strnlen(name, kNameMax));
  e->hash = name_hash(name);
  FunctionEntry*& head = buckets_[e->hash & (bucket_count_ - 1)];
  e->chain = head;
  head = e;
  ++count_;
  *inserted = true;
  return e;
}

FunctionEntry* FunctionTable::add(const char* name, uint32_t flags, uint32_t arg_rules,
                                  int32_t kind, int32_t token, int32_t close_token,
                                  int32_t priority, int32_t right_assoc) {
  bool inserted = false;
  FunctionEntry* e = insert(name, &inserted);
  if (!inserted) return e;
  e->flags = flags;
  e->arg_rules = arg_rules;
  e->kind = kind;
  e->token = token;
  e->close_token = close_token;
  e->priority = priority;
  e->right_assoc = right_assoc;
  // Plain functions have kind 0 and get no slot. A later entry of the same kind and token takes
  // the slot over.
  if (kind >= 1 && kind <= 4 && token >= 0 && token < kOperatorTokens)
    operators_[kind - 1][token] = e;
  return e;
}

FunctionEntry* FunctionTable::add_alias(const char* name, FunctionEntry* target) {
  bool inserted = false;
  FunctionEntry* e = insert(name, &inserted);
  if (inserted) e->alias_of = target;
  return e;
}

FunctionEntry* FunctionTable::operator_at(int32_t kind, int32_t token) const {
  if (kind < 1 || kind > 4 || token < 0 || token >= kOperatorTokens) return nullptr;
  return operators_[kind - 1][token];
}

int32_t FunctionTable::alias_count() const {
  int32_t n = 0;
  for (int32_t i = 0; i < bucket_count_; ++i)
    for (FunctionEntry* e = buckets_[i]; e; e = e->chain)
      if (e->alias_of) ++n;
  return n;
}

}  // namespace tabrix::cas
