#pragma once
// The connection to a spreadsheet program driven by automation. No such program can be driven on
// this platform: connecting fails with error 1601 ("unable to load Excel library"), so the
// spreadsheet formats fall back to reading and writing the files themselves.
#include <string>

namespace tabrix::io {

class XLComConnection {
 public:
  // Raises 1601 naming "Excel".
  void Connect(bool may_start, int reference_mode);
  bool connected() const { return false; }
  // Nothing is held, so nothing is released.
  void Shutdown() {}
  // Every workbook operation needs a connection: raises 1601.
  bool OpenWorkbook(const std::string& path, bool legacy_format, bool create_if_missing, bool require_new,
                    bool attach_only, int update_links);
};

}  // namespace tabrix::io
