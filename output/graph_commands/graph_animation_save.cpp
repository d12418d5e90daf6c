#include "output/graph_commands/graph_animation_save.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "libs/common/files/staged_file.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/layers/layer_sample.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/live_graph.h"
#include "platform/canvas/animated_gif_writer.h"
#include "platform/video/video_file_writer.h"

namespace {

// The IF condition of a sample text ("" without one), to carry into every frame's sample.
std::string condition_of(const std::string& sampleText) {
  std::string upper(sampleText);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t at = upper.find("IF"); at != std::string::npos; at = upper.find("IF", at + 2)) {
    const bool before = at == 0 || std::isspace(static_cast<unsigned char>(upper[at - 1]));
    const bool after = at + 2 < upper.size() && std::isspace(static_cast<unsigned char>(upper[at + 2]));
    if (before && after) return sampleText.substr(at + 3);
  }
  return std::string();
}

AnimationCalendar calendar_of(workfile& page) {
  AnimationCalendar cal;
  cal.count = page.ObsCount();
  cal.frequencyCode = page.FrequencyCode();
  cal.text = [&page](int i) { return page.ObsText(i).str(); };
  cal.position = [&page](const std::string& text) {
    // An unreadable or outside text is an invalid position here, judged by the caller.
    const bool clean = ErrorCode() == 0;
    const int at = page.ObsIndexOf(vstring(text));
    if (clean) ClearError();
    return at;
  };
  return cal;
}

// The first and last observations of the sample the graph was drawn over (-1 when empty).
void graph_sample_bounds(workfile& page, const LiveGraph& link, int* first, int* last, std::string* condition) {
  std::unique_ptr<sample> own;
  const sample* s = page.CurrentSample();
  if (link.OverOwnSample() && !link.updateSample.empty()) {
    own = std::make_unique<sample>(&page, vstring(link.updateSample));
    s = own.get();
    *condition = condition_of(link.updateSample);
  } else if (s) {
    *condition = condition_of(s->Spec().str());
  }
  *first = *last = -1;
  for (int i = 0; i < page.ObsCount(); ++i) {
    if (s && !s->IsIncluded(i)) continue;
    if (*first < 0) *first = i;
    *last = i;
  }
}

// The sample of a frame: its axis range, with the graph's own condition.
std::string frame_sample_text(const AnimationSampleSpec& spec, const std::string& condition) {
  const std::string text = spec.AxisSampleText();
  return condition.empty() ? text : text + " if " + condition;
}

// Rows of the axis range outside the data range are left undrawn: the axis stays where the
// frame puts it while the data grow or move within it.
void show_data_range(Graph& graph, const AnimationPositions& p) {
  for (int i = 0; i < graph.LayerCount(); ++i) {
    GraphLayer* layer = graph.Layer(i);
    const int rows = layer && layer->sample ? layer->sample->Obs() : 0;
    std::vector<std::uint8_t> shown(static_cast<size_t>(std::max(rows, 0)), 0);
    for (int t = 0; t < rows; ++t) shown[static_cast<size_t>(t)] = p.axisStart + t >= p.dataStart && p.axisStart + t <= p.dataEnd;
    if (rows > 0) layer->obsFilter = MakeLayerSample(vsample(rows), shown);
    layer->filterOffset = 0;
  }
  for (int c = 0; c < graph.ChildCount(); ++c)
    if (auto* sub = dynamic_cast<Graph*>(graph.GetChild(c))) show_data_range(*sub, p);
}

// The graph redrawn over the frame's sample, in the look of the original.
bool render_frame(const Graph& graph, const LiveGraph& link, const AnimationSampleSpec& spec,
                  const std::string& condition, const GraphAnimationPicture& picture, int width, int height,
                  std::vector<std::uint8_t>* rgba) {
  std::unique_ptr<Graph> frame(static_cast<Graph*>(graph.Clone(nullptr)));
  LiveGraph frameLink = link;
  frameLink.updateSample = frame_sample_text(spec, condition);
  frameLink.SetUpdateFlags(kUpdateManual, kUpdateOverOwnSample);
  set_live_graph(*frame, frameLink);
  if (!graph_update_procedure(*frame)) return false;
  const AnimationPositions& p = spec.Positions();
  if (p.dataStart > p.axisStart || p.dataEnd < p.axisEnd) show_data_range(*frame, p);
  return render_graph_image(*frame, width, height, picture.dotsPerInch, picture.colour, rgba);
}

bool file_error(const std::string& path) {
  if (!ErrorCode()) SetErrorText(kErrGraphicsFile, vstring(), vstring(path));
  return false;
}

// The library's messages name the file as the user gave it, not the staged file written.
bool video_error(const video::VideoFileWriter& writer, const tabrix::common::StagedFile& out) {
  vstring message("FFMPEG library error: " + writer.Error());
  message.replace(out.path().c_str(), out.target().c_str());
  if (!ErrorCode()) SetErrorText(kErrNamedMessage, message, vstring());
  return false;
}

// One animated save: the graph, its link and condition, the animation settings and the picture size.
struct AnimationRun {
  Graph& graph;
  LiveGraph link;
  std::string condition;
  std::unique_ptr<AnimationSampleSpec> spec;
  GraphAnimationPicture picture;
  int width = 0, height = 0;

