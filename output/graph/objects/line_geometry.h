#pragma once
// Line width codes and the small geometry helpers of graph lines, arrows and labels.
#include "output/graph/render/postscript_writer.h"

class GraphDrawContext;

// The width in points of width code 0..15.
double WidthPoints(int code);
// The width code of a width in points: how many mid-points between table values lie below it.
int WidthCode(double points);

// The three corners of an arrow head with its point at apex, its base size away towards
// `towards` and size / 2 wide on each side.
void ArrowHead(DevicePoint towards, DevicePoint apex, int size, DevicePoint out[3]);
// The offset of length at right angles to the line a-b.
DevicePoint NormalOffset(DevicePoint a, DevicePoint b, int length);
// Shrinks gap (not below minimum) until need + gap fits in space; whether it fits.
bool FitGap(int* gap, int space, int need, int minimum);
// Whether the graph draws in colour: its setting, unless its device shows no colour.
bool UsesColour(const GraphDrawContext* graph);
