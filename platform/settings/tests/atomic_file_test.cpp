/*
 * Checks that replacing a file either installs the whole new text or leaves the old one, with no
 * extra file in the folder. FileSizeLimit makes writes fail on demand, and the tests then compare
 * the bytes on disk and the file count. One test goes through the Profile functions, to cover
 * their cache as well.
 */
#include "platform/settings/atomic_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "platform/settings/profile_file.h"
#include "platform/settings/tests/settings_test_folder.h"

namespace {

class AtomicFileTest : public TempFolderTest {};

// Lowers the file-size limit so that writes past it fail (EFBIG), as a full disk would; restores
// it when it goes out of scope.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Past the limit the kernel sends SIGXFSZ, which ends the process by default; ignoring it lets
    // the write return an error instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved_;
    // Lowering the soft limit alone lets the destructor raise it again without privileges.
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

size_t FilesIn(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST_F(AtomicFileTest, ReplacesAndCreatesOwnerOnlyFiles) {
  const std::string path = Path("a.ini");
  ASSERT_TRUE(ReplaceFileAtomically(path, "one\n"));
  EXPECT_EQ(ReadText(path), "one\n");
  ASSERT_TRUE(ReplaceFileAtomically(path, "two\n"));
  EXPECT_EQ(ReadText(path), "two\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(FilesIn(folder_), 1u);  // no temporary file left behind
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFile) {
  const std::string path = Path("Tabrix32.ini");
  WriteText(path, "[Options]\nDateFormat=1\n");
  std::string error;
  {
    // The 4096 bytes cannot fit in 16; the inner block lifts the limit before the checks on the
    // file run.
    FileSizeLimit limit(16);
    EXPECT_FALSE(ReplaceFileAtomically(path, std::string(4096, 'x'), &error));
  }
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(ReadText(path), "[Options]\nDateFormat=1\n");
  EXPECT_EQ(FilesIn(folder_), 1u);
}

TEST_F(AtomicFileTest, FailedProfileWriteKeepsFileAndReadsOldValue) {
  const std::string path = Path("Tabrix32.ini");
  WriteText(path, "[Options]\nDateFormat=1\n");
  // This read fills the cache, so the last check shows that the failed edit did not stay in
  // memory.
  EXPECT_EQ(ProfileReadInt(path, "Options", "DateFormat", -1), 1);
  {
    FileSizeLimit limit(16);
    EXPECT_FALSE(ProfileWriteString(path, "Options", "Big", std::string(4096, 'y')));
  }
  EXPECT_EQ(ReadText(path), "[Options]\nDateFormat=1\n");
  EXPECT_FALSE(ProfileReadOptional(path, "Options", "Big").has_value());
}

TEST_F(AtomicFileTest, MissingFolderFails) {
  EXPECT_FALSE(ReplaceFileAtomically(Path("no/such/folder/x.ini"), "x"));
}

}  // namespace
