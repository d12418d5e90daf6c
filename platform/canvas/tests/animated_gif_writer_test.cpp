/*
 * The tests write GIF files to the temporary folder and read them back with a small decoder of
 * their own, so the writer is checked against the format and not against itself. decode walks the
 * blocks of a file, sub_blocks joins the chunks of a block's data, and lzw_decode expands those
 * into colour indices. picture makes repeatable input frames, and shown turns a decoded index back
 * into a colour to compare with what was sent. Files are decoded only after Close has succeeded.
 */
#include "platform/canvas/animated_gif_writer.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// What a plain GIF reader sees in a file: the screen size, the looping extension, and per frame
// its delay, colour table and decoded indices.
struct DecodedGif {
  int width = 0, height = 0;
  bool loops = false;
  bool trailer = false;
  struct Frame {
    int delay = 0;
    // -1 stands for a frame without a transparent entry.
    int transparent = -1;
    std::vector<std::uint8_t> table;  // red, green, blue
    std::vector<int> indices;
  };
  std::vector<Frame> frames;
};

// Each chunk is a length byte and that many data bytes, and a zero length ends the list. From 02
// AA BB 01 CC 00 this returns AA BB CC and moves the position on by six, past the zero.
std::vector<std::uint8_t> sub_blocks(const std::vector<std::uint8_t>& d, size_t* at) {
  std::vector<std::uint8_t> out;
  while (d.at(*at) != 0) {
    const size_t n = d[*at];
    out.insert(out.end(), d.begin() + static_cast<long>(*at) + 1, d.begin() + static_cast<long>(*at + 1 + n));
    *at += 1 + n;
  }
  ++*at;
  return out;
}

// The textbook decoder: the table grows by one entry per code after the first, the code size
// grows when the table fills its current width.
std::vector<int> lzw_decode(const std::vector<std::uint8_t>& data, int minSize) {
  // With a minimum size of 8, clear is 256, end is 257, the first new entry is 258 and codes start
  // 9 bits wide.
  const int clear = 1 << minSize, end = clear + 1;
  std::vector<std::vector<int>> table;
  std::vector<int> out, prev;
  int size = minSize + 1, bits = 0;
  std::uint32_t acc = 0;
  for (const std::uint8_t byte : data) {
    // Codes are packed lowest bits first and can straddle bytes, so a 9-bit code waits here until
    // the second byte has arrived.
    acc |= std::uint32_t{byte} << bits;
    bits += 8;
    while (bits >= size) {
      const int code = static_cast<int>(acc & ((1u << size) - 1));
      acc >>= size;
      bits -= size;
      if (code == clear) {
        table.clear();
        // The two extra entries hold the places of the clear and end codes, so that new entries
        // get the right numbers. The table is empty until the first clear code, and a stream that
        // starts otherwise throws in the at() below.
        for (int i = 0; i < clear + 2; ++i) table.push_back({i});
        size = minSize + 1;
        prev.clear();
        continue;
      }
      if (code == end) return out;
      std::vector<int> entry;
      // The first code after a clear has no predecessor, so it adds no entry.
      if (prev.empty()) {
        entry = table.at(static_cast<size_t>(code));
      } else if (code < static_cast<int>(table.size())) {
        entry = table[static_cast<size_t>(code)];
        // The new entry is the previous string plus the first index of the current one.
        std::vector<int> grown = prev;
        grown.push_back(entry.front());
        table.push_back(grown);
      } else {
        // The code may name the very entry being built, which can only be the previous string plus
        // its own first index. The indices 1 1 1 can arrive as 1, 258: when 258 is read, the table
        // still ends at 257, and the result is {1, 1}.
        entry = prev;
        entry.push_back(prev.front());
        table.push_back(entry);
      }
      out.insert(out.end(), entry.begin(), entry.end());
      prev = entry;
      // At 512 entries codes go from 9 to 10 bits; they never get wider than 12.
      if (static_cast<int>(table.size()) == (1 << size) && size < 12) ++size;
    }
  }
  return out;
}