  bool Render(std::vector<std::uint8_t>* rgba) const {
    return render_frame(graph, link, *spec, condition, picture, width, height, rgba);
  }
};

// The animation settings over the graph's sample with the options applied and validated, and the
// picture size in pixels; false with the error set.
bool prepare(AnimationRun& run, const AnimationOptions& options) {
  if (ErrorCode()) return false;
  workfile* page = current_workfile();
  if (!page) {
    SetError(kErrNoWorkfile);
    return false;
  }
  if (page->IsPanel()) {
    // Panel positions count dates across cross-sections; frames over them are not drawn here.
    SetError(kErrNotImplemented);
    return false;
  }
  run.link = live_graph_of(run.graph);
  int first = -1, last = -1;
  graph_sample_bounds(*page, run.link, &first, &last, &run.condition);
  if (ErrorCode()) return false;
  if (first < 0) {
    SetError(kErrAnimationStart);
    return false;
  }
  run.spec = std::make_unique<AnimationSampleSpec>(calendar_of(*page),
                                                   AnimationPositions{first, last, first, last, first, last});
  if (!options.ApplyTo(*run.spec) || !run.spec->ValidateRanges(run.spec->Kind())) return false;
  double w = run.picture.widthInches, h = run.picture.heightInches;
  if (w <= 0 || h <= 0) graph_export_size(run.graph, &w, &h, true);
  // A size given in pixels comes back from inches a hair short of a whole pixel.
  run.width = static_cast<int>(std::trunc(run.picture.dotsPerInch * w + 1e-6));
  run.height = static_cast<int>(std::trunc(run.picture.dotsPerInch * h + 1e-6));
  return true;
}

// The frames go to a staged file that replaces the target once the writer has ended the file; a
// break ends it too, so what was written plays.
bool write_gif(AnimationRun& run, tabrix::common::StagedFile& out) {
  const std::string& path = out.target();
  AnimationSampleSpec& spec = *run.spec;
  const int delay = 100 / spec.FramesPerSecond();
  canvas::AnimatedGifWriter gif;
  std::vector<std::uint8_t> rgba;
  spec.FirstFrame();
  bool ended = false, writeFailed = false;
  for (;;) {
    if (CheckBreak() || !run.Render(&rgba)) break;
    if (!gif.IsOpen() && !gif.Open(out.path(), run.width, run.height, delay)) return file_error(path);
    if (!gif.AddFrame(rgba.data(), run.width, run.height, delay)) {
      writeFailed = true;
      break;
    }
    // The frame whose step changes nothing is the last one, written a second time.
    if (ended) break;
    spec.NextFrame(&ended);
  }
  if (!gif.IsOpen()) return false;
  const bool closed = gif.Close() && !writeFailed && out.commit();
  if (ErrorCode()) return false;
  return closed || file_error(path);
}

bool write_video(AnimationRun& run, tabrix::common::StagedFile& out) {
  AnimationSampleSpec& spec = *run.spec;
  const int fps = spec.FramesPerSecond();
  // The file lasts as long as the frames at the frame rate, rounded to whole seconds, and holds
  // one picture per tick of its rate from 0 to that duration; pictures after the last frame
  // repeat it.
  const int frames = spec.FrameCount();
  const long long seconds = static_cast<long long>(std::trunc(static_cast<double>(frames) / fps + 0.5));
  video::VideoFileWriter writer;
  if (!writer.Open(out.path(), run.width, run.height, 100 / fps)) return video_error(writer, out);
  // A duration that rounds down below the frames would drop the last ones: every frame gets
  // at least one picture.
  const long long pictures = std::max<long long>(seconds * writer.Rate() + 1, frames);
  std::vector<std::uint8_t> rgba;
  AnimationPositions drawn{-1, -1, -1, -1, -1, -1};
  spec.FirstFrame();
  for (long long i = 0; i < pictures; ++i) {
    if (CheckBreak()) break;
    const AnimationPositions& p = spec.Positions();
    const bool same = p.dataStart == drawn.dataStart && p.dataEnd == drawn.dataEnd &&
                      p.axisStart == drawn.axisStart && p.axisEnd == drawn.axisEnd;
    if (!same) {
      if (!run.Render(&rgba)) break;
      drawn = p;
    }
    if (!writer.AddPicture(rgba.data(), run.width, run.height)) return video_error(writer, out);
    spec.NextFrame(nullptr);
  }
  // A break or a failed frame still ends the file properly, so what was written plays.
  if (!writer.Close()) return video_error(writer, out);
  if (!out.commit()) return file_error(out.target());
  return ErrorCode() == 0;
}

}  // namespace

bool save_graph_animation(Graph& graph, const std::string& path, GraphAnimationFile kind,
                          const AnimationOptions& options, const GraphAnimationPicture& picture) {
  AnimationRun run{graph, {}, {}, nullptr, picture};
  if (!prepare(run, options)) return false;
  tabrix::common::StagedFile out;
  if (!out.open(path, tabrix::common::FileAccess::LikeTarget)) return file_error(path);
  const bool ok = kind == GraphAnimationFile::Gif ? write_gif(run, out) : write_video(run, out);
  graph.Invalidate();
  return ok;
}
