#pragma once
// Vectors of strings and the counted-string reference through which their elements are read.
//  - StrVector: pointers to separately allocated, zero-terminated texts owned through a string
//    allocator that shares equal texts by a one-byte share count.
//  - StrnVector: fixed-width text slots in one block; StrnVectorL is a lagged view over an alpha
//    series' storage. DblVectorL is its numeric counterpart.
// Both keep their storage in the matrix library's reference-counted blocks, so copies share it.
// Ordering follows the user's locale (strcoll); equality and hashing compare bytes.
#include <cstdint>

#include "core/matrix/block_holder.h"
#include "core/matrix/vectors.h"
#include "platform/tabrixcommon/vstring.h"

// A read-only counted string: it ends at its first zero byte or after `width` bytes. A null
// text or a width of 0 or less is the empty string.
class StrnRef {
public:
  StrnRef() = default;
  StrnRef(const char* t, int w) : text(t), width(w) {}
  virtual ~StrnRef() = default;

  int Length() const;
  bool IsEmpty() const { return text == nullptr || width <= 0 || text[0] == '\0'; }
  // Locale collation of the user's locale: -1, 0 or 1.
  int CompareLocale(const StrnRef& other) const;
  bool Equals(const StrnRef& other) const;
  bool EqualsText(const char* zeroTerminated) const;
  uint32_t Hash(uint32_t seed) const;
  int WordCount() const;
  // Reads the string as a number under the default number specification; false (and *out NA)
  // when it is not one.
  bool ToNumber(double* out) const;

  // Copies source into a slot of width dw; a shorter source leaves the slot terminated, one that
  // fills the slot leaves it full-width without a terminator.
  static void CopyInto(char* destination, int dw, const StrnRef& source);
  // Copies a zero-terminated text into a slot of the given width by the same rule.
  static void AssignText(char* slot, int width, const char* text);

  const char* text = nullptr;
  int width = 0;
};

// The final mix of the string hash, shared by the double-key hash of the grouping kernels.
inline uint32_t hash_final_mix(uint32_t h) {
  const uint32_t x = h * 4256657u;
  return x * 8513314u - (x / 1021u) * 51079501u;
}

// True when '*' or '?' occurs among the first `length` bytes (length < 1: up to the zero).
bool HasWildcard(const char* text, int length);

// String allocator: texts in slots of a StrVector.
class IStrAllocator {
public:
  virtual ~IStrAllocator() = default;
  // Stores a private copy of at most maxLength bytes of text; returns its length (0 and the slot
  // unchanged when out of memory, matrix error 2 raised).
  virtual int Assign(char** slot, const char* text, int maxLength) = 0;
  // Makes the slot another holder of an existing text of this allocator (null: release only).
  virtual void Share(char** slot, const char* text) = 0;
  virtual void Release(char** slot) = 0;
  // text[0, first) + insert + text[last + 1, c) into the slot; returns the new length.
  virtual int Splice(char** slot, const char* text, int length, const char* insert, int insertLength,
                     int first, int last) = 0;
};

// Texts on the C run-time heap: byte 0 of a block is the share count (0: one holder, n: n + 1
// holders, 255 at most), the text follows, and the slot holds the address of the text. The count
// is changed atomically, so vectors that share texts may be released on different threads.
class CrtHeapStrAllocator final : public IStrAllocator {
public:
  int Assign(char** slot, const char* text, int maxLength) override;
  void Share(char** slot, const char* text) override;
  void Release(char** slot) override;
  int Splice(char** slot, const char* text, int length, const char* insert, int insertLength, int first,
             int last) override;
  // The share count byte of a text of this allocator.
  static unsigned ShareCount(const char* text);
};

// The program-wide default string allocator.
IStrAllocator* DefaultStrAllocator();

inline constexpr int kStrMaxLength = 2147483647;

class StrVector;

// A writable reference to one element of a StrVector.
class StrRef : public StrnRef {
public:
  StrRef(char** slot, IStrAllocator* allocator, int maxLength);
  // Assigns a copy of text (or, without an allocator, stores the pointer unowned).
  void Assign(const char* text);

