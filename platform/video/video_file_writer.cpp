/*
 * Encodes RGBA pictures one at a time through FFmpeg into a container file. Open builds the
 * container, encoder and frames and writes the header; AddPicture converts a picture to planar
 * YUV, sends it to the encoder and lets Drain move finished packets into the container; Close
 * flushes the encoder, drains again and writes the trailer. The FFmpeg objects live in one Streams
 * object, and its headerWritten flag decides whether AddPicture and Close do any work. An error
 * passed to Fail releases all of it, so the writer must be opened again before it takes more
 * pictures.
 */
#include "platform/video/video_file_writer.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace video {

// Release frees what these pointers own. The stream is the exception: it belongs to the format
// context and goes with it.
struct VideoFileWriter::Streams {
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* encoder = nullptr;
  AVFrame* frame = nullptr;      // what the encoder takes
  AVFrame* yuv = nullptr;        // YUV 4:2:0 planar, when the encoder takes another format
  SwsContext* scaler = nullptr;  // YUV 4:2:0 to the encoder's format, made on first use
  AVPacket* packet = nullptr;
  // Set only after avio_open succeeds, so Release does not close a file that was never opened.
  bool fileOpen = false;
  bool headerWritten = false;
};

namespace {

std::string ffmpeg_text(int code) {
  char buf[64] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

}  // namespace

// Works in two passes: luma goes straight to its plane, while chroma is first computed for each
// pixel and then averaged down to a quarter of the samples. Alpha is ignored.
void rgba_to_yuv420(const std::uint8_t* rgba, int rgbaStride, int width, int height, std::uint8_t* y, int yStride,
                    std::uint8_t* u, int uStride, std::uint8_t* v, int vStride) {
  // Chroma at full resolution, kept as int so that four samples can be summed without overflow.
  std::vector<int> us(static_cast<size_t>(width) * height), vs(us.size());
  for (int i = 0; i < height; ++i) {
    const std::uint8_t* row = rgba + static_cast<size_t>(i) * rgbaStride;
    for (int j = 0; j < width; ++j) {
      const int R = row[4 * j], G = row[4 * j + 1], B = row[4 * j + 2];
      // Fixed-point weights scaled by 256, with 128 added to round. White gives (220 * 255 + 128)
      // >> 8 = 219, plus 16 is 235; black gives 16.
      y[static_cast<size_t>(i) * yStride + j] = static_cast<std::uint8_t>(((66 * R + 129 * G + 25 * B + 128) >> 8) + 16);
      // The sum can be negative, so 128 is added after the shift. Pure blue gives 112 + 128 = 240,
      // pure yellow -112 + 128 = 16.
      us[static_cast<size_t>(i) * width + j] = ((-38 * R - 74 * G + 112 * B + 128) >> 8) + 128;
      vs[static_cast<size_t>(i) * width + j] = ((112 * R - 94 * G - 18 * B + 128) >> 8) + 128;
    }
  }
  for (int i = 0; i < height; i += 2) {
    const int i2 = i + 1 < height ? i + 1 : i;
    for (int j = 0; j < width; j += 2) {
      const int j2 = j + 1 < width ? j + 1 : j;
      const auto mean = [&](const std::vector<int>& p) {
        const size_t w = static_cast<size_t>(width);
        // The shift drops the remainder: 100, 101, 101 and 101 sum to 403 and give 100.
        return static_cast<std::uint8_t>((p[i * w + j] + p[i * w + j2] + p[i2 * w + j] + p[i2 * w + j2]) >> 2);
      };
      u[static_cast<size_t>(i / 2) * uStride + j / 2] = mean(us);
      v[static_cast<size_t>(i / 2) * vStride + j / 2] = mean(vs);
    }
  }
}

VideoFileWriter::VideoFileWriter() = default;

// Finishes a file the caller left open, but the result is lost here; a caller that must know
// whether the trailer was written has to call Close itself.
VideoFileWriter::~VideoFileWriter() {
  if (IsOpen()) Close();
  Release();
}

bool VideoFileWriter::IsOpen() const { return s_ && s_->headerWritten; }

std::string VideoFileWriter::CodecName() const {
  return s_ && s_->encoder && s_->encoder->codec ? s_->encoder->codec->name : "";
}

// Always returns false, so that callers can write "return Fail(...)". A code of 0 means there is
// no FFmpeg text to append.
bool VideoFileWriter::Fail(const std::string& what, int code) {
  error_ = code ? what + ffmpeg_text(code) : what;
  Release();
  return false;
}

// Frees everything without writing a trailer, and copes with a half-built Streams because the
// FFmpeg free functions accept null. Resetting s_ makes a second call do nothing.
void VideoFileWriter::Release() {
  if (!s_) return;
  // Must come before the format context is freed, since pb is reached through it. AVFMT_NOFILE
  // formats do their own output and have no pb to close.
  if (s_->fileOpen && s_->format && !(s_->format->oformat->flags & AVFMT_NOFILE)) avio_closep(&s_->format->pb);
  avcodec_free_context(&s_->encoder);
  av_frame_free(&s_->frame);
  av_frame_free(&s_->yuv);
  av_packet_free(&s_->packet);
  sws_freeContext(s_->scaler);
  avformat_free_context(s_->format);
  s_.reset();
}

bool VideoFileWriter::Open(const std::string& path, int width, int height, int delay) {
  error_.clear();
  if (s_) return Fail("The video file is already open");
  if (delay < 1 || delay > 100) return Fail("Invalid frame delay");
  // Clearing the lowest bit gives 4:2:0 chroma whole 2 x 2 blocks: 641 becomes 640, and 1 becomes
  // 0, which the check below refuses.
  width_ = width & ~1;
  height_ = height & ~1;
  if (width_ <= 0 || height_ <= 0) return Fail("Invalid picture size");
  // Integer division, so the rate is rounded down: a delay of 4 gives 25, 3 gives 33, and anything
  // above 50 gives 1. The range check above keeps the rate at 1 or more.
  rate_ = 100 / delay;
  nextPts_ = 0;
  // Failures come back through Error(); FFmpeg's own log would only add noise on the console.
  av_log_set_level(AV_LOG_QUIET);
  s_ = std::make_unique<Streams>();
  avformat_alloc_output_context2(&s_->format, nullptr, nullptr, path.c_str());
  if (!s_->format) avformat_alloc_output_context2(&s_->format, nullptr, "mpeg", path.c_str());
  if (!s_->format) return Fail("Could not deduce the output format from '" + path + "'");
  const AVOutputFormat* container = s_->format->oformat;
  if (container->video_codec == AV_CODEC_ID_NONE) return Fail("The container has no video codec");
  const AVCodec* codec = avcodec_find_encoder(container->video_codec);
  if (!codec) return Fail(std::string("Could not find encoder for '") + avcodec_get_name(container->video_codec) + "'");
  s_->stream = avformat_new_stream(s_->format, nullptr);
  if (!s_->stream) return Fail("Could not allocate stream");
  s_->stream->id = static_cast<int>(s_->format->nb_streams) - 1;
  s_->encoder = avcodec_alloc_context3(codec);
  if (!s_->encoder) return Fail("Could not alloc an encoding context");
  AVCodecContext* c = s_->encoder;
  c->codec_id = codec->id;
  c->bit_rate = 400000;
  c->width = width_;
  c->height = height_;
  // One tick is one picture, which lets AddPicture use a plain picture counter as the timestamp.
  s_->stream->time_base = AVRational{1, rate_};
  c->time_base = s_->stream->time_base;
  c->framerate = AVRational{rate_, 1};
  c->gop_size = 1;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  if (c->codec_id == AV_CODEC_ID_MPEG2VIDEO) c->max_b_frames = 2;
  if (c->codec_id == AV_CODEC_ID_MPEG1VIDEO) c->mb_decision = 2;
  // MPEG-1 and MPEG-2 know only a few rates; the unofficial codes add 5, 10, 12 and 15.
  if (c->codec_id == AV_CODEC_ID_MPEG1VIDEO || c->codec_id == AV_CODEC_ID_MPEG2VIDEO)
    c->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
  // Such containers keep the codec headers once in the file header instead of in the packets. The
  // flag has to be set before avcodec_open2 to take effect.
  if (container->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int r = avcodec_open2(c, codec, nullptr); r < 0) return Fail("Could not open video codec - ", r);
  s_->frame = av_frame_alloc();
  if (!s_->frame) return Fail("Could not allocate video frame");
  s_->frame->format = c->pix_fmt;
  s_->frame->width = width_;
  s_->frame->height = height_;
  if (av_frame_get_buffer(s_->frame, 32) < 0) return Fail("Could not allocate frame data");
  if (c->pix_fmt != AV_PIX_FMT_YUV420P) {
    s_->yuv = av_frame_alloc();
    if (!s_->yuv) return Fail("Could not allocate temporary picture");
    s_->yuv->format = AV_PIX_FMT_YUV420P;
    s_->yuv->width = width_;
    s_->yuv->height = height_;
    if (av_frame_get_buffer(s_->yuv, 32) < 0) return Fail("Could not allocate temporary picture");
  }
  // Has to follow avcodec_open2, which can fill in codec headers, and precede
  // avformat_write_header, which reads these parameters.
  if (avcodec_parameters_from_context(s_->stream->codecpar, c) < 0) return Fail("Could not copy the stream parameters");
  s_->packet = av_packet_alloc();
  if (!s_->packet) return Fail("Could not allocate video frame");
  if (!(container->flags & AVFMT_NOFILE)) {
    if (const int r = avio_open(&s_->format->pb, path.c_str(), AVIO_FLAG_WRITE); r < 0)
      return Fail("Could not open '" + path + "': ", r);
    s_->fileOpen = true;
  }
  if (const int r = avformat_write_header(s_->format, nullptr); r < 0)
    return Fail("Error occurred when opening output file - ", r);
  // From here on IsOpen is true and Close will write a trailer.
  s_->headerWritten = true;
  return true;
}

bool VideoFileWriter::AddPicture(const std::uint8_t* rgba, int width, int height) {
  if (!IsOpen()) return false;
  // A larger picture is cropped to the top left corner; a smaller one would be read past its end,
  // so it fails and releases the writer.
  if (width < width_ || height < height_) return Fail("Invalid picture size");
  // The encoder may still hold a reference to the previous picture's buffer. This gives the frame
  // a buffer of its own in that case, so queued pictures are not overwritten.
  if (av_frame_make_writable(s_->frame) < 0) return Fail("Invalid frame");
  AVFrame* planar = s_->yuv ? s_->yuv : s_->frame;
  // The stride comes from the caller's width, not the even one: at 641 pixels the rows are 2564
  // bytes apart, though only 640 pixels of each are read.
  rgba_to_yuv420(rgba, 4 * width, width_, height_, planar->data[0], planar->linesize[0], planar->data[1],
                 planar->linesize[1], planar->data[2], planar->linesize[2]);
  if (s_->yuv) {
    if (!s_->scaler) {
      s_->scaler = sws_getContext(width_, height_, AV_PIX_FMT_YUV420P, width_, height_, s_->encoder->pix_fmt,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr);
      if (!s_->scaler) return Fail("Could not initialize the conversion context");
    }
    sws_scale(s_->scaler, s_->yuv->data, s_->yuv->linesize, 0, height_, s_->frame->data, s_->frame->linesize);
  }
  s_->frame->pts = nextPts_++;
  if (const int r = avcodec_send_frame(s_->encoder, s_->frame); r < 0)
    return Fail("Error encoding video frame - ", r);
  // Emptying the encoder after each frame leaves it ready to accept the next one.
  return Drain();
}

// Moves every packet the encoder has ready into the container. EAGAIN means it wants another frame
// first, AVERROR_EOF that a flush is complete; both are the normal end of the loop.
bool VideoFileWriter::Drain() {
  for (;;) {
    const int r = avcodec_receive_packet(s_->encoder, s_->packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return Fail("Error encoding video frame - ", r);
    // Every picture lasts one tick; without it the container would cut the last one short.
    if (s_->packet->duration == 0) s_->packet->duration = 1;
    // Writing the header may have changed the stream's time base. With 1/90000 there and 1/25 in
    // the encoder, timestamp 1 becomes 3600.
    av_packet_rescale_ts(s_->packet, s_->encoder->time_base, s_->stream->time_base);
    s_->packet->stream_index = s_->stream->index;
    // Takes over the packet's data and leaves the packet blank, so it can be reused in the next
    // round without an unref.
    if (const int w = av_interleaved_write_frame(s_->format, s_->packet); w < 0)
      return Fail("Error while writing video frame - ", w);
  }
}

bool VideoFileWriter::Close() {
  if (!IsOpen()) return false;
  // A null frame starts the flush, and Drain then collects the delayed packets. If Drain fails it
  // has already released s_, so the trailer must be skipped.
  bool ok = avcodec_send_frame(s_->encoder, nullptr) >= 0 && Drain();
  if (ok) {
    if (const int r = av_write_trailer(s_->format); r < 0) {
      error_ = "Error while writing video frame - " + ffmpeg_text(r);
      ok = false;
    }
  }
  // Comes after the trailer, which is still written through the open file; it does nothing if
  // Drain has already released.
  Release();
  return ok;
}

}  // namespace video
