/*
 * Turns the text arguments of a command into a generator kind and a 32-bit seed for the pool. The
 * kind is applied before the argument is parsed, and the seed is set last. The argument goes to
 * the registered evaluator, or to a plain decimal parser while none is registered.
 */
#include "core/distributions/rndseed_command.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "core/distributions/dist_checks.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;

namespace {

std::atomic<RndseedEvaluator> g_evaluator{nullptr};

bool literal_integer(const std::string& text, int64_t& value) {
  const std::string t = trim_white_space(text);
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // An empty text leaves *end at 0 as a full parse does, so it needs its own test; "12abc" stops
  // at the a and is rejected.
  if (t.empty() || *end != 0 || errno == ERANGE) {
    SetError(kErrIntegerExpected);
    return false;
  }
  value = v;
  return true;
}

}  // namespace

void rndseed_set_evaluator(RndseedEvaluator evaluator) { g_evaluator.store(evaluator); }

void rndseed_command(const std::optional<std::string>& generator, const std::string& args) {
  if (generator) {
    int kind;
    if (!rndgen_parse_name(*generator, kind)) {
      SetError(kErrGeneratorType);
      return;
    }
    rndgen_pool_create(kind);
  }

  const std::string text = trim_white_space(args);
  int32_t seed;
  size_t word_end = 0;
  while (word_end < text.size() && !std::isspace(static_cast<unsigned char>(text[word_end]))) word_end++;
  // Only the first word is compared, so "* x" counts as "*" but "*5" is evaluated.
  if (text.empty() || text.compare(0, word_end, "*") == 0) {
    seed = rndgen_seed_value();
  } else {
    int64_t value = 0;
    const RndseedEvaluator evaluate = g_evaluator.load();
    if (!(evaluate ? evaluate(text, value) : literal_integer(text, value))) return;
    if (ErrorCode() != 0) return;
    // Keeps the low 32 bits: 4294967297 becomes 1.
    seed = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
  }
  rndgen_pool_seed(seed);
}