DecodedGif decode(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DecodedGif g;
  EXPECT_EQ(std::string(d.begin(), d.begin() + 6), "GIF89a");
  g.width = d[6] | d[7] << 8;
  g.height = d[8] | d[9] << 8;
  // The signature and screen description take 13 bytes. A global colour table, if flagged, follows
  // with 3 × 2^(n+1) bytes, 768 for n = 7, and is skipped.
  size_t at = 13 + ((d[10] & 0x80) ? 3u << ((d[10] & 7) + 1) : 0u);
  int delay = 0, transparent = -1;
  while (at < d.size()) {
    if (d[at] == 0x3B) {
      // The trailer counts only as the last byte, so anything written after it makes the test
      // fail.
      g.trailer = at + 1 == d.size();
      break;
    }
    if (d[at] == 0x21) {
      const int label = d[at + 1];
      at += 2;
      const std::vector<std::uint8_t> body = sub_blocks(d, &at);
      if (label == 0xFF && std::string(body.begin(), body.begin() + 11) == "NETSCAPE2.0") g.loops = true;
      // This extension comes before the image it describes, so its values are held until the next
      // frame is read.
      if (label == 0xF9) {
        delay = body[1] | body[2] << 8;
        transparent = (body[0] & 1) ? body[3] : -1;
      }
    } else if (d[at] == 0x2C) {
      DecodedGif::Frame f;
      f.delay = delay;
      f.transparent = transparent;
      // The image description is ten bytes with the flags last; the frame's position and size are
      // not looked at.
      const int flags = d[at + 9];
      at += 10;
      if (flags & 0x80) {
        const size_t n = 3u << ((flags & 7) + 1);
        f.table.assign(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + n));
        at += n;
      }
      const int minSize = d[at++];
      f.indices = lzw_decode(sub_blocks(d, &at), minSize);
      g.frames.push_back(f);
    } else {
      // The length of an unknown block cannot be told, so reading stops here.
      ADD_FAILURE() << "unknown block " << int(d[at]);
      break;
    }
  }
  return g;
}

// The same seed gives the same picture. Colours are 0xRRGGBB, and alpha stays at 255.
std::vector<std::uint8_t> picture(int pixels, const std::vector<std::uint32_t>& colours, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> rgba(static_cast<size_t>(pixels) * 4, 255);
  for (int p = 0; p < pixels; ++p) {
    const std::uint32_t c = colours[random() % colours.size()];
    rgba[4 * p] = static_cast<std::uint8_t>(c >> 16);
    rgba[4 * p + 1] = static_cast<std::uint8_t>(c >> 8);
    rgba[4 * p + 2] = static_cast<std::uint8_t>(c);
  }
  return rgba;
}

// The colour a decoded pixel shows, as 0xRRGGBB.
std::uint32_t shown(const DecodedGif::Frame& f, size_t p) {
  const size_t e = 3 * static_cast<size_t>(f.indices[p]);
  return std::uint32_t{f.table[e]} << 16 | std::uint32_t{f.table[e + 1]} << 8 | f.table[e + 2];
}

