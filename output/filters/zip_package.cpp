#include "output/filters/zip_package.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/settings/atomic_file.h"

bool ZipPackage::Save(const std::string& path, std::string& why) const {
  // The archive is built in a scratch file beside the target, then its bytes replace the
  // target through the atomic writer.
  std::string scratch = path + ".zipXXXXXX";
  const int fd = ::mkstemp(scratch.data());
  if (fd < 0) {
    why = "cannot create a file in the target folder";
    return false;
  }
  ::close(fd);
  bool ok = false;
  zipFile zf = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
  if (zf) {
    ok = true;
    for (const auto& [name, contents] : parts_) {
      zip_fileinfo info{};
      ok = zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, contents.size() >= 0xFFFFFFFFu) == ZIP_OK &&
           zipWriteInFileInZip(zf, contents.data(), static_cast<unsigned>(contents.size())) == ZIP_OK;
      ok = zipCloseFileInZip(zf) == ZIP_OK && ok;
      if (!ok) break;
    }
    ok = zipClose(zf, nullptr) == ZIP_OK && ok;
  }
  std::string bytes;
  if (ok) {
    std::ifstream in(scratch, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ok = !in.bad();
  }
  std::remove(scratch.c_str());
  if (!ok) {
    why = "the archive could not be written";
    return false;
  }
  return ReplaceFileAtomically(path, bytes, &why, FileAccess::LikeTarget);
}
