/*
 * Answers the axis members of a graph: the two ends of an axis, and the position of a value along
 * it in inches. Each query checks the axis word, renders the graph on an off-screen canvas and
 * then reads the frame and scales that this leaves in the graph, so nothing may be read before the
 * layout. An observation axis takes its values from the graph's sample, other axes from their
 * scale. Failures return NA, usually with the thread's error set.
 */
#include "output/graph_commands/graph_data_members.h"

#include <cstdio>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/layers/layer_type_codes.h"
#include "output/graph/render/graph_dc.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_words.h"
#include "platform/canvas/recording_canvas.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The off-screen layout size, in pixels.
constexpr int kLayoutWidth = 536, kLayoutHeight = 445;

// The bottom axis, or the left one when the graph is laid out rotated.
bool is_observation_axis(const Graph& graph, int axis) {
  // When the first type word is an XY one, the second test makes this false for every axis.
  return axis == (GraphIsXYType(graph) ? kAxisLeft : kAxisBottom) && !IsXYWord(graph.TypeWordAt(0));
}

// Lays the graph out once on an off-screen device; false (error 2064) when nothing was drawn.
bool lay_out_off_screen(Graph& graph) {
  canvas::RecordingCanvas canvas;
  GraphDC device;
  device.SetKind(GraphDC::kPng);
  device.AttachDC(&canvas, true);
  device.SetColorMode(1);
  device.SetRect({0, 0, kLayoutWidth, kLayoutHeight});
  graph.Render(&device);
  if (ErrorCode()) return false;
  // An empty frame is refused here, which also keeps the division in graph_axis_position away from
  // zero.
  if (graph.frameRect.right <= graph.frameRect.left || graph.frameRect.bottom <= graph.frameRect.top) {
    SetError(kErrNoLocation);
    return false;
  }
  return true;
}

// The axis a word names, laid out; kAxisNone (error 2062) for a bad word or an axis without
// elements, unless it is the observation axis.
int laid_out_axis(Graph& graph, const std::string& word) {
  const int axis = read_axis_position(word);
  // Whatever error the reader raised is replaced, so a bad axis word is reported in one form.
  if (ErrorCode()) {
    ClearError();
    SetErrorText(kErrInvalidAxis, vstring(), vstring(word));
    return kAxisNone;
  }
  if (axis == kAxisNone) {
    SetErrorText(kErrInvalidAxis, vstring(), vstring(word));
    return kAxisNone;
  }
  if (!lay_out_off_screen(graph)) return kAxisNone;
  // The series count is looked at only after the layout has succeeded.
  if (!is_observation_axis(graph, axis) && graph.GetAxis(axis).seriesCount == 0) {
    SetErrorText(kErrInvalidAxis, vstring(), vstring(word));
    return kAxisNone;
  }
  return axis;
}

double date_value(const vsample& sample, int obs) {
  // An undated sample counts from 1, so index 0 gives 1. A dated one gives the day number plus the
  // fraction of the day: 21600000 ms adds 0.25.
  if (sample.IsUndated()) return obs + 1;
  const DatePair d = sample.ObsDate(obs, false);
  return d.IsMissing() ? dNA : d.day + d.ms / 86400000.0;
}

}  // namespace

double graph_axis_end(Graph& graph, const std::string& axisWord, bool maximum) {
  if (ErrorCode()) return dNA;
  const int axis = laid_out_axis(graph, axisWord);
  if (axis == kAxisNone) return dNA;
  if (is_observation_axis(graph, axis)) {
    const vsample* sample = graph.GetGraphSample();
    // A missing or empty sample gives NA without setting an error, as does an invalid scale below.
    if (!sample || sample->Last() < sample->First()) return dNA;
    return date_value(*sample, maximum ? sample->Last() : sample->First());
  }
  const GrAxisScale& scale = graph.GetAxis(axis).scale;
  if (!scale.valid) return dNA;
  return maximum ? scale.rangeMax : scale.rangeMin;
}

double graph_axis_position(Graph& graph, const std::string& axisWord, const std::string& valueText) {
  if (ErrorCode()) return dNA;
  // The expression layer hands string arguments over without their quotes, so a value is a
  // number when it reads as one.
  const std::string value = unquoted(valueText);
  const double number = graph_number(value);
  if (value.empty()) {
    SetErrorText(kErrInvalidDate, vstring(), vstring(valueText));
    return dNA;
  }
  const int axis = laid_out_axis(graph, axisWord);
  if (axis == kAxisNone) return dNA;
  const DeviceRect frame = graph.frameRect;
  double device = dNA;
  if (is_observation_axis(graph, axis)) {
    const vsample* sample = graph.GetGraphSample();
    if (!sample) {
      SetErrorText(kErrInvalidDate, vstring(), vstring(valueText));
      return dNA;
    }
    char text[40];
    // The sample looks observations up by text, so a number is written back without trailing
    // zeros: 1990 becomes "1990". Text that is no number is passed on as typed.
    if (!IsNA(number)) std::snprintf(text, sizeof text, "%.12g", number);
    vstring dateText(IsNA(number) ? value : std::string(text));
    const int obs = sample->ObsIndex(dateText, 0, true);
    if (ErrorCode()) {
      ClearError();
      SetErrorText(kErrInvalidDate, vstring(), vstring(valueText));
      return dNA;
    }
    // Axis positions count from the start of the sample: observation 14 of a sample that begins at
    // 10 is at 4.
    device = graph.GetObsAxis().Position(obs - sample->First());
  } else {
    if (IsNA(number)) {
      SetErrorText(kErrInvalidDate, vstring(), vstring(valueText));
      return dNA;
    }
    device = graph.GetAxis(axis).scale.DeviceCoordinateExact(number);
  }
  if (IsNA(device)) {
    SetError(kErrNoLocation);
    return dNA;
  }
  const bool vertical = axis == kAxisLeft || axis == kAxisRight;
  const double extent = vertical ? frame.bottom - frame.top : frame.right - frame.left;
  const double inches = vertical ? graph.FrameHeightInches() : graph.FrameWidthInches();
  // Turns the device coordinate into a share of the frame and then into inches, from the left edge
  // or from the top downwards. With a frame from 50 to 450 that is 4 inches wide, 150 gives 100 /
  // 400 * 4 = 1.
  return (device - (vertical ? frame.top : frame.left)) / extent * inches;
}

// False means that the code is not an axis member. True means it was handled, even if an error is
// set, in which case result is left untouched.
bool graph_axis_member(Graph& graph, MemberResult& result, const vstring& argument, int code) {
  if (code != kMemberAxisPos && code != kMemberAxisMin && code != kMemberAxisMax) return false;
  if (ErrorCode()) return true;
  std::string text = argument.isNull() ? std::string() : argument.str();
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  const std::vector<std::string> args = split_graph_words(text, true);
  const std::string axisWord = args.empty() ? std::string() : args[0];
  double value = dNA;
  if (code == kMemberAxisPos) {
    // A missing second argument is passed as empty text, which graph_axis_position reports as an
    // invalid date.
    value = graph_axis_position(graph, axisWord, args.size() > 1 ? args[1] : std::string());
  } else {
    value = graph_axis_end(graph, axisWord, code == kMemberAxisMax);
  }
  if (!ErrorCode()) result.SetNumber(value);
  return true;
}
