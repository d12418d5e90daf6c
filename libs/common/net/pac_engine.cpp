/*
 * Evaluates a proxy script in a script heap that lives for one call. The helpers are installed
 * first, then the script's top level runs to define its functions, and last FindProxyForURL is
 * called with the URL and host. Each stage runs only if the one before succeeded, and its error
 * text is copied out before the heap is destroyed. Allocations go through callbacks that charge a
 * shared budget.
 */
#include "libs/common/net/pac_engine.h"

#include <duktape.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "libs/common/net/pac_helper_functions.h"

namespace tabrix::net {

namespace {

// Each block carries its size in front, so the heap total can be kept exact.
struct HeapBudget {
  // Sum of the requested sizes, without the headers; it never exceeds limit, so limit - used
  // cannot wrap around.
  size_t used = 0;
  size_t limit = 0;
};
// A header of the strictest alignment keeps the pointer behind it aligned for every standard type.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

void* budget_alloc(void* udata, duk_size_t size) {
  auto* budget = static_cast<HeapBudget*>(udata);
  if (size == 0 || size > budget->limit - budget->used) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  budget->used += size;
  return block + kBlockHeader;
}

void budget_free(void* udata, void* ptr) {
  if (!ptr) return;
  auto* budget = static_cast<HeapBudget*>(udata);
  unsigned char* block = static_cast<unsigned char*>(ptr) - kBlockHeader;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  budget->used -= size;
  std::free(block);
}

void* budget_realloc(void* udata, void* ptr, duk_size_t size) {
  if (!ptr) return budget_alloc(udata, size);
  if (size == 0) {
    budget_free(udata, ptr);
    return nullptr;
  }
  auto* budget = static_cast<HeapBudget*>(udata);
  unsigned char* block = static_cast<unsigned char*>(ptr) - kBlockHeader;
  size_t old_size;
  std::memcpy(&old_size, block, sizeof old_size);
  // Only growth is checked, so shrinking works even at the limit. A refusal leaves the old block
  // and its charge unchanged, as realloc callers expect.
  if (size > old_size && size - old_size > budget->limit - budget->used) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kBlockHeader));
  if (!grown) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  budget->used = budget->used - old_size + size;
  return grown + kBlockHeader;
}

// Errors outside a protected call leave the engine unusable; the sandbox reports the exit.
void engine_fatal(void*, const char*) { _exit(kPacEngineFatalExit); }

// Expects the error value on top of the stack and removes it; the text is copied first because the
// engine owns it.
std::string take_error(duk_context* ctx) {
  std::string text = duk_safe_to_string(ctx, -1);
  duk_pop(ctx);
  return text;
}

}  // namespace

bool evaluate_find_proxy_for_url(const std::string& script, const std::string& url, const std::string& host,
                                 size_t heap_limit, std::optional<int64_t> now_ms, std::string& answer,
                                 std::string& error) {
  HeapBudget budget;
  budget.limit = heap_limit;
  // The heap keeps a pointer to budget, so budget must outlive duk_destroy_heap, which still frees
  // through it.
  duk_context* ctx = duk_create_heap(budget_alloc, budget_realloc, budget_free, &budget, engine_fatal);
  if (!ctx) {
    error = "the script engine could not start";
    return false;
  }
  bool ok = install_pac_helper_functions(ctx, now_ms, error);
  if (ok) {
    duk_push_string(ctx, "proxy script");
    if (duk_pcompile_lstring_filename(ctx, 0, script.data(), script.size()) != 0 || duk_pcall(ctx, 0) != 0) {
      error = take_error(ctx);
      ok = false;
    } else {
      duk_pop(ctx);
    }
  }
  if (ok) {
    // A missing name pushes undefined, so there is one value to pop in either case.
    duk_get_global_string(ctx, "FindProxyForURL");
    if (!duk_is_function(ctx, -1)) {
      duk_pop(ctx);
      error = "the proxy script defines no function FindProxyForURL";
      ok = false;
    } else {
      duk_push_lstring(ctx, url.data(), url.size());
      duk_push_lstring(ctx, host.data(), host.size());
      if (duk_pcall(ctx, 2) != 0) {
        error = take_error(ctx);
        ok = false;
      } else if (!duk_is_string(ctx, -1)) {
        duk_pop(ctx);
        error = "FindProxyForURL did not answer a text";
        ok = false;
      } else {
        duk_size_t length = 0;
        const char* text = duk_get_lstring(ctx, -1, &length);
        // Copied by length before the pop, since the engine may release the string afterwards.
        answer.assign(text, length);
        duk_pop(ctx);
      }
    }
  }
  duk_destroy_heap(ctx);
  return ok;
}

}  // namespace tabrix::net
