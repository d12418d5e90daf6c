/*
 * Keeps one process-wide pointer to the program's callback and looks it up again at each
 * common_callback() call, so an installed callback serves from the next request on. While the
 * pointer is null the default object answers; its scratch buffer and string ring are per thread,
 * so threads do not overwrite each other's texts. The pointer is not owned: a callback has to
 * outlive the time it is installed.
 */
#include "platform/tabrixcommon/common_callback.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

namespace {

// Serves the library when the program has installed no callback.
class DefaultCommonCallback final : public ITabrixCommonCallback {
public:
  int PendingErrorCode() override { return 0; }
  void SetErrorTextC(int, const char*, const char*) override {}
  void SetErrorText(int, const vstring&, const vstring&) override {}
  void SetError(int) override {}
  int ScratchCapacity() override { return static_cast<int>(scratch().size()) - 8; }
  char* ScratchText() override { return scratch().data(); }
  // Resizing to needed + 9 makes ScratchCapacity needed + 1, strictly above the request: 131040
  // does not pass the first test against the initial capacity of 131040 and leaves 131041. The
  // resize may move the buffer, so ScratchText has to be asked again afterwards. From 64000000 on
  // the answer is 0 and the buffer stays as it was.
  int ScratchReserve(int needed, int) override {
    if (needed < ScratchCapacity()) return 1;
    if (needed >= 64000000) return 0;
    scratch().resize(static_cast<size_t>(needed) + 9);
    return 1;
  }
  // Hands out slots 1 to 95, then 0, without clearing them; a reference keeps its text until the
  // same thread has made 96 more calls.
  vstring& TempVstring() override {
    thread_local std::unique_ptr<vstring[]> ring(new vstring[96]);
    thread_local int index = 0;
    if (++index >= 96) index = 0;
    return ring[index];
  }
  void* Allocate(size_t bytes) override { return std::malloc(bytes); }
  void Free(void* block) override { std::free(block); }
  void* Reallocate(void* block, size_t bytes) override { return std::realloc(block, bytes); }
  void GetSetting(const char*, vstring& out) override { out = ""; }
  double Evaluate(const char* text, bool* usesSeries) override {
    if (usesSeries) *usesSeries = false;
    return vstring(text).dval();
  }
  int GetACP() override { return 65001; }
  void CharLower(char* text) override {
    for (; text && *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
  }
  void CharUpper(char* text) override {
    for (; text && *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
  }
  bool IsCharAlpha(char c) override { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
  bool IsCharLower(char c) override { return std::islower(static_cast<unsigned char>(c)) != 0; }
  bool IsCharUpper(char c) override { return std::isupper(static_cast<unsigned char>(c)) != 0; }
  int CompareString(const char* a, const char* b) override {
    const int c = std::strcmp(a ? a : "", b ? b : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Works on the text of the path alone: the disk is not read and links are not followed.
  bool PathCanonicalize(const char* path, vstring& out) override {
    if (!path) return false;
    out = std::filesystem::path(path).lexically_normal().string();
    return true;
  }

private:
  static std::vector<char>& scratch() {
    thread_local std::vector<char> buffer(131040 + 8);
    return buffer;
  }
};

DefaultCommonCallback default_callback;
std::atomic<ITabrixCommonCallback*> installed{nullptr};

}  // namespace

void tabrixcommon_initialize(ITabrixCommonCallback* callback) { installed.store(callback); }

ITabrixCommonCallback& common_callback() {
  ITabrixCommonCallback* c = installed.load(std::memory_order_acquire);
  return c ? *c : default_callback;
}

ITabrixCommonCallback& default_common_callback() { return default_callback; }

vstring& common_temp_vstring() { return common_callback().TempVstring(); }
