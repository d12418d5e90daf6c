// String columns: the packed block of the binary form, texts across chunk boundaries, empty
// columns, and headers or counts a file cannot hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/string_columns.h"
#include "core/objects/workio_file.h"

namespace {

class StringColumns : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  // Writes a column through a binary file in memory and returns the file with the entry.
  std::shared_ptr<MemoryByteStream> Write(const std::vector<const char*>& texts, ObjEntry& entry) {
    StrVector column(static_cast<int>(texts.size()), kStrMaxLength, &allocator);
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i]) column.Ref(static_cast<int>(i)).Assign(texts[i]);
    auto stream = std::make_shared<MemoryByteStream>();
    workIOFile file(stream, workIOFile::kCreate, 2, 0, nullptr, nullptr, 0);
    EXPECT_TRUE(write_string_column(column, file, entry));
    // Listed in the object table, as the record of a page object would be.
    NobEntry listed;
    static_cast<ObjEntry&>(listed) = entry;
    listed.SetName("S");
    file.AddTableEntry(listed);
    file.WriteTable();
    file.Finish();
    EXPECT_EQ(ErrorCode(), 0);
    return stream;
  }
  std::vector<std::string> Read(const std::shared_ptr<MemoryByteStream>& stream, const ObjEntry&) {
    workIOFile file(std::make_shared<MemoryByteStream>(stream->bytes()), workIOFile::kRead, 0, 0, nullptr, nullptr,
                    0);
    const ObjEntry entry = file.GetEntry(1);
    diskBuffer buffer;
    StrVector column(0, kStrMaxLength, &allocator);
    std::vector<std::string> out;
    if (!buffer.Attach(entry, file) || !read_string_column(column, buffer)) return out;
    for (int i = 0; i < column.count; ++i) out.push_back(column.At(i) ? column.At(i) : "<null>");
    return out;
  }
  CrtHeapStrAllocator allocator;
};

TEST_F(StringColumns, PackedBlockOfTheBinaryForm) {
  ObjEntry entry;
  auto stream = Write({"ab", "", "abc"}, entry);
  ASSERT_EQ(entry.extraLength, 7u);
  const std::vector<uint8_t>& bytes = stream->bytes();
  const size_t data = entry.position + entry.length - entry.extraLength;
  const std::vector<uint8_t> block(bytes.begin() + static_cast<long>(data), bytes.begin() + static_cast<long>(data) + 7);
  EXPECT_EQ(block, (std::vector<uint8_t>{'a', 'b', 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(Read(stream, entry), (std::vector<std::string>{"ab", "<null>", "abc"}));
}

TEST_F(StringColumns, EmptyTextsAndLongColumnsAcrossChunks) {
  ObjEntry entry;
  auto empty = Write({"", nullptr, ""}, entry);
  EXPECT_EQ(entry.extraLength, 0u);
  EXPECT_EQ(Read(empty, entry), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
  // 1500 texts of 1 to 7 characters: many 4000-byte chunk boundaries fall inside texts.
  std::vector<std::string> texts;
  for (int i = 0; i < 1500; ++i) texts.push_back(std::string(1 + i % 7, static_cast<char>('a' + i % 26)));
  std::vector<const char*> pointers;
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  ObjEntry longEntry;
  auto stream = Write(pointers, longEntry);
  EXPECT_EQ(Read(stream, longEntry), texts);
}

TEST_F(StringColumns, BadHeadersAreRefused) {
  ObjEntry entry;
  auto stream = Write({"ab", "cd"}, entry);
  std::vector<uint8_t> bytes = stream->bytes();
  // The row count (last header field) larger than the block can hold.
  bytes[entry.position + 16] = 9;
  auto damaged = std::make_shared<MemoryByteStream>(bytes);
  EXPECT_TRUE(Read(damaged, entry).empty());
  EXPECT_EQ(ErrorCode(), kErrInternal);
  ClearError();
  bytes = stream->bytes();
  bytes[entry.position] = 2;  // two dimensions
  EXPECT_TRUE(Read(std::make_shared<MemoryByteStream>(bytes), entry).empty());
  EXPECT_EQ(ErrorCode(), kErrInternal);
}

}  // namespace
