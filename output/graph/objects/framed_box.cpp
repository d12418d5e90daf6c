/*
 * Paints one box with a brush and a pen that live only for the call, and leaves the device on its
 * hollow brush and black pen.
 */
#include "output/graph/objects/framed_box.h"

#include <algorithm>

#include "output/graph/render/graph_dc.h"
#include "output/graph/render/graph_pen.h"

void DrawFramedBox(GraphDC& device, int left, int top, int right, int bottom, std::uint32_t fillColour,
                   std::uint32_t frameColour, int penWidth) {
  GraphPen pen(kPenSolid, std::max(1, penWidth), frameColour, 255, &device, false, 0);
  GraphBrush brush;
  brush.Set(fillColour, kHatchNone, 255, false);
  device.SelectBrush(&brush);
  device.Rectangle(left, top, right, bottom);
  device.SelectHollowBrush();
  // Both are locals, so the device must drop them before they are destroyed.
  device.ForgetPen(&pen);
  device.ForgetBrush(&brush);
  device.SelectBlackPen();
}
