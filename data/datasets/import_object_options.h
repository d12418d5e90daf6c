#pragma once
// The options of IMPORTMAT, IMPORTSVEC and IMPORTTBL, which read a block of a file into one
// matrix, svector or table: the result's name and display name, whether it replaces an object of
// that name, the kinds of file they read, and the words of the dataset description.
#include "core/options/option_table.h"
#include "data/datasets/dataset_options.h"

// MODE and TYPE come before the description's words of those names, which these commands do not
// take. NOCACHE (the download cache of web addresses) is accepted and not acted on: this build
// keeps no cache.
inline constexpr OptionSpec kImportObjectSpecs[] = {
    {.name = "name", .form = OptionForm::Value},
    {.name = "display", .form = OptionForm::Value},
    // MODE (o, overwrite) and TYPE (text, html, excel, excelxml) are checked by the command,
    // which refuses other values with their own messages.
    {.name = "mode", .form = OptionForm::Value},
    {.name = "type", .spellings = "t", .form = OptionForm::Value},
    {.name = "nocache"},
};
inline constexpr const OptionTable* kImportObjectIncludes[] = {&kDatasetOptions};
inline constexpr OptionTable kImportObjectOptions{kImportObjectSpecs, kImportObjectIncludes};
