/*
 * Streams the parts, in the order they were added, through the zip library into a staged file,
 * which takes the target's place only at commit. Each return before the commit leaves the target
 * as it was and sets why.
 */
#include "output/filters/zip_package.h"

#include <zip.h>

#include "libs/common/files/staged_file.h"

bool ZipPackage::Save(const std::string& path, std::string& why) const {
  // The archive is written straight into the staged file beside the target.
  tabrix::common::StagedFile file;
  if (!file.open(path, tabrix::common::FileAccess::LikeTarget)) {
    why = file.error();
    return false;
  }
  bool ok = false;
  zipFile zf = zipOpen64(file.path().c_str(), APPEND_STATUS_CREATE);
  if (zf) {
    ok = true;
    for (const auto& [name, contents] : parts_) {
      zip_fileinfo info{};
      ok = zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, contents.size() >= 0xFFFFFFFFu) == ZIP_OK &&
           zipWriteInFileInZip(zf, contents.data(), static_cast<unsigned>(contents.size())) == ZIP_OK;
      // The call stands before "&& ok" so that the entry is closed even after a failed write.
      ok = zipCloseFileInZip(zf) == ZIP_OK && ok;
      if (!ok) break;
    }
    // Closing writes the archive's directory, so it must come before the commit.
    ok = zipClose(zf, nullptr) == ZIP_OK && ok;
  }
  if (!ok) {
    why = "the archive could not be written";
    return false;
  }
  if (!file.commit()) {
    why = file.error();
    return false;
  }
  return true;
}
