#pragma once
// A zip package built in memory part by part and written to its file in one atomic replace,
// so a failed save leaves any older file as it was. Used by the XLSX writer.
#include <string>
#include <utility>
#include <vector>

class ZipPackage {
public:
  void AddPart(const std::string& name, std::string contents) { parts_.emplace_back(name, std::move(contents)); }
  // Deflates every part into a zip archive and replaces path with it. False with why set on
  // failure; the target is then unchanged.
  bool Save(const std::string& path, std::string& why) const;

private:
  std::vector<std::pair<std::string, std::string>> parts_;
};
