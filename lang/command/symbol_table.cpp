/*
 * Stores symbol records in a chained hash table whose buckets own them, and since no record is
 * removed singly, a pointer from Insert or Find lasts as long as the table. Names must go through
 * normalise_symbol_name first, because the hash takes their bytes as they stand. A record may also
 * hold one use of a bound object, which ClearBinding gives back.
 */
#include "lang/command/symbol_table.h"

#include <cstring>

#include "core/objects/object.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

SymbolRecord::~SymbolRecord() {
  ClearBinding();
  if (!(flags & kSymbolBoundParameter)) delete value;
  // Long bucket chains are released iteratively, not by recursion through `next`.
  std::unique_ptr<SymbolRecord> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

void SymbolRecord::ClearBinding() {
  if (boundObject) boundObject->ReleaseUse();
  boundObject = nullptr;
  boundPage = nullptr;
}

vstring SymbolRecord::LiteralText() const {
  const int prefix = static_cast<int>(std::strlen(kStringLiteralPrefix));
  // "SLITERAL*abc*" has 13 characters: less the 9 of the prefix and the final star, 3 remain,
  // "abc".
  if (name.len() < prefix + 1) return vstring();
  return vstring(name.str().substr(prefix, name.len() - prefix - 1));
}

// At least one bucket is kept, because BucketOf divides by the count.
SymbolTable::SymbolTable(int buckets) : buckets_(static_cast<size_t>(buckets > 0 ? buckets : 1)) {}

SymbolTable::~SymbolTable() = default;

int SymbolTable::BucketOf(const vstring& name) const {
  return static_cast<int>(elf_hash(name.optr()) % buckets_.size());
}

// Duplicates are not checked: a second record of the same name hides the older one from Find.
SymbolRecord* SymbolTable::Insert(const vstring& name, int32_t symbolClass) {
  auto symbol = std::make_unique<SymbolRecord>();
  symbol->name = name;
  symbol->symbolClass = symbolClass;
  std::unique_ptr<SymbolRecord>& head = buckets_[static_cast<size_t>(BucketOf(name))];
  symbol->next = std::move(head);
  head = std::move(symbol);
  return head.get();
}

SymbolRecord* SymbolTable::Find(const vstring& name) const {
  for (SymbolRecord* s = buckets_[static_cast<size_t>(BucketOf(name))].get(); s; s = s->next.get()) {
    if (s->name == name) return s;
  }
  return nullptr;
}

void SymbolTable::ClearBindingsInto(const void* page) {
  for (auto& head : buckets_) {
    for (SymbolRecord* s = head.get(); s; s = s->next.get()) {
      if (s->boundObject && s->boundPage == page) s->ClearBinding();
    }
  }
}

uint32_t elf_hash(const char* text) {
  uint32_t h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    h = (h << 4) + *p;
    // Folding and clearing the top four bits keeps h below 2^28, so the next shift loses nothing.
    const uint32_t high = h & 0xF0000000u;
    if (high) h ^= high >> 24;
    h &= ~high;
  }
  return h;
}

namespace {
bool is_blank_or_control(unsigned char c) { return c <= 32 || c == 127; }
}  // namespace

vstring normalise_symbol_name(const vstring& name) {
  const std::string& s = name.str();
  size_t b = 0, e = s.size();
  while (b < e && is_blank_or_control(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && is_blank_or_control(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string out = s.substr(b, e - b);
  // Ten characters are the prefix plus the final star, the shortest literal name.
  const bool literal = out.size() >= 10 && out.compare(0, 9, kStringLiteralPrefix) == 0;
  if (!literal) out = upper_ascii(out);
  return vstring(std::move(out));
}
