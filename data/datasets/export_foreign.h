#pragma once
// Export of the current page's series to a foreign dataset: the body of WFSAVE and PAGESAVE for
// the dataset library's formats. A file is written under a temporary name in its folder and
// renamed over the target only when the whole write succeeded, so a failed export leaves a file
// that was there as it was and leaves no file that was not.
#include <string>
#include <vector>

#include "data/datasets/foreign_file_target.h"
#include "platform/tabrixcommon/vstring.h"

// Whether a save of target with the TYPE option's keyword goes to a foreign dataset: the keyword
// names a dataset-library format, or without one the name's extension does.
bool names_foreign_dataset(const vstring& target, const vstring& typeKeyword);

// datasetText: the file name or data source (and @-keywords) as typed; words: the option words.
// *flag20 (when given) receives bit 20 of the format's flags. Errors stay pending.
void export_foreign_dataset(const vstring& datasetText, const std::vector<std::string>& words, bool* flag20,
                            vstring* resultText = nullptr);
