/*
 * Supplies the generic stream operations on top of the few primitives a concrete stream must
 * provide: read, read_some, more and write. Typed reads fetch raw bytes and reverse them when
 * byte_order asks for it; typed writes pass the value's bytes on as they lie in memory, without
 * consulting byte_order. Line reading and copying are loops over the virtual calls, so they follow
 * whatever a derived class overrides. Text detection keeps its result in the stream and scans the
 * content once.
 */
#include "libs/common/streams/stream_interfaces.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "libs/common/messages/host_channel.h"

namespace tabrix::common {
namespace {

template <typename T>
void reverse_bytes(T& v) {
  auto* p = reinterpret_cast<uint8_t*>(&v);
  std::reverse(p, p + sizeof(T));
}

template <typename T>
void reverse_each(T* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) reverse_bytes(values[i]);
}

// A monotonic clock keeps the intervals in copy_all_to right when the system time is changed.
int64_t monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

// byte_order is looked at on each call, so a change applies from the next read. On a little-endian
// machine the bytes 12 34 (hex) read as a short give 0x3412 with byte_order 1, and 0x1234 with any
// other value.
template <typename T>
T readable_stream::read_value() {
  T v;
  read(&v, sizeof v);
  if (byte_order != 1 && sizeof v > 1) reverse_bytes(v);
  return v;
}

// Reads and drops single bytes, so skipping past the end throws just as read does. Streams that
// can move their position directly override this.
void readable_stream::skip(int64_t count) {
  char scratch;
  for (int64_t i = 0; i < count; ++i) read(&scratch, 1);
}

work_string readable_stream::read_line() {
  std::vector<char> line(261);
  size_t filled = 0;
  // get_line gets n - filled - 1 bytes of room and stores at most one fewer, so a full pass ends
  // with filled at n - 2. The first pass has n = 261 and stores up to 259; fewer means the line or
  // the stream ended. Otherwise the buffer becomes 521 and the next pass continues behind the
  // stored text. The line feed test catches a line that fits exactly.
  for (;;) {
    const size_t n = line.size();
    filled += static_cast<size_t>(get_line(line.data() + filled, static_cast<int32_t>(n - filled - 1)));
    if (filled < n - 2 || line[filled - 1] == '\n') break;
    line.resize(2 * n - 1);
  }
  while (filled > 0 && (line[filled - 1] == '\r' || line[filled - 1] == '\n' || line[filled - 1] == '\0')) --filled;
  return work_string(line.data(), filled);
}

// more() is asked before each read because read throws at the end of the stream. A last line
// without a line feed is therefore returned normally, and an exhausted stream gives 0 and an empty
// text.
int32_t readable_stream::get_line(char* buffer, int32_t size) {
  int32_t stored = 0;
  if (more()) {
    while (stored < size - 1) {
      char c;
      read(&c, 1);
      buffer[stored++] = c;
      if (c == '\n' || !more()) break;
    }
  }
  if (size > 0) buffer[stored] = '\0';
  return stored;
}

int32_t readable_stream::read_text(char* buffer, int32_t size) {
  int32_t stored = 0;
  if (more()) {
    while (stored < size - 1) {
      read(buffer + stored, 1);
      ++stored;
      if (!more()) break;
    }
  }
  if (size > 0) buffer[stored] = '\0';
  return stored;
}

int32_t readable_stream::skip_line() {
  char scratch[200];
  int32_t n = get_line(scratch, 200);
  int32_t total = n;
  // 199 characters fill the scratch buffer beside its NUL, so a full piece without a line feed at
  // its end means that the line goes on.
  while (n == 199 && scratch[198] != '\n') {
    n = get_line(scratch, 200);
    total += n;
  }
  return total;
}

char readable_stream::read_char() { return read_value<char>(); }
uint8_t readable_stream::read_uchar() { return read_value<uint8_t>(); }
int16_t readable_stream::read_short() { return read_value<int16_t>(); }
uint16_t readable_stream::read_ushort() { return read_value<uint16_t>(); }
int32_t readable_stream::read_int() { return read_value<int32_t>(); }
int64_t readable_stream::read_int64() { return read_value<int64_t>(); }
uint32_t readable_stream::read_uint() { return read_value<uint32_t>(); }
float readable_stream::read_float() { return read_value<float>(); }
double readable_stream::read_double() { return read_value<double>(); }

// Fetches the array with a single read and then reverses each element in place, so a short stream
// throws before any reversal.
#define TABRIX_READ_ARRAY(name, T)                                   \
  int32_t readable_stream::name(T* values, int32_t count) {          \
    if (count <= 0) return 0;                                        \
    read(values, static_cast<int32_t>(count * sizeof(T)));           \
    if (byte_order != 1) reverse_each(values, count);                \
    return count;                                                    \
  }
TABRIX_READ_ARRAY(read_shorts, int16_t)
TABRIX_READ_ARRAY(read_ints, int32_t)
TABRIX_READ_ARRAY(read_floats, float)
TABRIX_READ_ARRAY(read_doubles, double)
#undef TABRIX_READ_ARRAY

void readable_stream::copy_to(writeable_stream& destination, int64_t count) {
  std::vector<char> buffer(8000);
  int64_t done = 0;
  // A count of 20000 is moved as 8000, 8000 and 4000 bytes. If the source ends early, read throws
  // and the passes already written stay in the destination.
  do {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count - done, 8000));
    read(buffer.data(), n);
    destination.write(buffer.data(), n);
    done += n;
  } while (done < count);
}

