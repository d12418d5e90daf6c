/*
 * Writes an animated GIF through a C file handle: Open puts out the header, AddFrame a full
 * picture with its own colour table, and Close the trailer. A frame is reduced in place by an
 * octree quantiser, mapped to palette entries in indices_, and compressed by WriteFrameIndices
 * with LZW, whose codes of varying width LzwBitWriter packs into length-prefixed blocks. Frames
 * must have the size given to Open, which also sized indices_.
 */
#include "platform/canvas/animated_gif_writer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <queue>
#include <tuple>
#include <unordered_map>

namespace canvas {

namespace {

// Index 0 is kept for the transparent entry.
constexpr int kMaxColours = 255;

// A node of the colour tree. Links are indexes into the node vector, since pointers would break
// when it grows; inHeap marks the nodes that now stand for one colour of the result.
struct OctreeNode {
  std::uint64_t sum[3] = {0, 0, 0};  // red, green, blue; after averaging the node's colour
  std::uint64_t count = 0;
  int children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int childCount = 0;
  int parent = -1;
  int indexInParent = 0;
  int depth = 0;
  bool inHeap = false;
  int version = 0;  // bumped whenever the node's rank changes, so older heap entries are stale
};

// Takes one bit of each channel, the highest at level 0. Red 200, green 100, blue 50 has 0x80 set
// in red alone, giving child 1; at level 1 red and green have 0x40 set, giving 4 + 1 = 5.
int child_index(const std::uint8_t* px, int level) {
  const int bit = 0x80 >> level;
  return ((px[1] & bit) ? 4 : 0) + ((px[2] & bit) ? 2 : 0) + ((px[0] & bit) ? 1 : 0);
}

// Heap entry: rank first (fewer children, then fewer pixels for the depth), node index to keep
// the order deterministic, and the version the rank was taken at.
using HeapEntry = std::tuple<int, std::uint64_t, int, int>;

// The count is halved once per level, so deeper nodes fold earlier: 512 pixels rank as 2 at depth
// 8 but as 4 at depth 7.
HeapEntry entry_of(const std::vector<OctreeNode>& nodes, int i) {
  const OctreeNode& n = nodes[static_cast<size_t>(i)];
  return {n.childCount, n.count >> n.depth, i, n.version};
}

class LzwBitWriter {
public:
  explicit LzwBitWriter(std::FILE* file) : file_(file) {}
  // Packs codes from the low bit up, as GIF requires. At most 7 bits stay over between calls, so a
  // 12-bit code fits the accumulator easily.
  void Put(int code, int bits) {
    acc_ |= static_cast<std::uint32_t>(code) << used_;
    used_ += bits;
    while (used_ >= 8) {
      Byte(static_cast<std::uint8_t>(acc_ & 0xFF));
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  void Finish() {
    if (used_ > 0) Byte(static_cast<std::uint8_t>(acc_ & 0xFF));
    acc_ = 0;
    used_ = 0;
    Flush();
    std::fputc(0, file_);
  }

private:
  void Byte(std::uint8_t b) {
    block_[count_++] = b;
    if (count_ == 255) Flush();
  }
  void Flush() {
    // A zero length marks the end of the image data, so an empty block must not be written here;
    // Finish writes that mark itself.
    if (count_ == 0) return;
    std::fputc(count_, file_);
    std::fwrite(block_, 1, static_cast<size_t>(count_), file_);
    count_ = 0;
  }

  std::FILE* file_;
  std::uint32_t acc_ = 0;
  int used_ = 0;
  std::uint8_t block_[255];
  int count_ = 0;
};

// Sorts the pixels into leaves at depth 8, one for each distinct colour, folds low-ranked nodes
// into their parents until at most maxColours are left, and rewrites each pixel with its node's
// average. Alpha stays as it is.
void quantise_octree(std::uint8_t* rgba, int pixelCount, int maxColours) {
  std::vector<OctreeNode> nodes(1);
  for (int p = 0; p < pixelCount; ++p) {
    const std::uint8_t* px = rgba + 4 * static_cast<size_t>(p);
    int at = 0;
    for (int level = 0; level < 8; ++level) {
      const int c = child_index(px, level);
      int next = nodes[static_cast<size_t>(at)].children[c];
      if (next < 0) {
        next = static_cast<int>(nodes.size());
        OctreeNode child;
        child.parent = at;
        child.indexInParent = c;
        child.depth = level + 1;
        nodes.push_back(child);
        // Indexed afresh, because push_back may have moved the vector and any reference into it.
        nodes[static_cast<size_t>(at)].children[c] = next;
        nodes[static_cast<size_t>(at)].childCount++;
      }
      at = next;
    }
    OctreeNode& leaf = nodes[static_cast<size_t>(at)];
    for (int k = 0; k < 3; ++k) leaf.sum[k] += px[k];
    leaf.count++;
  }
  std::priority_queue<HeapEntry, std::vector<HeapEntry>, std::greater<HeapEntry>> heap;
  int inHeap = 0;
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    if (nodes[static_cast<size_t>(i)].depth == 8) {
      nodes[static_cast<size_t>(i)].inHeap = true;
      ++inHeap;
      heap.push(entry_of(nodes, i));
    }
  }
  // Child count ranks first, so a node folds after its own children are gone: a childless
  // descendant is always ahead of it.
  while (inHeap > maxColours && !heap.empty()) {
    const HeapEntry top = heap.top();
    heap.pop();
    const int i = std::get<2>(top);
    OctreeNode& n = nodes[static_cast<size_t>(i)];
    // Each fold pushes a new entry for the parent and leaves the older one in the heap, to be
    // skipped here by its version.
    if (!n.inHeap || std::get<3>(top) != n.version || n.parent < 0) continue;
    OctreeNode& parent = nodes[static_cast<size_t>(n.parent)];
    for (int k = 0; k < 3; ++k) parent.sum[k] += n.sum[k];
    parent.count += n.count;
    parent.childCount--;
    parent.children[n.indexInParent] = -1;
    n.inHeap = false;
    --inHeap;
    // The first fold into a parent swaps one colour for another; the number of colours falls when
    // the parent already counted.
    if (!parent.inHeap) {
      parent.inHeap = true;
      ++inHeap;
    }
    parent.version++;
    heap.push(entry_of(nodes, n.parent));
  }
  for (OctreeNode& n : nodes) {
    if (!n.inHeap || n.count == 0) continue;
    for (int k = 0; k < 3; ++k)
      n.sum[k] = static_cast<std::uint64_t>(std::floor(static_cast<double>(n.sum[k]) / n.count + 0.5));
  }
  for (int p = 0; p < pixelCount; ++p) {
    std::uint8_t* px = rgba + 4 * static_cast<size_t>(p);
    int at = 0;
    for (int level = 0; level < 8; ++level) {
      const int next = nodes[static_cast<size_t>(at)].children[child_index(px, level)];
      // A missing child was folded away, so this node holds the average for the pixel.
      if (next < 0) break;
      at = next;
    }
    const OctreeNode& n = nodes[static_cast<size_t>(at)];
    for (int k = 0; k < 3; ++k) px[k] = static_cast<std::uint8_t>(n.sum[k] & 0xFF);
  }
}

}  // namespace

// Closes a file left open but writes no trailer, so a complete GIF needs Close.
AnimatedGifWriter::~AnimatedGifWriter() {
  if (file_) std::fclose(file_);
}

// Low byte first, as GIF requires: 300 (0x012C) goes out as 0x2C, 0x01.
void AnimatedGifWriter::Put16(int value) {
  std::fputc(value & 0xFF, file_);
  std::fputc((value >> 8) & 0xFF, file_);
}

bool AnimatedGifWriter::Open(const std::string& path, int width, int height, int delay) {
  if (file_ || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  width_ = width;
  height_ = height;
  indices_.assign(static_cast<size_t>(width) * height, 0);
  std::fwrite("GIF89a", 1, 6, file_);
  Put16(width);
  Put16(height);
  const std::uint8_t screen[9] = {0xF0, 0, 0, 0, 0, 0, 0, 0, 0};  // flags, background, aspect, 2 black entries
  std::fwrite(screen, 1, sizeof screen, file_);
  if (delay != 0) {
    static const std::uint8_t kLoop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                         '2',  '.',  '0', 3, 1, 0, 0, 0};
    std::fwrite(kLoop, 1, sizeof kLoop, file_);
  }
  return true;
}

bool AnimatedGifWriter::AddFrame(std::uint8_t* rgba, int width, int height, int delay) {
  if (!file_ || width != width_ || height != height_) return false;
  const int pixels = width * height;
  quantise_octree(rgba, pixels, kMaxColours);
  // Entry 0 is the transparent colour no pixel uses; the picture's colours follow in the order
  // they first appear, then white.
  palette_.assign(256 * 3, 255);
  palette_[0] = palette_[1] = palette_[2] = 1;
  std::unordered_map<std::uint32_t, std::uint8_t> entryOf;
  int count = 0;
  for (int p = 0; p < pixels; ++p) {
    const std::uint8_t* px = rgba + 4 * static_cast<size_t>(p);
    const std::uint32_t key = (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
    auto found = entryOf.find(key);
    if (found == entryOf.end()) {
      // The quantiser leaves at most 255 colours; any beyond that would take entry 1.
      const std::uint8_t entry = count < 255 ? static_cast<std::uint8_t>(++count) : 1;
      if (entry == count) std::memcpy(&palette_[3 * static_cast<size_t>(entry)], px, 3);
      found = entryOf.emplace(key, entry).first;
    }
    indices_[static_cast<size_t>(p)] = found->second;
  }
  static const std::uint8_t kControl[] = {0x21, 0xF9, 4, 0x05};
  std::fwrite(kControl, 1, sizeof kControl, file_);
  Put16(delay);
  std::fputc(0, file_);  // transparent index
  std::fputc(0, file_);
  std::fputc(0x2C, file_);
  Put16(0);
  Put16(0);
  Put16(width);
  Put16(height);
  std::fputc(0x87, file_);
  std::fwrite(palette_.data(), 1, palette_.size(), file_);
  std::fputc(8, file_);
  WriteFrameIndices();
  return std::ferror(file_) == 0;
}

// The dictionary maps a code and the next index to the code of the longer string; 0 means none, as
// new codes start at 258. The pixels 5 5 5 5 give 5 (recording 5 5 as 258), then 258, then 5.
void AnimatedGifWriter::WriteFrameIndices() {
  constexpr int kClear = 256, kEnd = 257, kMaxCode = 4095;
  std::vector<std::uint16_t> dictionary(4096 * 256, 0);
  LzwBitWriter out(file_);
  int codeSize = 9, lastCode = kEnd, current = -1;
  out.Put(kClear, codeSize);
  for (const std::uint8_t index : indices_) {
    if (current < 0) {
      current = index;
      continue;
    }
    std::uint16_t& next = dictionary[static_cast<size_t>(current) * 256 + index];
    if (next != 0) {
      current = next;
      continue;
    }
    out.Put(current, codeSize);
    next = static_cast<std::uint16_t>(++lastCode);
    // Codes up to 511 fit 9 bits; recording 512 widens the following ones to 10.
    if (lastCode >= (1 << codeSize)) ++codeSize;
    // Starting over at 4095 keeps codes within GIF's 12 bits. The clear code still goes out at the
    // old width, before the reset to 9.
    if (lastCode == kMaxCode) {
      out.Put(kClear, codeSize);
      std::fill(dictionary.begin(), dictionary.end(), 0);
      codeSize = 9;
      lastCode = kEnd;
    }
    current = index;
  }
  out.Put(current, codeSize);
  out.Put(kClear, codeSize);
  out.Put(kEnd, 9);
  out.Finish();
}

bool AnimatedGifWriter::Close() {
  if (!file_) return false;
  std::fputc(0x3B, file_);
  // Read before fclose, after which the handle may not be used.
  const bool ok = std::ferror(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  indices_.clear();
  return ok && closed;
}

}  // namespace canvas
