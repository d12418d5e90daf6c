#pragma once
// A rectangle filled with one colour and framed with another, as text boxes and legend boxes
// are drawn: device units, right and bottom exclusive.
#include <cstdint>

class GraphDC;

void DrawFramedBox(GraphDC& device, int left, int top, int right, int bottom, std::uint32_t fillColour,
                   std::uint32_t frameColour, int penWidth);
