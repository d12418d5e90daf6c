#pragma once
// Symbol tables: the names an expression may use as data symbols, each with the host's type code
// and the class bits derived from it. Symbol nodes point straight at their entries, so the table
// must outlive every expression parsed against it.
#include <cstdint>

namespace tabrix::cas {

inline constexpr int kNameMax = 301;
inline constexpr int32_t kTypeUnknown = 199;

// Class bits (attribute bits 0 to 5).
inline constexpr uint32_t SC_UNKNOWN = 0x01;
inline constexpr uint32_t SC_COEF = 0x02;
inline constexpr uint32_t SC_SERIES = 0x04;
inline constexpr uint32_t SC_SCALAR = 0x08;
inline constexpr uint32_t SC_OTHER = 0x10;
inline constexpr uint32_t SC_SAMPLE = 0x20;
inline constexpr uint32_t SC_SHIFTABLE = SC_SERIES | SC_SAMPLE;
inline constexpr uint32_t SC_ALL = 0x3F;

struct SymbolEntry {
  SymbolEntry* next = nullptr;
  char name[kNameMax + 1] = {};
  uint32_t hash = 0;
  uint32_t attributes = 0;
  int32_t type_code = kTypeUnknown;
  uint32_t class_bits() const { return attributes & SC_ALL; }
};

using NameResolver = int (*)(const char* name);

uint32_t class_bits_of_type(int32_t type_code);
// Caseless hash of at most 301 characters, seed 0.
uint32_t name_hash(const char* name);
// Caseless comparison over at most 301 characters: <0, 0, >0.
int compare_names_nocase(const char* a, const char* b);

}  // namespace tabrix::cas

// The opaque table type of the C interface.
struct mathsymtable {
  tabrix::cas::SymbolEntry** buckets = nullptr;
  int32_t bucket_count = 0;
  int32_t entry_count = 0;
  tabrix::cas::NameResolver resolver = nullptr;
  int32_t auto_declare = 0;
};

namespace tabrix::cas {

mathsymtable* symtable_create(NameResolver resolver, int auto_declare);
void symtable_destroy(mathsymtable* table);
SymbolEntry* symtable_find(const mathsymtable* table, const char* name, uint32_t hash = 0);
SymbolEntry* symtable_insert_or_find(mathsymtable* table, const char* name, int32_t type_code,
                                     uint32_t hash, bool* inserted);
int symtable_declare(mathsymtable* table, const char* name, int32_t type_code);
int symtable_declare_ex(mathsymtable* table, const char* name, int32_t type_code,
                        uint32_t attribute_bits);
// The entry for a name met by the parser, or null when the name is not a symbol.
SymbolEntry* symtable_resolve(mathsymtable* table, const char* name);

}  // namespace tabrix::cas
