#pragma once
// The options of the command language's own commands that take any (command_dispatch_language.cpp;
// SHELL and SPAWN keep theirs in command_dispatch_shell.h). The others take none: kNoOptions.
#include <string_view>

#include "core/options/option_table.h"

// RNDSEED(type=kn4) seed: the generator's name is checked by the generator's own name reader.
inline constexpr OptionSpec kRndseedOptionSpecs[] = {{.name = "type", .form = OptionForm::Value}};
inline constexpr OptionTable kRndseedOptions{kRndseedOptionSpecs};

// RUN and EXEC take any option: the program reads its own (@OPTION, @HASOPTION, @EQUALOPTION,
// @GETOPTIONS). A whole number among them is also the run's error limit.
inline bool program_option_word(std::string_view) { return true; }
inline constexpr OptionTable kProgramRunOptions{.accepts = program_option_word};

// LOGEVAL accepts any option and reads none, as the design says of it and of LOGCLOSE.
inline bool log_evaluation_option_word(std::string_view) { return true; }
inline constexpr OptionTable kLogEvaluationOptions{.accepts = log_evaluation_option_word};

// WINNORMAL, WINMAXIMIZE, WINMINIMIZE and WINRESTORE: Q or QUICK skips the windows' animation.
// The terminal has no windows to show, so it changes nothing here.
inline constexpr OptionSpec kWindowShowOptionSpecs[] = {{.name = "quick", .spellings = "q"}};
inline constexpr OptionTable kWindowShowOptions{kWindowShowOptionSpecs};
