/*
 * Implements the table as an array of bucket chains whose nodes are allocated one by one. An
 * insert hashes the key, searches its chain, and links a new node at the head only when the search
 * fails. The bucket count stays a power of two, so masking the hash picks the bucket, and doubling
 * splits each chain in two. Every node keeps its full hash, which growing and iterating use
 * instead of hashing the key again.
 */
#include "core/base/value_hash.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/matrix/buffer_pool.h"
#include "core/matrix/str_vector.h"

namespace {

constexpr int kMinBuckets = 8;
constexpr int kMaxBuckets = 65536;

uint32_t mix_halves(uint32_t hi, uint32_t lo) {
  const uint32_t a = hi * 4256657u, b = lo * 4256657u;
  return (a + b) * 8513314u - (a / 1021u + b / 1021u) * 51079501u;
}

// NaN compares unequal even to itself, so two NaNs are matched explicitly; otherwise each insert
// of a missing value would add a new entry. The plain comparison already makes 0 and -0 equal.
bool same_double(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  return na || nb ? na && nb : a == b;
}

// Doubles from 8 until the hint is covered: a hint of 100 gives 128, and 0 or a negative hint
// gives 8.
int bucket_count_for(int hint) {
  int n = kMinBuckets;
  while (n < hint && n < kMaxBuckets) n *= 2;
  return n;
}

ValueHashEntry** new_buckets(int count) {
  auto* b = static_cast<ValueHashEntry**>(PoolAlloc(sizeof(ValueHashEntry*) * static_cast<uint64_t>(count)));
  if (b) std::memset(b, 0, sizeof(ValueHashEntry*) * static_cast<size_t>(count));
  return b;
}

}  // namespace

uint32_t value_hash_double(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  uint32_t hi = static_cast<uint32_t>(u >> 32), lo = static_cast<uint32_t>(u);
  // -0 differs from 0 only in its sign bit. They compare equal, so the bit is cleared to give both
  // the same hash.
  if (hi == 0x80000000u && lo == 0) hi = 0;
  // Every NaN is one key, so all of them must share a hash.
  if (std::isnan(x)) hi = 0x7FF80000u, lo = 0;
  return mix_halves(hi, lo);
}

uint32_t value_hash_u64(uint64_t key) {
  return mix_halves(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key));
}

uint32_t value_hash_text(const char* text, int length) {
  uint32_t h = 0xFE51983Bu;
  for (int i = 0; i < length; ++i) h = h * 33u + static_cast<unsigned char>(text[i]);
  return hash_final_mix(h);
}

ValueHashTable::ValueHashTable(int capacityHint) {
  bucketCount_ = bucket_count_for(capacityHint);
  buckets_ = new_buckets(bucketCount_);
  // A count of 0 marks a table without buckets: finds and inserts then return null, and the loops
  // over buckets do nothing.
  if (buckets_ == nullptr) bucketCount_ = 0;
}

ValueHashTable::~ValueHashTable() {
  Clear();
  if (buckets_) PoolFree(buckets_);
}

ValueHashEntry* ValueHashTable::FindDouble(const double* key, unsigned hash) const {
  if (bucketCount_ == 0) return nullptr;
  // A hash passed in must equal what value_hash_double gives for the key, because it selects the
  // bucket and is compared with the stored one.
  const uint32_t h = hash ? hash : value_hash_double(*key);
  for (ValueHashEntry* e = buckets_[h & static_cast<uint32_t>(bucketCount_ - 1)]; e; e = e->next)
    if (e->hash == h && e->text == nullptr && same_double(e->value, *key)) return e;
  return nullptr;
}

ValueHashEntry* ValueHashTable::FindText(const CountedText* key, unsigned hash) const {
  if (bucketCount_ == 0) return nullptr;
  const int length = key->length > 0 ? key->length : 0;
  const uint32_t h = hash ? hash : value_hash_text(key->text, length);
  for (ValueHashEntry* e = buckets_[h & static_cast<uint32_t>(bucketCount_ - 1)]; e; e = e->next)
    if (e->hash == h && e->text != nullptr && e->length == length && std::memcmp(e->text, key->text, static_cast<size_t>(length)) == 0)
      return e;
  return nullptr;
}

