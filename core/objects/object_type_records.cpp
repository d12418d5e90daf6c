/*
 * Keeps one record per type code in a fixed array, plus two pointers to the tables common to all
 * types. Registration fills these before lookups begin, and callers get pointers into the array,
 * so registering a code again changes what they already hold.
 */
#include "core/objects/object_type_records.h"

#include <array>
#include <atomic>

namespace {

constexpr int kTypeCodeCount = 256;

// Written at start-up before any command runs, read afterwards by every thread.
std::array<ObjectTypeRecord, kTypeCodeCount> g_records{};
std::array<std::atomic<bool>, kTypeCodeCount> g_registered{};
std::atomic<const KeywordTable*> g_commonMembers{nullptr};
std::atomic<const KeywordTable*> g_commonKeywords{nullptr};

bool valid_code(int typeCode) { return typeCode >= 0 && typeCode < kTypeCodeCount; }

}  // namespace

void register_object_type_record(int typeCode, const ObjectTypeRecord& record) {
  if (!valid_code(typeCode)) return;
  g_records[static_cast<size_t>(typeCode)] = record;
  // The flag is set after the record is copied. The release here pairs with the acquire in
  // find_object_type_record, so a thread that sees true also sees the first record complete.
  g_registered[static_cast<size_t>(typeCode)].store(true, std::memory_order_release);
}

const ObjectTypeRecord* find_object_type_record(int typeCode) {
  if (!valid_code(typeCode) || !g_registered[static_cast<size_t>(typeCode)].load(std::memory_order_acquire))
    return nullptr;
  return &g_records[static_cast<size_t>(typeCode)];
}

void register_common_object_tables(const KeywordTable* members, const KeywordTable* keywords) {
  g_commonMembers.store(members);
  g_commonKeywords.store(keywords);
}

const KeywordTable* registered_common_members() { return g_commonMembers.load(); }
const KeywordTable* registered_common_keywords() { return g_commonKeywords.load(); }
