/*
 * Writes short videos with VideoFileWriter and reads them back through FFmpeg's own demuxer and
 * decoder, so the files are checked independently of the writer. A fixture hands out temporary
 * paths and deletes them after each test. Further tests cover refused calls on the writer and the
 * colour conversion on tiny pictures with known results.
 */
#include "platform/video/video_file_writer.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Builds a tightly packed RGBA picture of one colour; alpha keeps the 255 from the fill because
// the loop sets only the first three bytes of each pixel.
std::vector<std::uint8_t> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
  for (size_t p = 0; p < px.size(); p += 4) {
    px[p] = r;
    px[p + 1] = g;
    px[p + 2] = b;
  }
  return px;
}

// What a reader of the file finds: container, codec, size, rate, packets and the mean luma of
// the first decoded picture.
struct Probe {
  std::string container, codec;
  int width = 0, height = 0, packets = 0;
  AVRational rate{0, 1};
  double firstLuma = -1;
};

Probe probe(const std::string& path) {
  Probe out;
  AVFormatContext* f = nullptr;
  // A file that cannot be opened yields the default Probe, whose zero sizes and negative luma fail
  // the caller's expectations.
  if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(f, nullptr);
  out.container = f->iformat->name;
  const AVStream* s = f->streams[0];
  out.codec = avcodec_get_name(s->codecpar->codec_id);
  out.width = s->codecpar->width;
  out.height = s->codecpar->height;
  out.rate = s->avg_frame_rate;
  const AVCodec* decoder = avcodec_find_decoder(s->codecpar->codec_id);
  AVCodecContext* c = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(c, s->codecpar);
  avcodec_open2(c, decoder, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto take = [&] {
    // A negative firstLuma means no picture has been decoded yet. Once it is set the decoder is no
    // longer drained, and the remaining reads serve only to count packets.
    while (out.firstLuma < 0 && avcodec_receive_frame(c, frame) == 0) {
      double sum = 0;
      // Rows start linesize[0] bytes apart, which may exceed the width because of padding, so the
      // index uses it and the mean covers visible pixels only.
      for (int i = 0; i < frame->height; ++i)
        for (int j = 0; j < frame->width; ++j) sum += frame->data[0][i * frame->linesize[0] + j];
      out.firstLuma = sum / (frame->width * frame->height);
    }
  };
  while (av_read_frame(f, pkt) >= 0) {
    ++out.packets;
    avcodec_send_packet(c, pkt);
    take();
    av_packet_unref(pkt);
  }
  // A null packet puts the decoder into draining mode; a decoder that holds pictures back releases
  // them only now, hence the second take().
  avcodec_send_packet(c, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  avformat_close_input(&f);
  return out;
}

class VideoFileWriterTest : public ::testing::Test {
protected:
  std::string Path(const std::string& ext) {
    // The process id and test name keep parallel test processes apart. The same extension twice in
    // one test gives the same path, which is harmless since removing a missing file is no error.
    paths.push_back((std::filesystem::temp_directory_path() /
                     ("tabrix-video-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ext))
                        .string());
    return paths.back();
  }
  void TearDown() override {
    for (const auto& p : paths) std::filesystem::remove(p);
  }
  std::vector<std::string> paths;
};

TEST_F(VideoFileWriterTest, PicturesBecomeKeyFramesOfAnEvenSize) {
  struct Case {
    const char* ext;
    const char* container;  // as the reader names it
    const char* codec;
    // In both rows the rate is 100 / delay: 100 / 25 = 4 and 100 / 4 = 25 pictures per second.
    int delay, rate;
  } cases[] = {// H.264 where the system's FFmpeg has the encoder, as Debian's has.
               {".mp4", "mov,mp4,m4a,3gp,3g2,mj2", "libx264", 25, 4},
               // A name FFmpeg does not know falls back to an MPEG program stream.
               {".notavideo", "mpeg", "mpeg1video", 4, 25}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ext);
    const std::string path = Path(k.ext);
    video::VideoFileWriter w;
    // 65 x 49 is written as 64 x 48.
    ASSERT_TRUE(w.Open(path, 65, 49, k.delay)) << w.Error();
    EXPECT_EQ(w.Rate(), k.rate);
    EXPECT_EQ(w.CodecName(), k.codec);
    EXPECT_EQ(w.Width(), 64);
    EXPECT_EQ(w.Height(), 48);
    // The source keeps its odd 65 x 49 size, so AddPicture has to accept pictures larger than the
    // encoded 64 x 48.
    const std::vector<std::uint8_t> px = solid(65, 49, 200, 100, 50);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(w.AddPicture(px.data(), 65, 49)) << w.Error();
    // The file is probed only after Close has succeeded, when all five pictures must be in it as
    // packets.
    ASSERT_TRUE(w.Close()) << w.Error();
    const Probe p = probe(path);
    EXPECT_EQ(p.container, k.container);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 48);
    EXPECT_EQ(p.packets, 5);
    // Y of RGB(200, 100, 50) in studio range: 16 + (66 * 200 + 129 * 100 + 25 * 50) / 256 = 123.
    EXPECT_NEAR(p.firstLuma, 123, 3);
  }
}

TEST_F(VideoFileWriterTest, FailuresAreReportedAndLeaveNothingOpen) {
  video::VideoFileWriter w;
  EXPECT_FALSE(w.Open("/nonexistent-folder/x.mp4", 64, 48, 25));
  EXPECT_NE(w.Error().find("Could not open '/nonexistent-folder/x.mp4': "), std::string::npos) << w.Error();
  EXPECT_FALSE(w.IsOpen());
  // A delay of 0 is refused, as no rate can be derived from it.
  EXPECT_FALSE(w.Open(Path(".mp4"), 64, 48, 0));
  EXPECT_FALSE(w.Open(Path(".mp4"), 1, 1, 25)) << "nothing left of an even size";
  const std::vector<std::uint8_t> px = solid(64, 48, 0, 0, 0);
  // No Open has succeeded, so both adding a picture and closing must report failure.
  EXPECT_FALSE(w.AddPicture(px.data(), 64, 48));
  EXPECT_FALSE(w.Close());
}

TEST(RgbaToYuv420, StudioRangeValuesAndBlockMeans) {
  // Textbook BT.601 studio-range values: white 235/128/128, black 16/128/128, red 82/90/240.
  struct Case {
    std::uint8_t r, g, b;
    int y, u, v;
  } cases[] = {{255, 255, 255, 235, 128, 128}, {0, 0, 0, 16, 128, 128}, {255, 0, 0, 82, 90, 240}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> px = solid(2, 2, c.r, c.g, c.b);
    std::uint8_t y[4], u[1], v[1];
    // The strides are in bytes: 8 for two RGBA pixels, 2 for the luma row and 1 for each chroma
    // row. The 2 x 2 block shares a single U and V sample.
    video::rgba_to_yuv420(px.data(), 8, 2, 2, y, 2, u, 1, v, 1);
    // Checking the last pixel shows that both the second row and the second column were written.
    EXPECT_EQ(y[3], c.y);
    EXPECT_EQ(u[0], c.u);
    EXPECT_EQ(v[0], c.v);
  }
  // Three columns, one row: the first chroma sample averages black and white, the second takes
  // the red edge column for its missing neighbours.
  std::vector<std::uint8_t> px = {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255};
  std::uint8_t y[3], u[2], v[2];
  // An odd width rounds the chroma up: three columns need (3 + 1) / 2 = 2 samples per plane. The
  // single row also lacks a partner below it.
  video::rgba_to_yuv420(px.data(), 12, 3, 1, y, 3, u, 2, v, 2);
  EXPECT_EQ(y[0], 16);
  EXPECT_EQ(y[1], 235);
  EXPECT_EQ(y[2], 82);
  // Black and white average to a grey, whose chroma is the neutral 128; the second sample keeps
  // the full red values 240 and 90, so the edge was not mixed with white or with zeros.
  EXPECT_EQ(v[0], 128);
  EXPECT_EQ(v[1], 240);
  EXPECT_EQ(u[1], 90);
}

}  // namespace
