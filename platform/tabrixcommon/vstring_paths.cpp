// File-name parts of vstring texts. Paths are POSIX; a '\\' also separates folders so that
// names written for other systems split the same way.
#include <string>

#include "platform/tabrixcommon/common_callback.h"
#include "platform/tabrixcommon/vstring.h"

namespace {

size_t name_start(const std::string& s) {
  const size_t p = s.find_last_of("/\\");
  return p == std::string::npos ? 0 : p + 1;
}

// Position of the extension's '.', npos when the file name has none (a leading dot of a
// hidden file is not an extension).
size_t ext_start(const std::string& s) {
  const size_t n = name_start(s);
  const size_t d = s.rfind('.');
  return (d == std::string::npos || d <= n) ? std::string::npos : d;
}

}  // namespace

vstring& vstring::GetPath() const {
  vstring& r = common_temp_vstring();
  r.str() = s_.substr(0, name_start(s_));
  return r;
}

vstring& vstring::GetExt() const {
  vstring& r = common_temp_vstring();
  const size_t e = ext_start(s_);
  r.str() = e == std::string::npos ? std::string() : s_.substr(e);
  return r;
}

vstring& vstring::stripPath() {
  s_.erase(0, name_start(s_));
  return *this;
}

vstring& vstring::stripExt() {
  const size_t e = ext_start(s_);
  if (e != std::string::npos) s_.resize(e);
  return *this;
}

vstring& vstring::stripPathAndExt() { return stripPath().stripExt(); }

vstring& vstring::insureExt(const char* ext) {
  if (!ext || !*ext || ext_start(s_) != std::string::npos) return *this;
  if (*ext != '.') s_ += '.';
  s_ += ext;
  return *this;
}

vstring& vstring::addPathIfNone() {
  if (s_.empty() || s_[0] == '/' || name_start(s_) != 0) return *this;
  vstring folder;
  common_callback().GetSetting("pTabrixIni->DefPath()", folder);
  if (folder.isNull()) return *this;
  if (folder.last() != '/') folder += '/';
  s_ = folder.str() + s_;
  return *this;
}

vstring& vstring::addPathAndExt(const char* ext) { return insureExt(ext).addPathIfNone(); }
