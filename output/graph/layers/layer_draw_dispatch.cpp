// The drawing of a layer by its type code, and the highlighted drawing of one series.
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/render/graph_dc.h"

// Routes a layer to the drawing method for its type code, with highlightSeries telling whether the
// whole layer (negative) or one series is wanted. Draw reads that field once and hands it down as
// the series filter; DrawHighlighted sets it, swaps in another device if given one, and runs the
// same Draw. The check for an interrupt is skipped during a highlight, for observation 0 and
// between multiples of kBreakCheckEvery.
bool GraphLayer::BreakRequested(int obs) const {
  if (highlightSeries >= 0 || obs == 0 || obs % kBreakCheckEvery != 0) return false;
  return graph->CheckDrawInterrupt();
}

void GraphLayer::Draw() {
  if (rows < 1 || (TypeWord() & kTypeHiddenBit) || !graph || !graph->Device()) return;
  const int only = highlightSeries;
  switch (Code()) {
    case kTypeArea: case kTypeAreaBand: case kTypeXYArea: DrawAreas(only); break;
    case kTypeBar: case kTypeBarVariant: DrawBars(only); break;
    case kTypeLine:
      if (VariantOf(TypeWord()) == kLinkedCalendarVariant) DrawTimeLines(only);
      else DrawLines(only);
      break;
    case kTypeDot: DrawLines(only); break;
    case kTypeSpike: DrawSpikes(only); break;
    // High-low, error and XY bars combine several series into one mark, so a single-series
    // highlight draws nothing for them.
    case kTypeHighLow: if (only < 0) DrawHighLow(); break;
    case kTypeErrorBar: if (only < 0) DrawErrorBars(false); break;
    case kTypeXYErrorBar: if (only < 0) DrawErrorBars(true); break;
    case kTypeXY: DrawXY(only); break;
    case kTypeXYPair: DrawXYPairs(only); break;
    case kTypePie: DrawPies(only); break;
    case kTypeXYBar: if (only < 0) DrawXYBars(); break;
    default: break;
  }
  // The gaps of the sample are marked once per graph, over the first layer's data.
  if (only < 0 && level == 0 && !IsXYWord(TypeWord()) && Code() != kTypePie &&
      VariantOf(TypeWord()) != kLinkedCalendarVariant)
    layer_draw::DrawSampleBreaks(*graph, layer_draw::FrameOf(*graph), rows);
}

void GraphLayer::DrawHighlighted(int s, GraphDC* device) {
  if (rows < 1 || (TypeWord() & kTypeHiddenBit) || !graph) return;
  GraphDC* saved = graph->device;
  if (device) graph->device = device;
  const DeviceRect data = graph->GetPlotRect(false, 1);
  graph->device->ClipRect(data, 1);
  // Has to return to -1 after Draw, or later full draws would stay limited to this series.
  highlightSeries = s;
  Draw();
  highlightSeries = -1;
  graph->device->ResetClip();
  graph->device = saved;
}
