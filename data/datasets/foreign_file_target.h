#pragma once
// The file a write into the dataset library produces: written under a hidden temporary sibling
// and renamed over the target only when the whole write succeeded, so a failed write leaves a
// file that was there as it was and leaves no file that was not. An update starts from a copy of
// the file as it is. Targets that are not files (databases, ODBC sources) pass through.
#include <string>

#include "data/datasets/dataset_options.h"
#include "libs/common/files/staged_file.h"

class ForeignFileTarget {
public:
  // For a file target: refuses (program) or asks (typed command) before replacing an existing
  // file in create mode, picks the sibling, copies the file for an update and points the
  // specification's source at the sibling. False with the error pending.
  bool Begin(DatasetSpec& spec);
  // After the write, with the dataset closed: on a pending error removes the sibling and puts
  // the target's name into the messages; otherwise renames the sibling over the target. The
  // specification names the target again. False with the error pending.
  bool Finish(DatasetSpec& spec);

private:
  bool isFile_ = false;
  std::string target_;
  tabrix::common::StagedFile staged_;
};
