/*
 * Tells cloud-storage paths from local ones and refuses cloud paths with a pending error. The
 * CloudPathFile constructor classifies the path once, and LocalPath, PrepareWrite and
 * clear_cloud_cache_entry then go by the stored flag.
 */
#include "lang/session_commands/cloud_path_file.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

void refuse(const std::string& path) {
  SetErrorText(kErrNamedMessage, vstring("Cloud storage locations such as " + path + " are not available in this version of Tabrix"),
               vstring());
}

}  // namespace

bool is_cloud_path(const std::string& path) { return path.size() > 2 && path[0] == '<' && path.find('>') != std::string::npos; }

CloudPathFile::CloudPathFile(const std::string& path, bool upload, bool download) : path_(path), upload_(upload), download_(download) {
  // Quotes go before the path is classified, since is_cloud_path looks for '<' as the first
  // character. The size test keeps a lone quote from counting as both ends.
  if (path_.size() >= 2 && path_.front() == '"' && path_.back() == '"') {
    path_ = path_.substr(1, path_.size() - 2);
    quoted_ = true;
  }
  cloud_ = is_cloud_path(path_);
}

std::string CloudPathFile::LocalPath() const {
  if (!cloud_) return path_;
  refuse(path_);
  return std::string();
}

bool CloudPathFile::PrepareWrite() {
  if (!cloud_) return true;
  upload_ = false;
  refuse(path_);
  return false;
}

bool clear_cloud_cache_entry(const std::string& path) {
  const CloudPathFile file(path, false, false);
  if (!file.IsCloud()) return true;
  refuse(file.Path());
  return false;
}
