#pragma once
// CloudPathFile: a path that file readers and writers accept as given, standing for the local
// file to read or write. A cloud-storage path ("<provider>/folder/file") needs a cloud provider,
// which this build does not have: it is refused with a clear error; plain paths are their own
// local file.
#include <string>

class CloudPathFile {
public:
  CloudPathFile(const std::string& path, bool upload, bool download);

  const std::string& Path() const { return path_; }
  bool WasQuoted() const { return quoted_; }
  bool IsCloud() const { return cloud_; }
  // The file to open; empty with error 998 pending for a cloud path.
  std::string LocalPath() const;
  // Before writing: true (nothing to confirm for a local file); false with the error pending
  // for a cloud path.
  bool PrepareWrite();
  // After writing: the upload result, -1 when there is nothing to upload.
  int Commit() { return -1; }

private:
  std::string path_;
  bool quoted_ = false;
  bool cloud_ = false;
  bool upload_;
  bool download_;
};

// Whether the path names a cloud-storage location: "<provider>" at its start.
bool is_cloud_path(const std::string& path);

// Drops the local cached copy of a cloud file. This build keeps no cloud cache: a cloud path is
// refused as every cloud access is (false, error pending); any other path has nothing cached.
bool clear_cloud_cache_entry(const std::string& path);
