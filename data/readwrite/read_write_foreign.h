#pragma once
// The one driver of READ and WRITE: the options are set up from the command, the file is found
// and its kind decided (the extension over the option words), the options are checked, the
// target is prepared and the read or write loop runs. A write is gathered in memory and replaces
// the file in one step (a temporary file renamed over it), so a failed write leaves an existing
// file as it was and creates none.
#include <string>
#include <vector>

#include "data/readwrite/foreign_file_options.h"
#include "data/readwrite/foreign_target.h"

struct ForeignRunResult {
  std::vector<std::string> report;  // the READ.LOG lines and notes of shortened texts
  std::string path;                 // the file read or written
};

// text: the file name (quoted when it holds blanks; its case is kept) followed by the series
// list. words: the command's options, filled against kForeignFileOptions.
void read_write_foreign(ForeignTarget& target, ForeignFileOptions& options, bool write, const std::string& text,
                        const CommandOptions& words, ForeignRunResult& result);
