#pragma once
// The jobs of the command-line switches that do more than print a text.
#include <ostream>
#include <string>

#include "app/shell/command_line.h"

class RegistryStore;

// Carries out the plan of a handled switch: prints its texts, does its job and returns the exit
// status of the process.
int carry_out_switch(const CommandLinePlan& plan, const std::string& version, RegistryStore& registry,
                   std::ostream& out, std::ostream& err);

// Updates the modification and access times of the file, creating it empty when it is missing
// (an existing file is never emptied); false with the reason in error otherwise.
bool touch_file(const std::string& path, std::string& error);