class AnimatedGifWriterTest : public ::testing::Test {
protected:
  // The process number and test name keep tests that run at the same time from sharing a file.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("tabrix-gif-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".gif"))
                         .string();
  void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(AnimatedGifWriterTest, FramesDecodeToTheirOwnColoursWithDelayAndLoop) {
  // Up to 255 colours survive exactly; 120 x 90 random pixels of 200 colours fill the LZW
  // table several times, so the clear codes and 12-bit codes are read back too.
  const int w = 120, h = 90;
  std::vector<std::uint32_t> many;
  // The channels carry into each other, but the largest value stays below 0x1000000, so the 200
  // colours are all different.
  for (std::uint32_t i = 0; i < 200; ++i) many.push_back(i * 0x010305u + 0x102030u);
  const std::vector<std::vector<std::uint32_t>> colourSets = {{0x336699}, {0xFF0000, 0x00FF00, 0x0000FF}, many};
  canvas::AnimatedGifWriter gif;
  ASSERT_TRUE(gif.Open(path, w, h, 25));
  std::vector<std::vector<std::uint8_t>> sent;
  for (size_t k = 0; k < colourSets.size(); ++k) {
    sent.push_back(picture(w * h, colourSets[k], static_cast<unsigned>(k)));
    // AddFrame takes a writable pointer, so it gets a copy and the comparison below does not
    // depend on what it does to the buffer.
    std::vector<std::uint8_t> copy = sent.back();
    ASSERT_TRUE(gif.AddFrame(copy.data(), w, h, 25));
  }
  ASSERT_TRUE(gif.Close());
  const DecodedGif g = decode(path);
  EXPECT_EQ(g.width, w);
  EXPECT_EQ(g.height, h);
  EXPECT_TRUE(g.loops);
  EXPECT_TRUE(g.trailer);
  ASSERT_EQ(g.frames.size(), colourSets.size());
  for (size_t k = 0; k < g.frames.size(); ++k) {
    const DecodedGif::Frame& f = g.frames[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(f.delay, 25);
    EXPECT_EQ(f.transparent, 0);
    ASSERT_EQ(f.table.size(), 768u);
    ASSERT_EQ(f.indices.size(), static_cast<size_t>(w * h));
    std::set<int> used;
    for (size_t p = 0; p < f.indices.size(); ++p) {
      used.insert(f.indices[p]);
      const std::uint8_t* px = &sent[k][4 * p];
      ASSERT_EQ(shown(f, p), std::uint32_t{px[0]} << 16 | std::uint32_t{px[1]} << 8 | px[2]) << "pixel " << p;
    }
    EXPECT_EQ(used.count(0), 0u) << "the transparent entry is never used";
    // The random picks are fixed by the seed, and 10,800 pixels are plenty for every one of the
    // 200 colours to turn up.
    EXPECT_EQ(static_cast<int>(used.size()), static_cast<int>(colourSets[k].size()));
  }
  // A single colour takes entry 1; the entries after the picture's colours are white.
  const DecodedGif::Frame& one = g.frames[0];
  EXPECT_EQ(std::set<int>(one.indices.begin(), one.indices.end()), std::set<int>{1});
  for (size_t e = 2; e < 256; ++e)
    EXPECT_EQ(std::uint32_t{one.table[3 * e]} << 16 | std::uint32_t{one.table[3 * e + 1]} << 8 | one.table[3 * e + 2],
              0xFFFFFFu)
        << e;
}

TEST_F(AnimatedGifWriterTest, ManyColoursAreReducedToAtMost255Near) {
  // 64 x 64 pixels, each a colour of its own: folding leaves at most 255 colours, and each
  // pixel keeps a colour close to its own.
  const int w = 64, h = 64;
  std::vector<std::uint8_t> rgba(static_cast<size_t>(w * h) * 4, 255);
  for (int p = 0; p < w * h; ++p) {
    // Red grows by 4 per column and green by 4 per row, which makes 4096 different colours; pixel
    // 65 is (4, 4, 128).
    rgba[4 * p] = static_cast<std::uint8_t>(p % 64 * 4);
    rgba[4 * p + 1] = static_cast<std::uint8_t>(p / 64 * 4);
    rgba[4 * p + 2] = 128;
  }
  const std::vector<std::uint8_t> original = rgba;
  canvas::AnimatedGifWriter gif;
  ASSERT_TRUE(gif.Open(path, w, h, 10));
  ASSERT_TRUE(gif.AddFrame(rgba.data(), w, h, 10));
  ASSERT_TRUE(gif.Close());
  const DecodedGif g = decode(path);
  ASSERT_EQ(g.frames.size(), 1u);
  const DecodedGif::Frame& f = g.frames[0];
  std::set<int> used(f.indices.begin(), f.indices.end());
  EXPECT_LE(used.size(), 255u);
  // The lower bound catches a reduction that collapses the picture to a handful of colours.
  EXPECT_GT(used.size(), 32u);
  for (size_t p = 0; p < f.indices.size(); ++p) {
    const std::uint32_t c = shown(f, p);
    // 16 is four steps of the input grid. Blue is the same everywhere, so it must survive exactly.
    EXPECT_NEAR(static_cast<int>(c >> 16), original[4 * p], 16) << p;
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), original[4 * p + 1], 16) << p;
    EXPECT_EQ(static_cast<int>(c & 0xFF), 128) << p;
  }
}

TEST_F(AnimatedGifWriterTest, NoDelayNoLoopAndCallsWithoutAFileFail) {
  canvas::AnimatedGifWriter gif;
  std::vector<std::uint8_t> rgba(4 * 4 * 4, 0);
  EXPECT_FALSE(gif.AddFrame(rgba.data(), 4, 4, 0));
  EXPECT_FALSE(gif.Close());
  EXPECT_FALSE(gif.Open("/nonexistent-folder/x.gif", 4, 4, 0));
  ASSERT_TRUE(gif.Open(path, 4, 4, 0));
  // 2 x 8 has as many pixels as 4 x 4, so comparing pixel counts alone would let this frame
  // through.
  EXPECT_FALSE(gif.AddFrame(rgba.data(), 2, 8, 0)) << "a frame of another size";
  ASSERT_TRUE(gif.AddFrame(rgba.data(), 4, 4, 0));
  ASSERT_TRUE(gif.Close());
  EXPECT_FALSE(gif.Close());
  const DecodedGif g = decode(path);
  EXPECT_FALSE(g.loops);
  EXPECT_TRUE(g.trailer);
  ASSERT_EQ(g.frames.size(), 1u);
  // The pixels have alpha 0, yet they are expected as colour entry 1 and not as the transparent
  // entry 0.
  EXPECT_EQ(g.frames[0].indices, std::vector<int>(16, 1));
}

}  // namespace