ValueHashEntry* ValueHashTable::Link(uint32_t hash) {
  if (bucketCount_ == 0) return nullptr;
  // A table of 8 buckets grows when the ninth entry arrives. If growing fails or the maximum is
  // reached, the entry is linked all the same and the chains just get longer.
  if (entryCount_ >= bucketCount_) Grow();
  auto* e = new (std::nothrow) ValueHashEntry{};
  if (e == nullptr) return nullptr;
  e->hash = hash;
  // Taken only after Grow, which may move the bucket array.
  ValueHashEntry*& head = buckets_[hash & static_cast<uint32_t>(bucketCount_ - 1)];
  e->next = head;
  head = e;
  ++entryCount_;
  return e;
}

int* ValueHashTable::InsertDouble(bool* inserted, const double* key, unsigned hash) {
  const uint32_t h = hash ? hash : value_hash_double(*key);
  if (ValueHashEntry* e = FindDouble(key, h)) {
    *inserted = false;
    return &e->index;
  }
  ValueHashEntry* e = Link(h);
  *inserted = e != nullptr;
  if (e == nullptr) return nullptr;
  e->value = *key;
  // The address points into the node. Growing relinks nodes without moving them, so it stays valid
  // until Clear or the destructor.
  return &e->index;
}

int* ValueHashTable::InsertText(bool* inserted, const CountedText* key, unsigned hash) {
  const int length = key->length > 0 ? key->length : 0;
  const uint32_t h = hash ? hash : value_hash_text(key->text, length);
  if (ValueHashEntry* e = FindText(key, h)) {
    *inserted = false;
    return &e->index;
  }
  ValueHashEntry* e = Link(h);
  *inserted = e != nullptr;
  if (e == nullptr) return nullptr;
  // A null text marks a double entry, so a null key is stored as an empty string. Otherwise only
  // the pointer is kept, and the caller's text must outlive the entry.
  e->text = key->text ? key->text : "";
  e->length = length;
  return &e->index;
}

bool ValueHashTable::Grow() {
  if (bucketCount_ >= kMaxBuckets) return false;
  const int old = bucketCount_;
  auto* b = static_cast<ValueHashEntry**>(PoolRealloc(buckets_, sizeof(ValueHashEntry*) * static_cast<uint64_t>(old) * 2));
  if (b == nullptr) return false;
  buckets_ = b;
  bucketCount_ = old * 2;
  std::memset(buckets_ + old, 0, sizeof(ValueHashEntry*) * static_cast<size_t>(old));
  const uint32_t mask = static_cast<uint32_t>(bucketCount_ - 1);
  // Doubling adds one bit to the mask, so an entry either stays in bucket i or moves to i + old.
  // Growing from 8 to 16, hash 13 leaves bucket 5 for 13, while hash 21 stays in 5.
  for (int i = 0; i < old; ++i) {
    ValueHashEntry** link = &buckets_[i];
    while (ValueHashEntry* e = *link) {
      // After an unlink, link stays where it is, since it already points at the following entry.
      if ((e->hash & mask) != static_cast<uint32_t>(i)) {
        *link = e->next;
        e->next = buckets_[i + old];
        buckets_[i + old] = e;
      } else {
        link = &e->next;
      }
    }
  }
  return true;
}

ValueHashEntry* ValueHashTable::FirstFrom(int bucket) const {
  for (int i = bucket; i < bucketCount_; ++i)
    if (buckets_[i]) return buckets_[i];
  return nullptr;
}

ValueHashEntry* ValueHashTable::First() const { return entryCount_ == 0 ? nullptr : FirstFrom(0); }

ValueHashEntry* ValueHashTable::Next(const ValueHashEntry* entry) const {
  if (entry->next) return entry->next;
  // At the end of a chain the entry's own hash tells its bucket, and the search goes on from the
  // next one. An insert that grows the table during a walk changes this order.
  return FirstFrom(static_cast<int>(entry->hash & static_cast<uint32_t>(bucketCount_ - 1)) + 1);
}

void ValueHashTable::Clear() {
  for (int i = 0; i < bucketCount_; ++i) {
    ValueHashEntry* e = buckets_[i];
    while (e) {
      ValueHashEntry* next = e->next;
      delete e;
      e = next;
    }
    buckets_[i] = nullptr;
  }
  entryCount_ = 0;
  if (bucketCount_ > kMinBuckets) {
    // Runs after every chain is freed, so cutting the array loses no nodes. If the reallocation
    // fails, the larger, emptied array stays in use.
    if (auto* b = static_cast<ValueHashEntry**>(PoolRealloc(buckets_, sizeof(ValueHashEntry*) * kMinBuckets))) {
      buckets_ = b;
      bucketCount_ = kMinBuckets;
    }
  }
}
