#pragma once
// A graph device with fixed text metrics, for the tests of text drawing here and in the components
// above.
#include "output/graph/render/graph_dc.h"
#include "output/graph/render/graph_font.h"
#include "platform/canvas/recording_canvas.h"

// A device drawing into a recording canvas with a font of size 10: every character 6 units
// wide, lines 10 high, digits 6 wide, no leading; the font turned by escapement (tenths of a
// degree).
struct TextDevice {
  explicit TextDevice(int kind = GraphDC::kWindow, int escapement = 0) {
    dc.SetKind(kind);
    dc.AttachDC(&rec, true);
    dc.SetColorMode(1);
    GraphFontDescription d;
    d.height = -10;
    d.faceName = "Arial";
    d.escapement = escapement;
    font.Set(d, 0, &dc);
    dc.UpdateTextMetrics();
    rec.Clear();
  }
  canvas::RecordingCanvas rec;
  GraphDC dc;
  GraphFont font;
};
