#include "platform/settings/profile_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "platform/settings/tests/settings_test_folder.h"

namespace {

class ProfileWriteTest : public TempFolderTest {};

// Lowers the file-size limit so that writes past it fail (EFBIG), as a full disk would; restores
// it when it goes out of scope.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved_;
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

TEST_F(ProfileWriteTest, FailedWriteKeepsFileAndReadsOldValue) {
  const std::string path = Path("Tabrix32.ini");
  WriteText(path, "[Options]\nDateFormat=1\n");
  EXPECT_EQ(ProfileReadInt(path, "Options", "DateFormat", -1), 1);
  {
    FileSizeLimit limit(16);
    EXPECT_FALSE(ProfileWriteString(path, "Options", "Big", std::string(4096, 'y')));
  }
  EXPECT_EQ(ReadText(path), "[Options]\nDateFormat=1\n");
  EXPECT_FALSE(ProfileReadOptional(path, "Options", "Big").has_value());
}

// Settings may hold credentials: the file is the owner's alone, whatever it was before.
TEST_F(ProfileWriteTest, WrittenFilesAreOwnerOnly) {
  const std::string path = Path("Tabrix32.ini");
  WriteText(path, "[Options]\n");
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(ProfileWriteString(path, "Options", "Key", "value"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
