#pragma once
// The options of IMPORTATTR, which sets the attributes of a page's objects from a table held as
// series on another page: the series that names the objects, the characters stripped from the
// ends of series names, and how the values meet the attributes the objects have.
#include <string>

#include "core/options/command_options.h"

inline constexpr OptionSpec kAttributeImportOptionSpecs[] = {
    {.name = "name", .form = OptionForm::Value},
    {.name = "trim"},  // strip ":"
    {.name = "trim", .form = OptionForm::Value},
    {.name = "mode", .form = OptionForm::Value, .value = OptionValueKind::Choice,
     .choices = "o overwrite u update m merge ms md"},
};
inline constexpr OptionTable kAttributeImportOptions{kAttributeImportOptionSpecs};

struct AttributeImportOptions {
  std::string nameSeries = "name";  // lower case
  std::string trim;                 // lower case
  int mode = 1;                     // 0 overwrite, 1 update, 2 merge favouring the source, 3 the destination

  // Reads options filled against a table that includes kAttributeImportOptions.
  void Read(const CommandOptions& options);
};
