/*
 * Stores symbol names in a chained hash table that ignores case and caps names at kNameMax
 * characters. Entries are allocated one by one and only relinked when the table grows, so pointers
 * to them stay valid until symtable_destroy. Insertion, declaration and resolution all go through
 * symtable_insert_or_find, which keeps one entry per name. Whoever sets type_code must also renew
 * the class bits in attributes, as the two are stored separately.
 */
#include "libs/tabrixcas/engine/symbol_table.h"

#include <cctype>
#include <cstring>
#include <new>

#include "libs/common/hash/hash.h"

namespace tabrix::cas {

namespace {
// Beyond this size the table still accepts names, but its chains get longer.
constexpr int32_t kMaxBuckets = 65536;

// Never reads past the cap, so a longer name needs no terminator within it.
size_t capped_length(const char* name) {
  size_t n = 0;
  while (n < static_cast<size_t>(kNameMax) && name[n]) ++n;
  return n;
}

void grow(mathsymtable* t) {
  int32_t old = t->bucket_count;
  auto** fresh = new SymbolEntry*[old * 2]();
  for (int32_t i = 0; i < old; ++i) {
    SymbolEntry* e = t->buckets[i];
    while (e) {
      SymbolEntry* next = e->next;
      // Doubling adds one bit to the bucket index, so an entry either stays or moves up by old.
      // With 8 buckets, hash 29 sits in bucket 5; bit 8 is set, so it moves to 13, which is 29 &
      // 15.
      int32_t idx = (e->hash & static_cast<uint32_t>(old)) ? i + old : i;
      e->next = fresh[idx];
      fresh[idx] = e;
      e = next;
    }
  }
  delete[] t->buckets;
  t->buckets = fresh;
  t->bucket_count = old * 2;
}
}  // namespace

// Returns exactly one class bit. A code not listed counts as SC_OTHER, and only kTypeUnknown gives
// SC_UNKNOWN.
uint32_t class_bits_of_type(int32_t type_code) {
  switch (type_code) {
    case 15: case 44: case 45: return SC_SERIES;
    case 1: return SC_SAMPLE;
    case 43: return SC_COEF;
    case 35: case 40: case 41: case 42: return SC_SCALAR;
    case kTypeUnknown: return SC_UNKNOWN;
    default: return SC_OTHER;
  }
}

// Must ignore case and cap the length just as compare_names_nocase does, or equal names could land
// in different buckets.
uint32_t name_hash(const char* name) {
  return common::hash_bytes_nocase(name, capped_length(name), 0);
}

int compare_names_nocase(const char* a, const char* b) {
  for (int i = 0; i < kNameMax; ++i) {
    // The cast matters: std::tolower is undefined for negative char values other than EOF.
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

// Returns null when memory runs out, with nothing left allocated. The bucket count starts as a
// power of two because lookups mask the hash with count - 1.
mathsymtable* symtable_create(NameResolver resolver, int auto_declare) {
  auto* t = new (std::nothrow) mathsymtable;
  if (!t) return nullptr;
  t->buckets = new (std::nothrow) SymbolEntry*[8]();
  if (!t->buckets) {
    delete t;
    return nullptr;
  }
  t->bucket_count = 8;
  t->resolver = resolver;
  t->auto_declare = auto_declare;
  return t;
}

// Accepts null. The entries go with the table, so symbol nodes must not outlive it.
void symtable_destroy(mathsymtable* t) {
  if (!t) return;
  for (int32_t i = 0; i < t->bucket_count; ++i) {
    SymbolEntry* e = t->buckets[i];
    while (e) {
      SymbolEntry* next = e->next;
      delete e;
      e = next;
    }
  }
  delete[] t->buckets;
  delete t;
}

// A hash of 0 means not computed yet; a name that really hashes to 0 is merely hashed again.
SymbolEntry* symtable_find(const mathsymtable* t, const char* name, uint32_t hash) {
  if (!hash) hash = name_hash(name);
  for (SymbolEntry* e = t->buckets[hash & (t->bucket_count - 1)]; e; e = e->next)
    if (e->hash == hash && compare_names_nocase(e->name, name) == 0) return e;
  return nullptr;
}

// An existing entry comes back unchanged, and type_code is then ignored. inserted may be null.
SymbolEntry* symtable_insert_or_find(mathsymtable* t, const char* name, int32_t type_code,
                                     uint32_t hash, bool* inserted) {
  if (!hash) hash = name_hash(name);
  if (SymbolEntry* e = symtable_find(t, name, hash)) {
    if (inserted) *inserted = false;
    return e;
  }
  // The ninth name makes 8 buckets 16. Growing has to happen before head is taken below, since it
  // replaces the bucket array.
  if (t->entry_count >= t->bucket_count && t->bucket_count < kMaxBuckets) grow(t);
  auto* e = new SymbolEntry;
  size_t n = capped_length(name);
  std::memcpy(e->name, name, n);
  e->name[n] = '\0';
  e->hash = hash;
  e->type_code = type_code;
  e->attributes = class_bits_of_type(type_code);
  SymbolEntry*& head = t->buckets[hash & (t->bucket_count - 1)];
  e->next = head;
  head = e;
  ++t->entry_count;
  if (inserted) *inserted = true;
  return e;
}

// Returns 1 for a new name and 0 for a known one, which is retyped all the same.
int symtable_declare(mathsymtable* t, const char* name, int32_t type_code) {
  bool inserted = false;
  SymbolEntry* e = symtable_insert_or_find(t, name, kTypeUnknown, 0, &inserted);
  e->type_code = type_code;
  // Swaps only the class bits and keeps the other attributes.
  e->attributes = (e->attributes & ~SC_ALL) | class_bits_of_type(type_code);
  return inserted ? 1 : 0;
}

int symtable_declare_ex(mathsymtable* t, const char* name, int32_t type_code,
                        uint32_t attribute_bits) {
  bool inserted = false;
  SymbolEntry* e = symtable_insert_or_find(t, name, kTypeUnknown, 0, &inserted);
  e->type_code = type_code;
  // Here the caller's bits replace the old attributes, but class bits among them are dropped in
  // favour of those of the type.
  e->attributes = (attribute_bits & ~SC_ALL) | class_bits_of_type(type_code);
  return inserted ? 1 : 0;
}

SymbolEntry* symtable_resolve(mathsymtable* t, const char* name) {
  if (t->auto_declare) {
    bool inserted = false;
    SymbolEntry* e = symtable_insert_or_find(t, name, kTypeUnknown, 0, &inserted);
    // With auto-declaration the resolver is asked once, when the name is first seen, and even an
    // unknown answer is stored.
    if (inserted && t->resolver) {
      e->type_code = t->resolver(e->name);
      e->attributes = (e->attributes & ~SC_ALL) | class_bits_of_type(e->type_code);
    }
    return e;
  }
  if (SymbolEntry* e = symtable_find(t, name)) return e;
  if (!t->resolver) return nullptr;
  int32_t code = t->resolver(name);
  // Without auto-declaration an unknown name is not stored, so the resolver is asked again next
  // time.
  if (code == kTypeUnknown) return nullptr;
  return symtable_insert_or_find(t, name, code, 0, nullptr);
}

}  // namespace tabrix::cas