void readable_stream::copy_all_to(writeable_stream& destination, int32_t chunk) {
  std::vector<char> buffer(static_cast<size_t>(std::max(chunk, 1)));
  int64_t total = 0;
  int64_t last_report = monotonic_ms();
  for (;;) {
    const int32_t n = read_some(buffer.data(), chunk);
    if (n > 0) destination.write(buffer.data(), n);
    total += n;
    const int64_t now = monotonic_ms();
    if (now - last_report > 250) {
      last_report = now;
      const std::string text = std::to_string(total) + " bytes read...";
      // A nonzero answer from the host is taken as the user's wish to stop. It is asked for only
      // when a report is due, more than 250 ms after the last one.
      if (status_message(text.c_str())) throw_user_abort();
    }
    // A short read marks the end. With a chunk of 1000 and 2000 bytes left, a third read returning
    // 0 ends the loop.
    if (n < chunk) break;
  }
}

// With unit 512 a stored 3 gives offset 1536. The unsigned read lets units above 2^31 - 1 through
// as positive offsets.
int64_t readable_stream::read_offset(int32_t unit) {
  const uint32_t v = read_uint();
  return v == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(v) * unit;
}

void writeable_stream::write_char(char c) { write(&c, 1); }
void writeable_stream::write_uchar(uint8_t c) { write(&c, 1); }
void writeable_stream::write_short(int16_t v) { write(&v, 2); }
void writeable_stream::write_ushort(uint16_t v) { write(&v, 2); }
void writeable_stream::write_int(int32_t v) { write(&v, 4); }
void writeable_stream::write_int64(int64_t v) { write(&v, 8); }
void writeable_stream::write_uint(uint32_t v) { write(&v, 4); }
void writeable_stream::write_float(float v) { write(&v, 4); }
void writeable_stream::write_double(double v) { write(&v, 8); }
void writeable_stream::write_shorts(const int16_t* v, int32_t n) {
  if (n > 0) write(v, n * 2);
}
void writeable_stream::write_ints(const int32_t* v, int32_t n) {
  if (n > 0) write(v, n * 4);
}
void writeable_stream::write_floats(const float* v, int32_t n) {
  if (n > 0) write(v, n * 4);
}
void writeable_stream::write_doubles(const double* v, int32_t n) {
  if (n > 0) write(v, n * 8);
}
// Goes through the virtual write_line, so a class whose write_line adds no line end adds none here
// either.
void writeable_stream::write_text(const char* text) { write_line(text, static_cast<int32_t>(std::strlen(text))); }
void writeable_stream::write_line(const char* text, int32_t length) {
  write(text, length);
  write("\r\n", 2);
}
void writeable_stream::write_filler(int32_t count) {
  for (int32_t i = 0; i < count; ++i) write("X", 1);
}

// The division drops a remainder, so only multiples of unit survive the round trip: with unit 512,
// 1536 is stored as 3, but 1000 as 1, which reads back as 512.
void stream_handle::write_offset(int64_t offset, int32_t unit) {
  write_uint(offset == -1 ? 0xFFFFFFFFu : static_cast<uint32_t>(offset / unit));
}

// The first call decides: later calls return the stored kind even with another limit or
// check_mark. The scan moves the stream position, so callers must seek before reading on, to
// data_start if the mark is to be left out.
char resizeable_stream::detect_text_kind(int32_t limit, bool check_mark) {
  if (detection_done) return text_kind;
  detection_done = true;
  data_start = 0;
  wide_big_endian = false;
  seek_to(0);
  uint8_t piece[200];
  int32_t examined = 0;
  bool first = true;
  char kind = 'A';
  while (examined < limit) {
    const int32_t want = std::min<int32_t>(200, limit - examined);
    const int32_t n = read_some(piece, want);
    if (first && check_mark && n > 4) {
      struct mark {
        uint8_t bytes[4];
        int len;
        char kind;
        int start;
        bool big;
      };
      // The four-byte FF FE 00 00 must stand before the two-byte FF FE, which is its prefix and
      // would otherwise match first. A match returns before the control byte test below, which
      // would call the zero bytes of wide text binary.
      static constexpr mark kMarks[] = {{{0xFF, 0xFE, 0, 0}, 4, 'W', 4, false},
                                        {{0xFF, 0xFE, 0, 0}, 2, 'U', 2, false},
                                        {{0xEF, 0xBB, 0xBF, 0}, 3, 'X', 3, false},
                                        {{0xFE, 0xFF, 0, 0}, 2, 'V', 2, true},
                                        {{0, 0, 0xFE, 0xFF}, 4, 'Y', 4, true}};
      for (const auto& m : kMarks) {
        if (std::memcmp(piece, m.bytes, static_cast<size_t>(m.len)) == 0) {
          data_start = m.start;
          wide_big_endian = m.big;
          text_kind = m.kind;
          return text_kind;
        }
      }
    }
    first = false;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t c = piece[i];
      if (c < 32 && c != 26 && !(c >= 9 && c <= 13)) {
        // A control byte is forgiven when it is the very last byte of the stream, as with a
        // closing NUL.
        if (!(i == n - 1 && !more())) {
          text_kind = 'B';
          return text_kind;
        }
      }
    }
    examined += n;
    if (n < want) break;
  }
  text_kind = kind;
  return text_kind;
}

void print_to_stderr(const char* text) { std::fputs(text, stderr); }

}  // namespace tabrix::common
