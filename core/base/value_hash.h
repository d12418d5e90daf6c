#pragma once
// A chained hash table that numbers distinct values: doubles (every NaN, NA included, is one key;
// 0 and -0 are one key) or counted texts (not copied). The caller stores the index of a new entry
// through the address the insert returns. Load factor at most 1; 8 to 65536 buckets from the
// buffer pool.
#include <cstdint>

struct CountedText {
  const char* text;
  int length;
};

struct ValueHashEntry {
  ValueHashEntry* next;
  uint32_t hash;
  double value;       // double entries
  const char* text;   // text entries
  int32_t length;
  int32_t index;
};

// The hashes of the table (32-bit arithmetic, the final mix of the string hash on both halves).
uint32_t value_hash_double(double x);
uint32_t value_hash_u64(uint64_t key);
uint32_t value_hash_text(const char* text, int length);

class ValueHashTable {
public:
  explicit ValueHashTable(int capacityHint = 8);
  ~ValueHashTable();
  ValueHashTable(const ValueHashTable&) = delete;
  ValueHashTable& operator=(const ValueHashTable&) = delete;

  // hash 0: computed here. Returns the entry's index slot; *inserted tells whether it is new
  // (its index is then the caller's to set). Null only when out of memory.
  int* InsertDouble(bool* inserted, const double* key, unsigned hash = 0);
  int* InsertText(bool* inserted, const CountedText* key, unsigned hash = 0);
  ValueHashEntry* FindDouble(const double* key, unsigned hash = 0) const;
  ValueHashEntry* FindText(const CountedText* key, unsigned hash = 0) const;

  ValueHashEntry* First() const;
  ValueHashEntry* Next(const ValueHashEntry* entry) const;
  void Clear();

  int BucketCount() const { return bucketCount_; }
  int EntryCount() const { return entryCount_; }

private:
  bool Grow();
  ValueHashEntry* Link(uint32_t hash);
  ValueHashEntry* FirstFrom(int bucket) const;

  ValueHashEntry** buckets_ = nullptr;
  int bucketCount_ = 0;
  int entryCount_ = 0;
};

// A table sized from a capacity hint: the smallest power of two at least max(hint, 8), at most
// 65536 buckets.
inline ValueHashTable* hash_table_init(int capacityHint) { return new ValueHashTable(capacityHint); }
