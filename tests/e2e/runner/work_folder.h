#pragma once
// The folder a program runs in: made fresh for every run, so that runs in parallel, or one after
// another, never see each other's files and the source tree stays clean.
#include <filesystem>

namespace tabrix::e2e {

struct WorkFolder {
  std::filesystem::path root;      // removed and made again
  std::filesystem::path work;      // root/work: the current folder of the program
  std::filesystem::path settings;  // root/settings: the program's settings folder, empty
  std::filesystem::path temp;      // root/tmp: the program's temporary folder, empty
};

// Makes `root` afresh and fills its work folder with copies of everything in `fixtures` (when not
// empty) and of the programs (*.prg) in `programs`, so a program can RUN itself or a neighbour.
// Throws std::filesystem::filesystem_error on failure.
WorkFolder make_work_folder(const std::filesystem::path& root, const std::filesystem::path& fixtures,
                            const std::filesystem::path& programs);

}  // namespace tabrix::e2e
