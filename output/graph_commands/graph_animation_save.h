#pragma once
// Saving the animation of a graph that follows its data: every frame rebuilds the graph over the
// frame's sample (its axis range, showing only the data range) and draws it into a picture, and
// the pictures become an animated GIF or a video.
#include <string>

#include "output/graph_commands/graph_animation_spec.h"

class Graph;

struct GraphAnimationPicture {
  int dotsPerInch = 96;
  double widthInches = 0;  // both 0 or less: the graph's own size (limited to the page)
  double heightInches = 0;
  bool colour = true;
};

enum class GraphAnimationFile { Gif, Video };

// Writes the animation of an updating graph over its sample on the current page at path: an
// animated GIF, or a video in the container the name asks for. False with the thread's error
// set: the option errors (2940, 2942, the validation messages), the rebuild's errors, 1717 when
// the GIF cannot be written, "FFMPEG library error: ..." for the video; a user break keeps the
// frames written so far in a complete file and leaves its code pending.
bool save_graph_animation(Graph& graph, const std::string& path, GraphAnimationFile kind,
                          const AnimationOptions& options, const GraphAnimationPicture& picture);
