/*
 * Implements the common library's callback interface: errors and scratch memory go to the calling
 * thread's state through global helpers, while settings, evaluation, character and path requests
 * are answered here. Two atomic function pointers let other layers plug in an evaluator and a
 * settings reader at run time; until then built-in fallbacks answer.
 */
#include "core/errors/tabrixcommon_callback.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/scratch_strings.h"
#include "platform/tabrixcommon/na.h"

namespace {

std::atomic<TextEvaluator> text_evaluator{nullptr};
std::atomic<CommonSettingReader> setting_reader{nullptr};

class ProgramCommonCallback final : public ITabrixCommonCallback {
public:
  int PendingErrorCode() override { return ErrorCode(); }
  void SetErrorTextC(int code, const char* name, const char* detail) override {
    ::SetErrorText(code, vstring(name), vstring(detail));
  }
  // The :: picks the global function; unqualified, the name would find this member and recurse
  // without end.
  void SetErrorText(int code, const vstring& name, const vstring& detail) override {
    ::SetErrorText(code, name, detail);
  }
  void SetError(int code) override { ::SetError(code); }
  int ScratchCapacity() override { return scratch_capacity(); }
  char* ScratchText() override { return scratch_text(); }
  int ScratchReserve(int needed, int grow) override { return scratch_reserve(needed, grow); }
  vstring& TempVstring() override { return temp_vstring(); }
  void* Allocate(size_t bytes) override { return std::malloc(bytes); }
  void Free(void* block) override { std::free(block); }
  void* Reallocate(void* block, size_t bytes) override { return std::realloc(block, bytes); }
  // The text is emptied first, so a missing reader, or one that leaves it alone, yields an empty
  // text.
  void GetSetting(const char* key, vstring& out) override {
    out = "";
    if (CommonSettingReader reader = setting_reader.load()) reader(key, out);
  }
  // A blank text or an already pending error gives NA without raising anything new. Without an
  // evaluator, " 12 " is trimmed and gives 12. The flag is preset to false so that the early exits
  // leave it defined.
  double Evaluate(const char* text, bool* usesSeries) override {
    if (usesSeries) *usesSeries = false;
    vstring t(text);
    t.trim();
    if (t.isNull() || ErrorCode() != 0) return dNA;
    if (TextEvaluator evaluator = text_evaluator.load()) return evaluator(t.optr(), usesSeries);
    if (t.isNumber()) return t.dval();
    ::SetErrorText(kErrSyntax, "", "in \"" + t + "\"");
    return dNA;
  }
  int GetACP() override { return 65001; }
  // Only ASCII letters change, so the bytes of multibyte UTF-8 characters, all 0x80 or above, stay
  // as they are.
  void CharLower(char* text) override {
    for (; text && *text; ++text)
      if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text + 32);
  }
  void CharUpper(char* text) override {
    for (; text && *text; ++text)
      if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 32);
  }
  bool IsCharAlpha(char c) override { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  bool IsCharLower(char c) override { return c >= 'a' && c <= 'z'; }
  bool IsCharUpper(char c) override { return c >= 'A' && c <= 'Z'; }
  // Null counts as empty, the order follows the current C locale, and the result is reduced to -1,
  // 0 or 1.
  int CompareString(const char* a, const char* b) override {
    const int c = std::strcoll(a ? a : "", b ? b : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Works on the text alone, without looking at the disk: a/b/../c loses its b/.. part. A null
  // path leaves the output unchanged.
  bool PathCanonicalize(const char* path, vstring& out) override {
    if (!path) return false;
    out = std::filesystem::path(path).lexically_normal().string();
    return true;
  }
};

// Constant initialization makes the object ready before any static constructor runs, so such
// constructors may already use it.
constinit ProgramCommonCallback program_callback;

}  // namespace

ITabrixCommonCallback& tabrixcommonCallback = program_callback;

void set_text_evaluator(TextEvaluator evaluator) { text_evaluator.store(evaluator); }

void set_common_setting_reader(CommonSettingReader reader) { setting_reader.store(reader); }
