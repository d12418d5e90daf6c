#pragma once
// The data members of a graph object: where an axis ends (@AXISMIN, @AXISMAX) and where a value
// falls on it (@AXISPOS, inches from the frame's top-left corner). The graph is laid out off
// screen at a fixed size first, so the answers follow its current axes and sample.
#include <string>

class Graph;
struct MemberResult;
class vstring;

inline constexpr int kMemberAxisPos = 1751, kMemberAxisMin = 1753, kMemberAxisMax = 1754;

// The end of an axis word's axis (LEFT, RIGHT, BOTTOM, TOP): its drawn minimum or maximum, or for
// the observation axis of a non-XY graph the date value of the sample's first or last observation
// (the observation number on undated samples). Error 2062 for a bad axis or one without elements.
double graph_axis_end(Graph& graph, const std::string& axisWord, bool maximum);
// The position of a value on an axis in inches: vertical axes from the frame top, horizontal ones
// from its left edge; a date text on the observation axis. Errors 2062 and 2060; NA on failure.
double graph_axis_position(Graph& graph, const std::string& axisWord, const std::string& valueText);
// The three members as the axis service answers them (GraphAxisService::AxisMember): false for any
// other code; else true, with the value, or the error set, in result.
bool graph_axis_member(Graph& graph, MemberResult& result, const vstring& argument, int code);
