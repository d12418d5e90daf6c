#pragma once
// Reading graphs back from their records, and the registration of the graph kind: its record
// reader with the workfile's object transfer and its creator (called once at start-up).
class Graph;
class GraphObject;
class diskBuffer;
class workIOFile;

// A graph (with its children, attributes and layers) from a buffer attached to its record.
Graph* ReadGraphFields(diskBuffer& in, GraphObject* parent);
Graph* ReadGraphRecord(diskBuffer& in, workIOFile& file);
void register_graph_kind();

int WidthCodeOfPoints(double points);
double PointsOfWidthCode(int code);
