/*
 * Reads, compares, stores and filters strings kept either as fixed-width slots in one block or as
 * an array of pointers to separate heap texts. StrnRef is the common reader and works within a
 * byte limit, because a full slot has no terminator. A StrVector has two layers of ownership: the
 * pointer array belongs to a counted block, and the texts belong to the string allocator. Texts
 * must therefore be released while the array is still reachable, and only by its last holder. The
 * lagged views at the end own nothing and shift a data pointer into storage held elsewhere.
 */
#include "core/matrix/str_vector.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/matrix/number_format.h"
#include "core/matrix/na.h"

// ---------------------------------------------------------------- StrnRef

int StrnRef::Length() const {
  // The search is limited to width bytes, so a slot filled to the brim is not read past its end.
  if (text == nullptr || width <= 0) return 0;
  const void* z = std::memchr(text, 0, static_cast<size_t>(width));
  return z ? static_cast<int>(static_cast<const char*>(z) - text) : width;
}

namespace {

// strcoll needs terminated texts; most slots are terminated within their width already.
class TerminatedText {
public:
  // A slot of width 8 holding "abc" is borrowed as it stands. One holding 8 bytes has no
  // terminator and is copied to local_, which takes up to 255 bytes; longer texts go to long_. In
  // the borrowed case the source must outlive this object.
  explicit TerminatedText(const StrnRef& r) {
    const int n = r.Length();
    if (n == 0) {
      ptr_ = "";
    } else if (n < r.width) {
      ptr_ = r.text;  // the zero byte is inside the slot
    } else if (n < static_cast<int>(sizeof local_)) {
      std::memcpy(local_, r.text, static_cast<size_t>(n));
      local_[n] = '\0';
      ptr_ = local_;
    } else {
      long_.assign(r.text, static_cast<size_t>(n));
      ptr_ = long_.c_str();
    }
  }
  const char* get() const { return ptr_; }

private:
  // This may point into local_ or long_ of the same object, so a member-wise copy would still
  // refer to the original's buffers.
  const char* ptr_ = "";
  char local_[256];
  std::string long_;
};

}  // namespace

