#pragma once
// Settings that several keys name ("c", "convergence", "converge", "conv"): the value of the
// first key, in the order given, that is written with a value.
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/options/command_options.h"

inline std::string first_written_value(const CommandOptions& options, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    std::string v = options.Value(key);
    if (!v.empty()) return v;
  }
  return std::string();
}
