/*
 * Checks that cached_file reports a loaded file's 24 bytes, that a committed three-byte rewrite
 * leaves no old tail on disk, and that a write to a read-only instance leaves the file alone.
 */
#include "libs/common/files/cached_file.h"

#include <gtest/gtest.h>

#include "libs/common/streams/tests/stream_test_support.h"

namespace tabrix::common {
namespace {

using namespace testing_support;

work_string ws(const std::string& s) { return work_string(std::string_view(s)); }

TEST(CachedFile, LoadsAndWritesBackAtomically) {
  scratch_folder dir;
  const std::string path = dir.file("c.txt");
  write_bytes(path, "old content that is long");
  {
    cached_file c(ws(path), 0, 1);
    EXPECT_EQ(c.size(), 24);
    // Emptying comes first, since three bytes over 24 could leave old ones behind.
    c.set_size(0);
    c.seek_to(0);
    c.write("new", 3);
    c.commit();
  }
  EXPECT_EQ(read_bytes(path), "new");
  {
    cached_file r(ws(path), 0, 0);
    r.write("zzz", 3);  // read-only: never written back
  }
  EXPECT_EQ(read_bytes(path), "new");
}

}  // namespace
}  // namespace tabrix::common
