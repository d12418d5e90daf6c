#pragma once
// Export of the current page's series to a foreign dataset: the body of WFSAVE and PAGESAVE for
// the dataset library's formats. A file is written under a temporary name in its folder and
// renamed over the target only when the whole write succeeded, so a failed export leaves a file
// that was there as it was and leaves no file that was not.
#include "core/options/command_options.h"
#include "data/datasets/dataset_options.h"
#include "data/datasets/foreign_file_target.h"
#include "data/workfile/workfile_io.h"
#include "platform/tabrixcommon/vstring.h"

// WFSAVE and PAGESAVE: the dataset words of an export, then the workfile writer's words (whose
// mode=create the export's MODE choices hold already). PROMPT (the save dialog) is accepted and
// not acted on: a console run shows no dialog.
inline constexpr OptionSpec kSaveCommandSpecs[] = {{.name = "prompt"}};
inline constexpr const OptionTable* kSaveCommandIncludes[] = {&kDatasetOptions, &kWorkfileSaveOptions};
inline constexpr OptionTable kSaveCommandOptions{kSaveCommandSpecs, kSaveCommandIncludes};

// Where a save goes.
enum class SaveTarget { kWorkfile, kKeyedWorkfile, kForeignDataset };

// The target of a save by the TYPE option (filled against kSaveCommandOptions) and the
// target's extension: "wf1" a workfile, "wf2" or "json" the keyed form, a dataset-library format
// (or "csv") a foreign dataset; without a type the extension decides. False with error 1401,
// naming the option, for a type that names nothing a save writes.
bool save_target_of(const vstring& target, const CommandOptions& options, SaveTarget& out);

// datasetText: the file name or data source (and @-keywords) as typed; options: filled against
// a table that includes kDatasetOptions. *flag20 (when given) receives bit 20 of the format's
// flags. Errors stay pending.
void export_foreign_dataset(const vstring& datasetText, const CommandOptions& options, bool* flag20,
                            vstring* resultText = nullptr);
