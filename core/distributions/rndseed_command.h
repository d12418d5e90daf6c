#pragma once
// The RNDSEED command: chooses the generator kind of all worker slots (the value of its TYPE
// option, "KN4", "KN", "MT4", "MT" or "LE", when it was given) and seeds slot i with seed + 10 i.
// Without an argument, or with "*", the seed comes from the clock. Errors go to the thread's
// error state (1610 for an unknown type, and then nothing changes).
#include <cstdint>
#include <optional>
#include <string>

// Evaluates the command's argument as an integer expression; false when it has set an error.
// The command language registers its expression evaluator at start-up; until then integer
// literals are accepted.
using RndseedEvaluator = bool (*)(const std::string& text, int64_t& value);
void rndseed_set_evaluator(RndseedEvaluator evaluator);

void rndseed_command(const std::optional<std::string>& generator, const std::string& args);
