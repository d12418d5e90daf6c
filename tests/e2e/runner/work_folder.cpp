/*
 * Wipes and rebuilds a run's folder tree, copies the fixtures and then the programs into its work
 * folder, and returns the resulting paths.
 */
#include "tests/e2e/runner/work_folder.h"

namespace fs = std::filesystem;

namespace tabrix::e2e {

WorkFolder make_work_folder(const fs::path& root, const fs::path& fixtures, const fs::path& programs) {
  fs::remove_all(root);
  fs::create_directories(root);
  // The program reports its folder by the path the system gives, links resolved.
  const fs::path base = fs::canonical(root);
  WorkFolder folder{base, base / "work", base / "settings", base / "tmp"};
  fs::create_directory(folder.work);
  fs::create_directory(folder.settings);
  fs::create_directory(folder.temp);
  if (!fixtures.empty()) fs::copy(fixtures, folder.work, fs::copy_options::recursive);
  // Only the top level of `programs` is scanned. A program named like a copied fixture makes
  // copy_file throw, since it does not overwrite by default.
  for (const fs::directory_entry& entry : fs::directory_iterator(programs))
    if (entry.is_regular_file() && entry.path().extension() == ".prg")
      fs::copy_file(entry.path(), folder.work / entry.path().filename());
  return folder;
}

}  // namespace tabrix::e2e
