/*
 * Lets tests run the drawing primitives without a real graph, by answering their queries from
 * public fields and recording the canvas calls.
 */
#pragma once
// A graph stand-in for the drawing primitives: a device over a recording canvas and settings
// that tests change directly.
#include "output/graph/objects/graph_draw_context.h"
#include "output/graph/render/graph_dc.h"
#include "platform/canvas/recording_canvas.h"

class FakeGraph final : public GraphDrawContext {
 public:
  explicit FakeGraph(int kind = GraphDC::kWindow) {
    dc.SetKind(kind);
    dc.AttachDC(&rec, true);
    // UsesColour reports no colour for a device in a mode other than 1, whatever the colour field
    // says.
    dc.SetColorMode(1);
  }
  GraphDC* Device() const override { return &dc; }
  double ScaleX() const override { return scale; }
  double ScaleY() const override { return scale; }
  float YRatio() const override { return 1; }
  bool ColourSetting() const override { return colour; }
  double HolderFrameHeight() const override { return frameHeight; }
  bool IsPanelOfMultipleGraph() const override { return panel; }
  std::uint32_t BoxColour() const override { return box; }
  int LineSmooth() const override { return smooth; }
  int SolidLines() const override { return solidLines; }
  int PatternLines() const override { return patternLines; }

  // Declared before dc, which is attached to it, so it is destroyed after dc.
  canvas::RecordingCanvas rec;
  // Mutable because the const Device() hands out a non-const pointer.
  mutable GraphDC dc;
  // Pixels per point: 3 points become 4 pixels.
  double scale = 96.0 / 72;
  bool colour = true;
  double frameHeight = 300;  // 3 inches
  bool panel = false;
  std::uint32_t box = 0xFFFFFF;
  int smooth = 0;
  int solidLines = 0, patternLines = 0;
};
