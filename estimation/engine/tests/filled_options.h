#pragma once
// Options filled against a table, as a command's would be before its readers run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/options/command_options.h"

// The words filled against the table; a refused word fails the test that asked.
inline CommandOptions filled_options(const std::vector<std::string>& words, const OptionTable& table) {
  CommandOptions options;
  EXPECT_TRUE(options.Fill(words, table, "LS")) << ErrorMessage().str();
  return options;
}