  char** slot = nullptr;
  IStrAllocator* allocator = nullptr;
};

class StrVector {
public:
  StrVector() = default;
  StrVector(int count, int maxLength, IStrAllocator* allocator, IAllocator* blockAllocator = nullptr);
  virtual ~StrVector();
  StrVector(const StrVector&) = delete;
  StrVector& operator=(const StrVector&) = delete;

  const char* At(int i) const { return data ? data[static_cast<long>(i) * stride] : nullptr; }
  StrRef Ref(int i) { return StrRef(&data[static_cast<long>(i) * stride], allocator, maxLength); }

  void ReleaseStrings();
  bool SetCount(int n, IAllocator* blockAllocator = nullptr);
  bool Resize(int n);
  void Share(const StrVector& other);
  void CopyElements(const StrVector& other);
  void Join(vstring& out, const char* prefix, const char* suffix, bool quote) const;
  int MaxLength(const IntVector* index = nullptr) const;

  // True when the pointer array is shared with another vector or is not owned at all.
  bool ArrayIsShared() const;

  BlockHolder holder;
  char** data = nullptr;
  int32_t stride = 1;
  int32_t count = 0;
  int32_t maxLength = kStrMaxLength;
  IStrAllocator* allocator = nullptr;
};

// The owning workfile's lag test: whether observation obs may be read at the lag (within the
// page and, in a panel page, within the same cross-section).
class ILagValidity {
public:
  virtual ~ILagValidity() = default;
  virtual bool Accepts(int obs, int lag) const = 0;
};

class StrnVector {
public:
  StrnVector() = default;
  StrnVector(int count, int width, IAllocator* blockAllocator = nullptr);
  virtual ~StrnVector() = default;
  StrnVector(const StrnVector&) = default;
  StrnVector& operator=(const StrnVector&) = default;

  StrnRef At(int i) const { return StrnRef(data ? data + static_cast<long>(i) * width : nullptr, width); }
  char* Slot(int i) const { return data + static_cast<long>(i) * width; }
  bool HasData() const { return data != nullptr; }

  void Clear();
  void Share(const StrnVector& other);
  // dst[i] = src[srcIndex[i]] or src[i]; with dstIndex, dst[dstIndex[i]] = src[srcIndex[i]] or
  // src[i]. Texts are cut to this vector's width.
  void CopyFrom(const IntVector* dstIndex, const StrnVector& source, const IntVector* srcIndex);
  void Compact(StrnVector& out, const IntVector* index, IAllocator* blockAllocator = nullptr) const;
  int MaxLength(const IntVector* index = nullptr) const;
  bool SetSize(int n, int w);
  bool LooksLikeLabels(const IntVector* index, int* out) const;
  // Rows of `in` whose key begins with text; an empty text keeps the rows whose window
  // [rowLo, rowHi] stays within the column (compacted, or rejected rows set to the int NA).
  int PrefixFilter(IntVector& out, const char* text, const IntVector& in, bool caseless, int rowLo,
                   int rowHi, bool compact) const;

  BlockHolder holder;
  int32_t width = 0;
  char* data = nullptr;
  int32_t count = 0;
};

// A lagged view over an alpha series' fixed-width storage: data points lag slots into it.
class StrnVectorL : public StrnVector {
public:
  StrnVectorL() = default;
  // base: the series' first slot; count: its observation count.
  StrnVectorL(char* base, int width, int count, int lag, const ILagValidity* validity = nullptr);
  bool IsValid(int obs) const;
  // Key of observation obs at the lag: empty when invalid.
  StrnRef Key(int obs) const { return IsValid(obs) ? At(obs) : StrnRef(); }

  int32_t lag = 0;
  const ILagValidity* validity = nullptr;
};

// A lagged view over one column of doubles: data points lag elements into the column.
class DblVectorL : public DblVector {
public:
  DblVectorL() = default;
  DblVectorL(double* column, int count, int lag, const ILagValidity* validity = nullptr);
  bool IsValid(int obs) const;

  int32_t lag = 0;
  const ILagValidity* validity = nullptr;
};

// The lag test shared by both views.
bool lag_view_valid(int obs, int lag, int count, const ILagValidity* validity);
