/*
 * Keeps one text buffer per thread, allocated on first use by whichever accessor runs first, so no
 * set-up call is needed.
 */
#include "core/base/number_text_scratch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/errors/scratch_strings.h"

namespace {

struct SecondScratch {
  std::unique_ptr<char[]> text;
  int32_t capacity = 0;

  void EnsureAllocated() {
    if (text) return;
    text.reset(new char[static_cast<size_t>(kSecondScratchInitialCapacity) + 8]);
    text[0] = '\0';
    capacity = kSecondScratchInitialCapacity;
  }
};

SecondScratch& this_thread_scratch() {
  thread_local SecondScratch scratch;
  scratch.EnsureAllocated();
  return scratch;
}

}  // namespace

char* second_scratch_text() { return this_thread_scratch().text.get(); }

int32_t second_scratch_capacity() { return this_thread_scratch().capacity; }

int32_t second_scratch_reserve(int32_t needed, int32_t grow) {
  SecondScratch& s = this_thread_scratch();
  if (needed < s.capacity) return 1;
  grow = std::max(grow, s.capacity / 4);
  // Added in 64 bits, since needed + grow can pass the int32_t range. At capacity 32768, needed
  // 40000 and grow 1000 give 40000 + 8192 = 48192.
  const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(needed) + grow, kScratchMaxCapacity);
  if (wanted <= needed) return 0;
  const auto capacity = static_cast<int32_t>(wanted);
  std::unique_ptr<char[]> fresh(new (std::nothrow) char[static_cast<size_t>(capacity) + 8]);
  if (!fresh) return 0;
  // The old buffer is released only after the copy, so a failed allocation leaves text and
  // capacity as they were.
  std::memcpy(fresh.get(), s.text.get(), static_cast<size_t>(s.capacity) + 8);
  s.text = std::move(fresh);
  s.capacity = capacity;
  return 1;
}
