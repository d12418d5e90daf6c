#pragma once
// The settings the expression engine reads while it evaluates (set by the options layer).
#include <atomic>

struct ExprSettings {
  // "Permissive Math Errors": codes 60, 64, 66, 67 and 111 give NA without an error.
  std::atomic<bool> permissiveMathErrors{false};
  // "Intel Op Code": the dispatch unit of the cost estimate (generated code preferred).
  std::atomic<bool> intelOpCode{true};
  // "Disable Genr Threading": assignments with random draws run sequentially.
  std::atomic<bool> disableGenrThreading{false};
};

ExprSettings& expr_settings();