// strcoll may return any negative or positive number, so the sign is reduced to -1, 0 or 1. Some
// locales can rate texts with different bytes as 0, so use Equals for identity.
int StrnRef::CompareLocale(const StrnRef& other) const {
  const TerminatedText a(*this), b(other);
  const int c = std::strcoll(a.get(), b.get());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Slots of different widths can be equal. "abc" in width 3 and in width 5 agree over the 3 common
// bytes without meeting a zero, so the wider one must have its zero at index 3.
bool StrnRef::Equals(const StrnRef& other) const {
  const int wa = text ? width : 0, wb = other.text ? other.width : 0;
  const int common = wa < wb ? wa : wb;
  for (int i = 0; i < (common > 0 ? common : 0); ++i) {
    if (text[i] != other.text[i]) return false;
    if (text[i] == '\0') return true;
  }
  // The second test covers widths such as -1 and 0, which differ but both mean the empty string.
  if (wa == wb || (wa <= 0 && wb <= 0)) return true;
  // The longer one must end where the shorter stopped.
  if (wa > wb) return text[common > 0 ? common : 0] == '\0';
  return other.text[common > 0 ? common : 0] == '\0';
}

// z is never read beyond its terminator: a zero in z either mismatches or ends both texts. After a
// full slot, z must end too, so a 3-byte slot "abc" does not equal "abcd".
bool StrnRef::EqualsText(const char* z) const {
  if (z == nullptr) z = "";
  const int w = text ? width : 0;
  for (int i = 0; i < w; ++i) {
    if (text[i] != z[i]) return false;
    if (text[i] == '\0') return true;
  }
  return z[w > 0 ? w : 0] == '\0';
}

// Only the bytes before the terminator count, not the width, so strings that satisfy Equals hash
// alike under the same seed.
uint32_t StrnRef::Hash(uint32_t seed) const {
  uint32_t h = seed ^ 0xFE51983Bu;
  const int n = Length();
  for (int i = 0; i < n; ++i) h = h * 33u + static_cast<unsigned char>(text[i]);
  return hash_final_mix(h);
}

int StrnRef::WordCount() const {
  const int n = Length();
  int words = 0;
  bool inWord = false;
  for (int i = 0; i < n; ++i) {
    // The cast is needed because isspace is undefined for negative char values.
    const bool space = std::isspace(static_cast<unsigned char>(text[i])) != 0;
    // A word is counted at its first byte, so "  ab  cd " gives 2 whatever the spacing.
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

bool StrnRef::ToNumber(double* out) const {
  int failed = 0;
  // The length is passed along because a full slot has no terminator. Results 0 and 1 both count
  // as a number; with another result, *out is overwritten with NA.
  const int rc = num_scan(&default_number_spec(), text ? text : "", Length(), nullptr, out, &failed);
  if (rc == 0 || rc == 1) return true;
  *out = na_value();
  return false;
}

// With dw 4, "ab" is stored with a terminator, while "abcdef" becomes "abcd" without one. Copying
// stops at the first zero, so slot bytes after it keep their old contents.
void StrnRef::CopyInto(char* destination, int dw, const StrnRef& source) {
  const int sw = source.text ? source.width : 0;
  if (dw <= 0) return;
  if (sw < dw) {
    int i = 0;
    for (; i < sw; ++i) {
      destination[i] = source.text[i];
      if (source.text[i] == '\0') return;
    }
    destination[i] = '\0';
    return;
  }
  for (int i = 0; i < dw; ++i) {
    destination[i] = source.text[i];
    if (source.text[i] == '\0') return;
  }
}

void StrnRef::AssignText(char* slot, int width, const char* text) {
  if (width <= 0) return;
  if (text == nullptr) text = "";
  for (int i = 0; i < width; ++i) {
    slot[i] = text[i];
    if (text[i] == '\0') return;
  }
}

bool HasWildcard(const char* text, int length) {
  if (text == nullptr) return false;
  if (length < 1) return std::strpbrk(text, "*?") != nullptr;
  // The counted search does not stop at a zero byte; the length alone ends it.
  for (int i = 0; i < length; ++i)
    if (text[i] == '*' || text[i] == '?') return true;
  return false;
}

// ---------------------------------------------------------------- CrtHeapStrAllocator

namespace {

// Valid only for texts made by new_text, whose count byte sits just before the first character.
// Null must be ruled out by the caller.
unsigned char* block_of(const char* text) {
  return reinterpret_cast<unsigned char*>(const_cast<char*>(text)) - 1;
}

// Drops one holder of the text in the slot; the last holder frees the block.
void release_text(char* text) {
  if (text == nullptr) return;
  unsigned char* block = block_of(text);
  std::atomic_ref<unsigned char> count(*block);
  unsigned char c = count.load(std::memory_order_acquire);
  // Zero means this is the last holder. A failed exchange reloads c, so the test is repeated if
  // another thread released meanwhile. With three holders the byte goes 2, 1, 0, and the third
  // release frees the block.
  while (c != 0) {
    if (count.compare_exchange_weak(c, static_cast<unsigned char>(c - 1), std::memory_order_acq_rel)) return;
  }
  std::free(block);
}

char* new_text(const char* a, int na, const char* b, int nb, const char* c, int nc) {
  const size_t total = static_cast<size_t>(na) + static_cast<size_t>(nb) + static_cast<size_t>(nc);
  // The two extra bytes are the share count in front and the terminator behind.
  unsigned char* block = static_cast<unsigned char*>(std::malloc(total + 2));
  if (block == nullptr) {
    matpack_error(kMatrixOutOfMemory);
    return nullptr;
  }
  block[0] = 0;
  char* t = reinterpret_cast<char*>(block + 1);
  // Parts of length 0 are skipped, so their pointers may be null.
  if (na) std::memcpy(t, a, static_cast<size_t>(na));
  if (nb) std::memcpy(t + na, b, static_cast<size_t>(nb));
  if (nc) std::memcpy(t + na + nb, c, static_cast<size_t>(nc));
  t[total] = '\0';
  return t;
}

// With kStrMaxLength there is no real limit, so the text must then be zero-terminated.
int bounded_length(const char* text, int maxLength) {
  if (text == nullptr || maxLength <= 0) return 0;
  const void* z = std::memchr(text, 0, static_cast<size_t>(maxLength));
  return z ? static_cast<int>(static_cast<const char*>(z) - text) : maxLength;
}

}  // namespace

// The copy is made before the old text is released, so text may point into the slot's present
// text, and a failed allocation leaves the slot as it was. Null text stores an allocated empty
// string. A result of 0 can thus mean an empty text as well as a failure.
int CrtHeapStrAllocator::Assign(char** slot, const char* text, int maxLength) {
  const int n = bounded_length(text, maxLength);
  char* t = new_text(text, n, nullptr, 0, nullptr, 0);
  if (t == nullptr) return 0;
  release_text(*slot);
  *slot = t;
  return n;
}

void CrtHeapStrAllocator::Share(char** slot, const char* text) {
  if (text == nullptr) {
    Release(slot);
    return;
  }
  // The slot is already a holder of this text, so the count must not change.
  if (*slot == text) return;
  std::atomic_ref<unsigned char> count(*block_of(text));
  unsigned char c = count.load(std::memory_order_relaxed);
  // The byte is full at 255, which stands for 256 holders. The next one gets a private copy
  // instead, so sharing does not guarantee equal pointers.
  while (c != 255) {
    if (count.compare_exchange_weak(c, static_cast<unsigned char>(c + 1), std::memory_order_acq_rel)) {
      release_text(*slot);
      *slot = const_cast<char*>(text);
      return;
    }
  }
  Assign(slot, text, kStrMaxLength);
}

void CrtHeapStrAllocator::Release(char** slot) {
  release_text(*slot);
  *slot = nullptr;
}

// Replaces the inclusive range first to last after clamping it to the text. For "abcdef" with
// insert "XY", 2 and 3 give "abXYef". A last below first - 1 is raised to it, so 2 and 0 insert
// without removing: "abXYcdef". A first beyond the end appends.
int CrtHeapStrAllocator::Splice(char** slot, const char* text, int length, const char* insert, int insertLength,
                                int first, int last) {
  const int c = bounded_length(text, length);
  const int d = bounded_length(insert, insertLength);
  if (first > c) first = c;
  if (first < 0) first = 0;
  if (last >= c) last = c - 1;
  if (last < first - 1) last = first - 1;
  const int tail = c - last - 1;
  // Built before the release below, since text or insert may lie in the text the slot now holds.
  char* t = new_text(text, first, insert, d, text ? text + last + 1 : nullptr, tail);
  if (t == nullptr) return 0;
  release_text(*slot);
  *slot = t;
  return first + d + tail;
}

unsigned CrtHeapStrAllocator::ShareCount(const char* text) {
  return std::atomic_ref<unsigned char>(*block_of(text)).load();
}

// One shared instance matters beyond convenience: CopyElements compares allocator pointers to
// decide whether texts can be shared rather than copied.
IStrAllocator* DefaultStrAllocator() {
  static CrtHeapStrAllocator allocator;
  return &allocator;
}

// ---------------------------------------------------------------- StrRef

StrRef::StrRef(char** s, IStrAllocator* a, int maxLength)
    : StrnRef(*s, *s ? maxLength : 0), slot(s), allocator(a) {}

// Without an allocator the slot only borrows t, which must then outlive its use there.
void StrRef::Assign(const char* t) {
  if (allocator)
    allocator->Assign(slot, t, kStrMaxLength);
  else
    *slot = const_cast<char*>(t);
  text = *slot;
}

// ---------------------------------------------------------------- StrVector

namespace {

// A thread's empty block has no allocator, so the default one stands in.
IAllocator* block_allocator_of(const BlockHolder& h) {
  IAllocator* a = h.block()->allocator;
  return a ? a : DefaultAllocator();
}

}  // namespace

StrVector::StrVector(int n, int maxLen, IStrAllocator* alloc, IAllocator* blockAllocator)
    : maxLength(maxLen), allocator(alloc) {
  if (n > 0 && refbuf_alloc(holder.slot(), sizeof(char*) * static_cast<uint64_t>(n),
                            blockAllocator ? blockAllocator : DefaultAllocator())) {
    data = static_cast<char**>(refbuf_data(holder.block()));
    if (data) {
      // Null marks a slot without a text. Assign and Share release the slot's old pointer, so it
      // must not start out as garbage.
      std::memset(data, 0, sizeof(char*) * static_cast<size_t>(n));
      count = n;
    }
  }
}

// The body runs before the holder member is destroyed, so the pointer array still exists while its
// texts are released.
StrVector::~StrVector() { ReleaseStrings(); }

bool StrVector::ArrayIsShared() const {
  // The second case is a nonzero count over the empty block: the pointers then live in storage
  // this vector does not own.
  return refbuf_is_shared(const_cast<BlockHolder&>(holder).slot()) ||
         (count > 0 && holder.block() == thread_empty_block());
}

void StrVector::ReleaseStrings() {
  // A pointer array counts as one holder of its texts however many vectors share it, so releasing
  // them here would pull them from under the others.
  if (allocator == nullptr || data == nullptr || ArrayIsShared()) return;
  for (int i = 0; i < count; ++i) allocator->Release(&data[static_cast<long>(i) * stride]);
}

// A changed count discards the contents and starts with null slots, whereas an equal count leaves
// everything in place. After a failed allocation the vector is empty.
bool StrVector::SetCount(int n, IAllocator* blockAllocator) {
  if (n == count) return true;
  ReleaseStrings();
  // Chosen before the holder is replaced, because the present block supplies the allocator.
  IAllocator* a = blockAllocator ? blockAllocator : block_allocator_of(holder);
  holder = BlockHolder();
  data = nullptr;
  count = 0;
  stride = 1;
  if (n <= 0) return true;
  if (!refbuf_alloc(holder.slot(), sizeof(char*) * static_cast<uint64_t>(n), a)) return false;
  data = static_cast<char**>(refbuf_data(holder.block()));
  if (data == nullptr) return false;
  std::memset(data, 0, sizeof(char*) * static_cast<size_t>(n));
  count = n;
  return true;
}

// Keeps the leading elements in a new array. If the old array is unshared, its pointers simply
// move and the share counts stay; going from 5 to 3 releases texts 3 and 4. If it is shared, the
// other vectors keep the old array, so each kept text gains a holder through Share.
bool StrVector::Resize(int n) {
  if (n < 0) n = 0;
  const bool shared = ArrayIsShared();
  maxLength = kStrMaxLength;
  if (!shared && n < count && allocator)
    for (int i = n; i < count; ++i) allocator->Release(&data[static_cast<long>(i) * stride]);
  const int kept = n < count ? n : count;
  BlockHolder fresh;
  char** fresh_data = nullptr;
  if (n > 0) {
    if (!refbuf_alloc(fresh.slot(), sizeof(char*) * static_cast<uint64_t>(n), block_allocator_of(holder)))
      return false;
    fresh_data = static_cast<char**>(refbuf_data(fresh.block()));
    if (fresh_data == nullptr) return false;
  }
  for (int i = 0; i < kept; ++i) {
    char* t = data[static_cast<long>(i) * stride];
    // Share releases whatever the slot held, so it has to be null first.
    fresh_data[i] = nullptr;
    if (shared && allocator && t)
      allocator->Share(&fresh_data[i], t);
    else
      fresh_data[i] = t;
  }
  for (int i = kept; i < n; ++i) fresh_data[i] = nullptr;
  // No ReleaseStrings here: the kept pointers have moved to the new array or still belong to the
  // other holders of the old one.
  holder = std::move(fresh);
  data = fresh_data;
  stride = 1;
  count = n;
  return true;
}

void StrVector::Share(const StrVector& other) {
  // Sharing with itself would release the texts that the vector goes on using.
  if (&other == this) return;
  ReleaseStrings();
  holder = other.holder;
  data = other.data;
  stride = other.stride;
  count = other.count;
  maxLength = other.maxLength;
  allocator = other.allocator;
}

// Overwrites the common leading elements and never changes the count. Texts of the same allocator
// are shared; those of another are copied, since its texts need not carry this allocator's count
// byte.
void StrVector::CopyElements(const StrVector& other) {
  const int n = count < other.count ? count : other.count;
  // Borrowed pointers may lack a terminator within the old limit, so the limit grows to the
  // source's.
  if (allocator == nullptr && other.maxLength > maxLength) maxLength = other.maxLength;
  for (int i = 0; i < n; ++i) {
    char** slot = &data[static_cast<long>(i) * stride];
    const char* t = other.At(i);
    if (allocator == nullptr)
      *slot = const_cast<char*>(t);
    else if (allocator == other.allocator)
      allocator->Share(slot, t);
    else if (t == nullptr)
      allocator->Release(slot);
    else
      allocator->Assign(slot, t, other.maxLength);
  }
}

void StrVector::Join(vstring& out, const char* prefix, const char* suffix, bool quote) const {
  out = "";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += " ";
    const char* t = At(i);
    const int n = bounded_length(t, maxLength);
    // A null element or a text that reaches maxLength without a zero gets no prefix or suffix.
    // With maxLength 4, "(" and ")", "ab" becomes "(ab)" but "abcd" stays bare.
    const bool terminated = t != nullptr && (n < maxLength || maxLength == kStrMaxLength);
    vstring item;
    if (terminated) {
      item = vstring(prefix ? prefix : "") + vstring(t, n) + (suffix ? suffix : "");
    } else {
      item = vstring(t, n);
    }
    if (quote) item.surroundForMult();
    out += item;
  }
}

int StrVector::MaxLength(const IntVector* index) const {
  int best = 0;
  const int n = index ? index->count : count;
  for (int i = 0; i < n; ++i) {
    const int len = bounded_length(At(index ? (*index)[i] : i), maxLength);
    if (len > best) best = len;
  }
  return best;
}

// ---------------------------------------------------------------- StrnVector

StrnVector::StrnVector(int n, int w, IAllocator* blockAllocator) : width(w) {
  // Both factors are widened before multiplying, since 100000 rows of 100000 bytes would overflow
  // an int.
  if (n > 0 && w > 0 &&
      refbuf_alloc(holder.slot(), static_cast<uint64_t>(n) * static_cast<uint64_t>(w),
                   blockAllocator ? blockAllocator : DefaultAllocator())) {
    data = static_cast<char*>(refbuf_data(holder.block()));
    if (data) count = n;
  }
  Clear();
}

void StrnVector::Clear() {
  if (data == nullptr || width <= 0) return;
  // One zero byte empties a slot for StrnRef; the bytes behind it are left as they are.
  for (int i = 0; i < count; ++i) Slot(i)[0] = '\0';
}

void StrnVector::Share(const StrnVector& other) {
  holder = other.holder;
  width = other.width;
  data = other.data;
  count = other.count;
}

// Without dstIndex every row of this vector is written, so the source or srcIndex must supply
// count rows. With dstIndex {4, 1} and srcIndex {0, 2}, row 4 takes source row 0 and row 1 takes
// source row 2. Index values are not range-checked here.
void StrnVector::CopyFrom(const IntVector* dstIndex, const StrnVector& source, const IntVector* srcIndex) {
  if (dstIndex == nullptr) {
    for (int i = 0; i < count; ++i)
      StrnRef::CopyInto(Slot(i), width, source.At(srcIndex ? (*srcIndex)[i] : i));
    return;
  }
  const int n = srcIndex ? dstIndex->count : source.count;
  for (int i = 0; i < n && i < dstIndex->count; ++i)
    StrnRef::CopyInto(Slot((*dstIndex)[i]), width, source.At(srcIndex ? (*srcIndex)[i] : i));
}

int StrnVector::MaxLength(const IntVector* index) const {
  int best = 0;
  const int n = index ? index->count : count;
  for (int i = 0; i < n; ++i) {
    const int len = At(index ? (*index)[i] : i).Length();
    if (len > best) best = len;
  }
  return best;
}

// The new width is the longest selected length, so the longest texts fill their slots without a
// terminator. If the selected texts are all empty, the width is 0 and out has no data and count 0.
// out must be a different vector, as its storage is replaced before the copy.
void StrnVector::Compact(StrnVector& out, const IntVector* index, IAllocator* blockAllocator) const {
  const int w = MaxLength(index);
  const int n = index ? index->count : count;
  out = StrnVector(n, w, blockAllocator);
  if (out.data != nullptr) out.CopyFrom(nullptr, *this, index);
}

bool StrnVector::SetSize(int n, int w) {
  StrnVector fresh(n, w, block_allocator_of(holder));
  // The constructor reports no failure itself, so the block's recorded size is compared with the
  // bytes requested.
  if (fresh.holder.block()->size != static_cast<uint64_t>(n) * static_cast<uint64_t>(w) ||
      (n > 0 && w > 0 && fresh.data == nullptr))
    return false;
  const int kept = count < n ? count : n;
  for (int i = 0; i < kept; ++i) StrnRef::CopyInto(fresh.Slot(i), w, At(i));
  // The constructor leaves the count at 0 for width 0, but the rows must still be counted here.
  fresh.count = n;
  Share(fresh);
  return true;
}

// Accepts texts of at most 50 bytes and 5 words that average at most 30 bytes and 3 words. Without
// out, a single blank text rejects the column; with it, blanks are tolerated and their number is
// returned there.
bool StrnVector::LooksLikeLabels(const IntVector* index, int* out) const {
  const int n = index ? index->count : count;
  int i = 0, leading = 0;
  auto at = [&](int k) { return At(index ? (*index)[k] : k); };
  if (out)
    while (i < n && at(i).Length() == 0) ++i, ++leading;
  long lengthTotal = 0, wordTotal = 0, blanks = 0;
  for (; i < n; ++i) {
    const StrnRef s = at(i);
    const int len = s.Length();
    lengthTotal += len;
    if (len > 50) return false;
    const int words = s.WordCount();
    if (words > 5) return false;
    if (words > 0) {
      wordTotal += words;
    } else {
      ++blanks;
      if (out == nullptr) return false;
      // Gives up early once blanks outnumber the words seen, but only after more than 100 words.
      if (blanks > wordTotal && wordTotal > 100) return false;
    }
  }
  // Averages are taken over the non-blank texts. For 10 rows with 2 leading empties and 1 later
  // one, m is 7, so 210 bytes in total pass and 211 do not. With m at 0 there is nothing to
  // average and the column is accepted.
  const long m = n - leading - blanks;
  if (m > 0 && (static_cast<double>(lengthTotal) / m > 30 || static_cast<double>(wordTotal) / m > 3))
    return false;
  if (out) *out = static_cast<int>(leading + blanks);
  return true;
}

int StrnVector::PrefixFilter(IntVector& out, const char* text, const IntVector& in, bool caseless, int rowLo,
                             int rowHi, bool compact) const {
  // out is enlarged but never shrunk, so the return value, not out.count, tells how many entries
  // are valid.
  if (out.count < in.count) out.SetSize(in.count);
  int kept = 0;
  if (text == nullptr || text[0] == '\0') {
    for (int i = 0; i < in.count; ++i) {
      const int r = in[i];
      // Both ends of the window must be existing rows. With count 10, rowLo -1 and rowHi 1, rows 1
      // to 8 pass while 0 and 9 fail. Without compact, a failing row becomes NA so that positions
      // still match those of in.
      const bool inside = r + rowLo >= 0 && r + rowHi < count && r + rowHi >= 0 && r + rowLo < count;
      if (inside)
        out[kept++] = r;
      else if (!compact)
        out[kept++] = kIntNA;
    }
    return kept;
  }
  const int tl = static_cast<int>(std::strlen(text));
  for (int i = 0; i < in.count; ++i) {
    const int r = in[i];
    // Unlike the empty-text case, rejected rows are dropped here whatever compact says.
    if (r < 0 || r >= count) continue;
    const StrnRef s = At(r);
    // Also keeps the byte loop below inside the slot.
    if (s.Length() < tl) continue;
    bool match = true;
    for (int k = 0; k < tl && match; ++k) {
      const unsigned char a = static_cast<unsigned char>(s.text[k]), b = static_cast<unsigned char>(text[k]);
      match = caseless ? std::tolower(a) == std::tolower(b) : a == b;
    }
    if (match) out[kept++] = r;
  }
  return kept;
}

// ---------------------------------------------------------------- lagged views

bool lag_view_valid(int obs, int lag, int count, const ILagValidity* validity) {
  // Lag 0 is accepted without looking at obs or count. Otherwise a validity object decides alone,
  // and the range test serves only when there is none: with count 10 and lag -1, obs 0 maps to -1
  // and fails, while obs 9 maps to 8 and passes.
  if (lag == 0) return true;
  if (validity) return validity->Accepts(obs, lag);
  const long j = static_cast<long>(obs) + lag;
  return j >= 0 && j < count;
}

// The holder stays unset, so the series must outlive the view. With lag -2 and width 8, data lies
// 16 bytes before base and At(2) is the first slot; rows that fail IsValid must not be read, which
// Key ensures.
StrnVectorL::StrnVectorL(char* base, int w, int n, int l, const ILagValidity* v) : lag(l), validity(v) {
  width = w;
  count = n;
  data = base ? base + static_cast<long>(l) * w : nullptr;
}

bool StrnVectorL::IsValid(int obs) const { return lag_view_valid(obs, lag, count, validity); }

// The column is borrowed in the same way, so element obs of the view is element obs + lag of the
// column.
DblVectorL::DblVectorL(double* column, int n, int l, const ILagValidity* v)
    : DblVector(column ? column + l : nullptr, n, 1), lag(l), validity(v) {}

bool DblVectorL::IsValid(int obs) const { return lag_view_valid(obs, lag, count, validity); }
