#include "libs/common/files/staged_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "libs/common/streams/tests/stream_test_support.h"

namespace tabrix::common {
namespace {

using namespace testing_support;

// Lowers the file-size limit so that writes past it fail (EFBIG), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskScope() { ::umask(saved_); }

 private:
  mode_t saved_;
};

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class StagedFileTest : public testing::Test {
 protected:
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    return names;
  }
  scratch_folder dir;
};

TEST_F(StagedFileTest, TemporaryIsAHiddenSiblingWithTheTargetsExtension) {
  const std::string target = dir.file("report.csv");
  StagedFile file;
  ASSERT_TRUE(file.open(target, FileAccess::LikeTarget));
  const std::filesystem::path temp(file.path());
  EXPECT_EQ(temp.parent_path(), std::filesystem::path(dir.path()));
  EXPECT_EQ(temp.filename().string().rfind(".report.", 0), 0u) << temp;
  EXPECT_EQ(temp.extension(), ".csv");
  EXPECT_EQ(mode_of(file.path()), 0600u);  // nobody else reads it while it is written
  ASSERT_TRUE(file.write("a,b\n"));
  EXPECT_FALSE(std::filesystem::exists(target));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(read_bytes(target), "a,b\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"report.csv"});
}

TEST_F(StagedFileTest, ReplacesThroughDescriptorStreamAndWholeContents) {
  const std::string target = dir.file("settings.ini");
  write_bytes(target, "old");
  {
    StagedFile file;
    ASSERT_TRUE(file.open(target, FileAccess::OwnerOnly));
    std::FILE* out = file.stream();
    ASSERT_NE(out, nullptr);
    std::fputs("from a stream", out);
    EXPECT_EQ(read_bytes(target), "old");
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(read_bytes(target), "from a stream");
  ASSERT_TRUE(replace_file_contents(target, "whole", FileAccess::OwnerOnly));
  EXPECT_EQ(read_bytes(target), "whole");
  ASSERT_TRUE(replace_file_contents(target, "", FileAccess::OwnerOnly));
  EXPECT_EQ(read_bytes(target), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"settings.ini"});
}

// Every way a replacement can fail before the rename leaves the old file as it was and no
// temporary behind.
TEST_F(StagedFileTest, FailuresKeepTheOldFile) {
  const std::string target = dir.file("data.wf1");
  write_bytes(target, "old content");
  std::string error;
  {
    FileSizeLimit limit(4);
    EXPECT_FALSE(replace_file_contents(target, std::string(4096, 'x'), FileAccess::LikeTarget, &error));
  }
  EXPECT_NE(error.find("cannot write " + target), std::string::npos) << error;
  EXPECT_EQ(read_bytes(target), "old content");
  EXPECT_EQ(entries(), std::vector<std::string>{"data.wf1"});

  // A writer that stops half way (an exception, a crash of the save) never commits.
  try {
    StagedFile file;
    ASSERT_TRUE(file.open(target, FileAccess::LikeTarget));
    ASSERT_TRUE(file.write("half"));
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(read_bytes(target), "old content");
  EXPECT_EQ(entries(), std::vector<std::string>{"data.wf1"});

  // The rename fails: a folder stands where the file goes.
  std::filesystem::create_directories(dir.file("folder.wf1/inside"));
  EXPECT_FALSE(replace_file_contents(dir.file("folder.wf1"), "x", FileAccess::LikeTarget, &error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists(dir.file("folder.wf1/inside")));

  // No temporary can be made: a missing folder, a file in place of the folder, a read-only
  // folder (which binds only a user without the override of root).
  EXPECT_FALSE(replace_file_contents(dir.file("no/such/folder/x.ini"), "x", FileAccess::OwnerOnly, &error));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_NE(error.find("cannot create a temporary file beside"), std::string::npos) << error;
  EXPECT_FALSE(replace_file_contents(target + "/x.ini", "x", FileAccess::OwnerOnly));
  EXPECT_EQ(errno, ENOTDIR);
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(replace_file_contents(target, "new", FileAccess::LikeTarget));
    EXPECT_EQ(errno, EACCES);
    ::chmod(dir.path().c_str(), 0755);
  }
  EXPECT_EQ(read_bytes(target), "old content");
  EXPECT_EQ(entries().size(), 2u);  // data.wf1 and folder.wf1
}

TEST_F(StagedFileTest, PermissionsFollowTheAccessAsked) {
  UmaskScope mask(027);
  const struct {
    const char* name;
    int existing_mode;  // -1: no file yet
    FileAccess access;
    mode_t expected;
  } cases[] = {
      {"secret.ini", 0644, FileAccess::OwnerOnly, 0600},
      {"new-secret.ini", -1, FileAccess::OwnerOnly, 0600},
      {"shared.csv", 0664, FileAccess::LikeTarget, 0664},
      {"locked.csv", 0444, FileAccess::LikeTarget, 0444},
      {"new.csv", -1, FileAccess::LikeTarget, 0640},  // a new file under the umask
  };
  for (const auto& c : cases) {
    const std::string target = dir.file(c.name);
    if (c.existing_mode >= 0) {
      write_bytes(target, "old");
      ::chmod(target.c_str(), static_cast<mode_t>(c.existing_mode));
    }
    ASSERT_TRUE(replace_file_contents(target, "new", c.access)) << c.name;
    EXPECT_EQ(mode_of(target), c.expected) << c.name;
    EXPECT_EQ(read_bytes(target), "new") << c.name;
  }
}

TEST_F(StagedFileTest, CommitWithoutReplacingRefusesATargetThatAppeared) {
  const std::string target = dir.file("fresh.txt");
  StagedFile file;
  ASSERT_TRUE(file.open(target, FileAccess::LikeTarget));
  ASSERT_TRUE(file.write("mine"));
  write_bytes(target, "theirs");
  EXPECT_FALSE(file.commit(false));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(read_bytes(target), "theirs");
  EXPECT_EQ(entries(), std::vector<std::string>{"fresh.txt"});
}

// Writers that open files by name: one creates the reserved file itself, another writes its
// own file and renames it over the temporary; both are synced and renamed as they left it.
TEST_F(StagedFileTest, WritersThatOpenTheTemporaryByName) {
  UmaskScope mask(022);
  const std::string target = dir.file("export.sav");
  write_bytes(target, "old");
  ::chmod(target.c_str(), 0640);
  {
    StagedFile file;
    ASSERT_TRUE(file.reserve(target, FileAccess::LikeTarget));
    EXPECT_FALSE(std::filesystem::exists(file.path()));
    EXPECT_EQ(std::filesystem::path(file.path()).extension(), ".sav");
    write_bytes(file.path(), "created by the writer");
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(read_bytes(target), "created by the writer");
  EXPECT_EQ(mode_of(target), 0640u);
  {
    StagedFile file;
    ASSERT_TRUE(file.open(target, FileAccess::LikeTarget));
    const std::string own = dir.file("own.tmp");
    write_bytes(own, "renamed over the temporary");
    std::filesystem::rename(own, file.path());
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(read_bytes(target), "renamed over the temporary");
  {
    StagedFile file;  // a writer that failed and left nothing
    ASSERT_TRUE(file.reserve(target, FileAccess::LikeTarget));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(errno, ENOENT);
  }
  EXPECT_EQ(read_bytes(target), "renamed over the temporary");
  EXPECT_EQ(entries(), std::vector<std::string>{"export.sav"});
}

TEST_F(StagedFileTest, CopiesStartFromTheSourcesBytes) {
  const std::string target = dir.file("book.wf1");
  const std::string backup = dir.file("book.~f1");
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
  write_bytes(target, bytes);
  ASSERT_TRUE(replace_file_with_copy(backup, target, FileAccess::LikeTarget));
  EXPECT_EQ(read_bytes(backup), bytes);

  // An update: the copy of the target, positioned at its start, takes the changes.
  StagedFile file;
  ASSERT_TRUE(file.open(target, FileAccess::LikeTarget));
  ASSERT_TRUE(file.copy_from(target));
  ASSERT_TRUE(file.write("HEAD"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(read_bytes(target), "HEAD" + bytes.substr(4));

  std::string error;
  EXPECT_FALSE(replace_file_with_copy(backup, dir.file("missing.wf1"), FileAccess::LikeTarget, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  EXPECT_EQ(read_bytes(backup), bytes);
  EXPECT_EQ(entries().size(), 2u);
}

}  // namespace
}  // namespace tabrix::common
