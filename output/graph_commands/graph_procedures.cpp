/*
 * Carries out the procedures of a graph command by changing the graph's attributes, layers and
 * text objects. run_graph_procedure picks a handler by code; a typical handler splits its text
 * once with proc_words and applies the words in order to the plain graphs that for_each_leaf
 * reaches, below a multiple graph too. Adding text and arranging panels work on the given graph
 * instead. Errors travel through the thread's error state, which the word loops test before going
 * on, so words applied before a failure stay in force. graph_procedure_options describes, for the
 * same codes, which options a procedure takes.
 */
#include "output/graph_commands/graph_procedures.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/core/graph.h"
#include "output/graph/layers/graph_layer.h"
#include "output/graph/objects/gr_text_object.h"
#include "output/graph/objects/line_geometry.h"
#include "output/graph_commands/date_label_formats.h"
#include "output/graph_commands/graph_draw_procedure.h"
#include "output/graph_commands/graph_element_colour_map.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/graph_obs_labels.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_save_settings.h"
#include "output/graph_commands/graph_template.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/live_graph.h"
#include "output/graph_commands/numeric_axis_range.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

// One word of a procedure: its name upper-cased, whether a leading "-" turned it off, and its
// parenthesised values (quotes kept for the readers that need them).
struct ProcWord {
  // The word as it was written, sign and values included, kept for error details.
  std::string typed;
  std::string name;
  // A word without a sign counts as switched on.
  bool on = true;
  // These still carry their quotes, which read_font_spec needs to tell a face name from a switch;
  // value_at removes them for other readers.
  std::vector<std::string> values;
};

// Splits a procedure's text into words with sign, name and values. For example, "-grid" becomes
// the name GRID with on false, and "range(0, 100)" becomes RANGE with two values.
std::vector<ProcWord> proc_words(const std::string& text) {
  std::vector<ProcWord> words;
  for (const std::string& w : split_graph_words(text)) {
    ProcWord p;
    p.typed = w;
    std::string body = w;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
      p.on = body[0] == '+';
      body.erase(0, 1);
    }
    std::string name;
    // The result is not tested because a word without parentheses is legal here; it simply has no
    // values.
    split_word_arguments(body, &name, &p.values);
    if (p.values.size() > 50) p.values.resize(50);
    p.name = upper_ascii(name);
    words.push_back(std::move(p));
  }
  return words;
}

// A missing value reads as an empty text, which graph_number turns into NA. Handlers can therefore
// ask for a value without checking the count first.
std::string value_at(const ProcWord& w, size_t i) { return i < w.values.size() ? unquoted(w.values[i]) : std::string(); }

// Changes one flag and leaves the others in the byte. Some flags are named for the off state, such
// as hidden labels, and their callers pass the switch inverted.
void set_bit(std::uint8_t& field, std::uint8_t bit, bool on) { field = on ? (field | bit) : (field & ~bit); }
void set_bit16(std::uint16_t& field, std::uint16_t bit, bool on) {
  field = static_cast<std::uint16_t>(on ? (field | bit) : (field & ~bit));
}

// Applies a procedure to the graph, or to each sub-graph of a multiple graph.
void for_each_leaf(Graph& graph, const std::function<void(Graph&)>& apply) {
  // A plain graph is the end of the recursion: the change is applied and the drawing invalidated,
  // even if the change has set an error.
  if (!graph.IsMultiple()) {
    apply(graph);
    graph.Invalidate();
    return;
  }
  for (GraphObject* c : graph.children) {
    // An error in one sub-graph keeps the change from the ones after it, but those already visited
    // keep theirs.
    if (ErrorCode()) break;
    // Children that are not graphs are passed over. Nested multiple graphs are entered, so apply
    // sees plain graphs only.
    if (Graph* sub = GraphObject::AsGraph(c)) for_each_leaf(*sub, apply);
  }
  graph.Invalidate();
}

// ---- AXIS ----

constexpr std::uint16_t kDualScales = 0x01, kTicksBetween = 0x02, kNoMinorTicks = 0x08, kTicksOn = 0x10,
                        kOverlap = 0x20, kDualLevel = 0x40;

// Two bits give four placements: TICKSON sets on alone, TICKSBTW between alone, TICKSAUTO both,
// and TICKSBTWNS neither. Both bits are cleared first so that an earlier placement cannot mix with
// the new one.
void set_tick_placement(GrAttributes& a, bool on, bool between) {
  a.dates.axisAttr = static_cast<std::uint16_t>((a.dates.axisAttr & ~(kTicksOn | kTicksBetween)) |
                                                (on ? kTicksOn : 0) | (between ? kTicksBetween : 0));
}

// Applies axis words in the order typed, so a later word wins over an earlier one on the same
// field. Most write to the given axis, but overlap, dual scales, minor ticks, tick placement and
// the dual level live in the graph's date settings and hold for the whole graph whichever axis was
// named.
void axis_words(Graph& graph, GrAxisAttr& axis, const std::vector<ProcWord>& words) {
  GrAttributes& a = *graph.GetAttributes();
  for (const ProcWord& w : words) {
    if (ErrorCode()) return;
    const std::string& n = w.name;
    // The scale methods are 0 linear, 1 linear with zero, 2 log and 3 normalized; letter_options
    // writes the same codes for its 0, L and N.
    if (n == "LINEAR") axis.method = 0;
    else if (n == "LINEARZERO") axis.method = 1;
    else if (n == "LOG") axis.method = 2;
    else if (n == "NORM") axis.method = 3;
    else if (n == "RANGE") {
      // endPoint says where the range comes from: 0 automatic, 1 the data's minimum and maximum, 2
      // the two numbers given. RANGE(0, 100) stores 2 with userMin 0 and userMax 100.
      const std::string v = upper_ascii(value_at(w, 0));
      if (w.values.size() == 1 && v == "AUTO") {
        axis.endPoint = 0;
      } else if (w.values.size() == 1 && v == "MINMAX") {
        axis.endPoint = 1;
      } else {
        const double lo = w.values.size() == 2 ? graph_number(w.values[0]) : dNA;
        const double hi = w.values.size() == 2 ? graph_number(w.values[1]) : dNA;
        // Both limits are tested before anything is stored, so a bad or missing number leaves the
        // old range complete. A count of values other than two ends up here as well, through the
        // NA defaults.
        if (IsNA(lo) || IsNA(hi)) {
          SetErrorText(kErrBadScaleOption, vstring(), vstring(w.typed));
          return;
        }
        axis.endPoint = 2;
        axis.userMin = lo;
        axis.userMax = hi;
      }
    } else if (n == "GRID") axis.gridMode = w.on ? 1 : 0;
    else if (n == "ZEROLINE") set_bit(axis.attr, NumericAxisSettings::kZeroLine, w.on);
    else if (n == "TICKSOUT") axis.ticks = 0;
    else if (n == "TICKSIN") axis.ticks = 1;
    else if (n == "TICKSBOTH") axis.ticks = 2;
    else if (n == "TICKSNONE") axis.ticks = 3;
    else if (n == "LABEL") set_bit(axis.attr, NumericAxisSettings::kLabelsHidden, !w.on);
    else if (n == "FONT") read_font_spec(axis.font, w.values);
    else if (n == "OVERLAP") set_bit16(a.dates.axisAttr, kOverlap, w.on);
    else if (n == "INVERT") set_bit(axis.attr, NumericAxisSettings::kInverted, w.on);
    else if (n == "DUAL" || n == "MIRROR") set_bit16(a.dates.axisAttr, kDualScales, w.on);
    else if (n == "UNITS") read_axis_units(axis, value_at(w, 0));
    else if (n == "FORMAT") read_number_format(axis, w.values);
    else if (n == "MINOR") set_bit16(a.dates.axisAttr, kNoMinorTicks, !w.on);
    else if (n == "TEXTCOLOR") axis.fontColor = read_graph_colour(w.values, 3);
    else if (n == "TICKSBTW") set_tick_placement(a, false, true);
    else if (n == "TICKSON") set_tick_placement(a, true, false);
    else if (n == "TICKSAUTO") set_tick_placement(a, true, true);
    else if (n == "TICKSBTWNS") set_tick_placement(a, false, false);
    else if (n == "ANGLE") read_axis_angle(axis, value_at(w, 0));
    else if (n == "ZEROTOP") {
      // The front flag is set together with the zero line itself, so ZEROTOP also turns on a line
      // that was off.
      set_bit(axis.attr, NumericAxisSettings::kZeroLine, true);
      set_bit(axis.attr, NumericAxisSettings::kZeroLineFront, true);
    } else if (n == "ZEROBACK") {
      set_bit(axis.attr, NumericAxisSettings::kZeroLine, !w.on);
      set_bit(axis.attr, NumericAxisSettings::kZeroLineFront, !w.on);
    } else if (n == "DUALLEVEL") set_bit16(a.dates.axisAttr, kDualLevel, w.on);
    else if (n == "MINTICKCOUNT") {
      // Whole numbers from 0 to 9 are accepted. A missing value is NA and therefore an error, not
      // a zero.
      const double k = graph_number(value_at(w, 0));
      if (IsNA(k) || k < 0 || k >= 10 || k != std::floor(k)) {
        SetErrorText(kErrMinorTicks, vstring(), vstring(w.typed));
        return;
      }
      axis.tickStyle = static_cast<std::uint8_t>(k);
    } else {
      SetErrorText(kErrBadScaleOption, vstring(), vstring(w.typed));
      return;
    }
  }
}

// Turns a text of side letters into the one code that the frame stores. LABELED has the code 0,
// which the table below does not contain, and so it returns early.
void frame_axes_text(Graph& graph, const std::string& text) {
  const std::string u = upper_ascii(unquoted(text));
  bool l = false, t = false, r = false, b = false;
  if (u == "ALL") {
    l = t = r = b = true;
  } else if (u == "LABELED") {
    graph.GetAttributes()->frame.axes = 0;
    return;
  } else if (u != "NONE") {
    // The letters are looked for anywhere in the text, so "LB" and "BL" mean the same.
    l = u.find('L') != std::string::npos;
    t = u.find('T') != std::string::npos;
    r = u.find('R') != std::string::npos;
    b = u.find('B') != std::string::npos;
  }
  // The frame axes code of a side set (left, top, right, bottom).
  static const int kCodes[16] = {16, 3, 4, 7, 5, 11, 8, 13, 2, 6, 10, 12, 9, 15, 14, 1};
  // The four sides form a number from 0 to 15, with left as 8, top 4, right 2 and bottom 1. "LB"
  // gives 8 + 1 = 9 and the code 6; ALL gives 15 and the code 1; NONE gives 0 and the code 16.
  const int index = (l ? 8 : 0) | (t ? 4 : 0) | (r ? 2 : 0) | (b ? 1 : 0);
  graph.GetAttributes()->frame.axes = static_cast<std::uint8_t>(kCodes[index]);
}

// ---- OPTIONS ----

// Dual scales: the first value element on the primary axis (left, or bottom on rotated graphs),
// every later one on the secondary axis for D and X, on the primary one for A.
void set_dual_scales(Graph& graph, char letter) {
  for_each_leaf(graph, [&](Graph& g) {
    GrAttributes& a = *g.GetAttributes();
    // Bit 55 of the type word marks a rotated graph, whose value axes are bottom and top in place
    // of left and right.
    const bool rotated = (g.TypeWordAt(0) & (1ULL << 55)) != 0;
    const int primary = rotated ? kAxisBottom : kAxisLeft, secondary = rotated ? kAxisTop : kAxisRight;
    // On XY kinds element 0 is passed over, and element 1 is the first to get a value axis.
    const int first = IsXYWord(g.TypeWordAt(0)) ? 1 : 0;
    // The larger of the two counts is taken, so elements known to just one of the graph and its
    // attributes are covered too.
    const int n = std::max(g.seriesCount, a.SeriesCount());
    for (int e = first; e < n; ++e) {
      GrElemStyle* style = a.GetElem(e, true);
      if (!style) break;
      // With three series on an upright line graph, D puts element 0 on the left and elements 1
      // and 2 on the right, while A puts the three on the left.
      style->scaleSelect = static_cast<std::uint8_t>(e == first || letter == 'A' ? primary : secondary);
    }
    // X differs from D only in this flag. D and A clear it, so going back from X leaves no overlap
    // behind.
    set_bit16(a.dates.axisAttr, kOverlap, letter == 'X');
  });
}

// The letter options: D, X, A, 0, L, N, H, V, B, I, Z, K alone or with a sign.
void letter_options(Graph& graph, const std::vector<std::string>& options) {
  // Options are looked up letter by letter in a fixed order, not in the order typed. Where two
  // letters write the same field the later test wins: with both 0 and L given, the axes end up on
  // the log scale.
  GrAttributes& a = *graph.GetAttributes();
  // Finds the first option that is this letter alone or with a sign in front. The sign becomes -1
  // for a leading minus and 1 otherwise; when the letter is absent it is left as it was, so
  // callers use it only after a true result.
  auto letter = [&](char c, int* sign) {
    for (const std::string& o : options) {
      const std::string u = upper_ascii(unquoted(o));
      if (u.size() == 1 && u[0] == c) return *sign = 1, true;
      if (u.size() == 2 && (u[0] == '+' || u[0] == '-') && u[1] == c) return *sign = u[0] == '-' ? -1 : 1, true;
    }
    return false;
  };
  int s = 0;
  auto all_axes = [&](auto&& f) {
    for (auto& axis : a.axes) f(axis);
  };
  // A minus on D or X means going back to one scale, which is what A does. The graph here is
  // already a plain one, so the loop inside set_dual_scales visits just this graph.
  if (letter('D', &s)) set_dual_scales(graph, s > 0 ? 'D' : 'A');
  if (letter('X', &s)) set_dual_scales(graph, s > 0 ? 'X' : 'A');
  if (letter('A', &s)) set_dual_scales(graph, 'A');
  // Switching off 0, L or N returns the axes to method 0, whichever of the three methods was in
  // use.
  if (letter('0', &s)) all_axes([&](GrAxisAttr& x) { x.method = s > 0 ? 1 : 0; });
  if (letter('L', &s)) all_axes([&](GrAxisAttr& x) { x.method = s > 0 ? 2 : 0; });
  if (letter('N', &s)) all_axes([&](GrAxisAttr& x) { x.method = s > 0 ? 3 : 0; });
  if (letter('H', &s)) a.axes[kAxisBottom].gridMode = s > 0 ? 1 : 0;
  if (letter('V', &s)) a.axes[kAxisLeft].gridMode = s > 0 ? 1 : 0;
  if (letter('B', &s) && s > 0) a.frame.axes = 1;
  if (letter('I', &s) && s > 0) a.frame.indentH = 1;
  if (letter('Z', &s)) all_axes([&](GrAxisAttr& x) { set_bit(x.attr, NumericAxisSettings::kZeroLine, s > 0); });
  if (letter('K', &s) && s > 0) set_bit16(a.frame.attr, kFrameColour, true);
}

// The grid of an axis by GRIDL/GRIDR/GRIDB/GRIDT: a count of lines or on/off.
bool axis_grid_option(GrAxisAttr& axis, bool on, const std::string& value) {
  // A number takes precedence over the switch sign: GRIDL(5) stores mode 2 with a count of 5.
  // Without a number the sign alone decides between mode 1 and mode 0.
  const double n = graph_number(value);
  if (!IsNA(n)) {
    // The count must be a whole number from 1 to 1000. The test comes before both writes, so a
    // refused count leaves the axis unchanged.
    if (n < 1 || n > 1000 || n != std::floor(n)) {
      SetError(kErrGridLines);
      return false;
    }
    axis.gridMode = 2;
    axis.gridCount = static_cast<int>(n);
    return true;
  }
  axis.gridMode = on ? 1 : 0;
  return true;
}

void option_words(Graph& graph, const std::vector<ProcWord>& words) {
  // Applies the option words in order. Some words raise an error on a value they do not know, such
  // as ANTIALIAS and GRIDCUST, while others, such as BARFADE and the widths, leave the setting
  // alone.
  GrAttributes& a = *graph.GetAttributes();
  auto& f = a.frame;
  for (const ProcWord& w : words) {
    if (ErrorCode()) return;
    const std::string& n = w.name;
    const std::string v0 = upper_ascii(value_at(w, 0));
    // In sampleBreaks, 0x01 is padding, 0x02 connecting and 0x04 segmenting. Padding and
    // segmenting exclude each other while connecting combines with either: starting from 0x04,
    // CONNECT gives 0x06 and PAD then gives 0x03. The masks clear the bit that is added, so the
    // additions cannot carry. Bar labels above and inside exclude each other in the same way, so
    // switching one on clears the other.
    if (n == "INBOX") f.axes = w.on ? 1 : 0;
    else if (n == "INDENT") f.indentH = w.on ? 1 : 0;
    else if (n == "COLOR") set_bit16(f.attr, kFrameColour, w.on);
    else if (n == "STACK") graph.TypeWordAt(0) = w.on ? (graph.TypeWordAt(0) | kTypeStackedBit) : (graph.TypeWordAt(0) & ~kTypeStackedBit);
    else if (n == "LINEAUTO") f.solidLines = f.patternLines = 0;
    else if (n == "LINESOLID") { f.solidLines = 1; f.patternLines = 0; }
    else if (n == "LINEPAT") { f.solidLines = 0; f.patternLines = 1; }
    else if (n == "BARLABELABOVE") { set_bit16(a.fillAttr, kFillLabelsAbove, w.on); if (w.on) set_bit16(a.fillAttr, kFillLabelsIn, false); }
    else if (n == "BARLABELINSIDE") { if (w.on) set_bit16(a.fillAttr, kFillLabelsAbove, false); set_bit16(a.fillAttr, kFillLabelsIn, w.on); }
    else if (n == "BARLABELNONE") { set_bit16(a.fillAttr, kFillLabelsAbove, false); set_bit16(a.fillAttr, kFillLabelsIn, false); }
    else if (n == "BARSPACE") set_bit16(a.fillAttr, kFillBarSpace, w.on);
    else if (n == "PIELABEL") set_bit16(a.fillAttr, kFillPieLabels, w.on);
    else if (n == "LEGEND") set_bit(a.legend.attr, kLegendShown, w.on);
    else if (n == "PAD") a.dates.sampleBreaks = static_cast<std::uint8_t>((a.dates.sampleBreaks & 0x02) + 0x01);
    else if (n == "CONNECT") a.dates.sampleBreaks = static_cast<std::uint8_t>((a.dates.sampleBreaks & 0x05) + 0x02);
    else if (n == "DISCONNECT") a.dates.sampleBreaks &= 0x05;
    // DROP leaves excluded observations out: neither padded nor segmented; CONNECT stays.
    else if (n == "DROP") a.dates.sampleBreaks &= 0x02;
    else if (n == "SEGMENT") a.dates.sampleBreaks = static_cast<std::uint8_t>((a.dates.sampleBreaks & 0x02) + 0x04);
    else if (n == "OUTLINEBARS") set_bit16(a.fillAttr, kFillOutlineBars, w.on);
    else if (n == "OUTLINEAREA") set_bit16(a.fillAttr, kFillOutlineAreas, w.on);
    else if (n == "OUTLINEBAND") set_bit16(a.fillAttr, kFillOutlineBands, w.on);
    else if (n == "STACKPOSNEG") set_bit16(a.fillAttr, kFillStackSigned, w.on);
    else if (n == "BACKGROUND") set_bit16(f.attr, kFrameTransparent, !w.on);
    else if (n == "BARFADE") {
      const int fade = v0 == "NONE" ? 0 : v0 == "3D" ? 1 : v0 == "DZERO" ? 2 : v0 == "LZERO" ? 3 : -1;
      // The fade kind sits in the two lowest bits of fillAttr, and the mask protects the flags
      // above them. An unknown text gives -1 and changes nothing.
      if (fade >= 0) a.fillAttr = static_cast<std::uint16_t>((a.fillAttr & ~3) | fade);
    } else if (n == "FRAMEAXES" || n == "FRAMEAXIS") frame_axes_text(graph, value_at(w, 0));
    else if (n == "FRAMEWIDTH" || n == "GRIDWIDTH") {
      const double pts = graph_number(value_at(w, 0));
      // Widths must lie strictly between 0 and 10 points; others are ignored. The cast lets the
      // conditional yield one kind of reference for both fields.
      if (!IsNA(pts) && pts > 0 && pts < 10) (n == "FRAMEWIDTH" ? f.frameWidth : reinterpret_cast<std::int8_t&>(f.gridWidth)) = static_cast<std::int8_t>(WidthCode(pts));
    } else if (n == "FRAMECOLOR") f.frameColor = read_graph_colour(w.values, 3);
    else if (n == "FILLCOLOR") f.boxColor = read_graph_colour(w.values, 3);
    else if (n == "BACKCOLOR") f.backColor = read_graph_colour(w.values, 3);
    else if (n == "GRIDCOLOR") f.gridColor = read_graph_colour(w.values, 3);
    else if (n == "INDENTH" || n == "INDENTV") {
      const double x = graph_number(value_at(w, 0));
      // The indent is stored in steps of 0.05, up to 15. The detour through float affects the
      // truncation: 0.15 gives 3 here, while the same quotient in double falls just below 3 and
      // would be cut to 2.
      const int c = IsNA(x) ? -1 : static_cast<int>(std::trunc(static_cast<float>(x) / 0.05));
      if (c >= 0 && c <= 15) (n == "INDENTH" ? f.indentH : f.indentV) = static_cast<std::int8_t>(c);
    } else if (n == "FILLFADE" || n == "BACKFADE") {
      // Each fade has its own pair of bits for light and dark. Both bits of the pair are cleared
      // before one is set, so NONE needs no case of its own, and the other fade's pair stays.
      const std::uint16_t light = n == "FILLFADE" ? 0x1000 : 0x4000, dark = n == "FILLFADE" ? 0x2000 : 0x8000;
      if (v0 == "NONE" || v0 == "LTOP" || v0 == "DTOP") {
        f.attr = static_cast<std::uint16_t>((f.attr & ~(light | dark)) | (v0 == "LTOP" ? light : 0) | (v0 == "DTOP" ? dark : 0));
      }
    } else if (n == "GRIDPAT") {
      bool none = false;
      const int p = ParseLinePattern(v0, &none);
      // An error from the parser is dropped here, so a pattern it cannot read leaves the grid as
      // it was and the words after it still run. graph_setelem_procedure uses the same parser
      // without dropping the error.
      ClearErrorUnlessBreak();
      if (p >= 0) f.gridPattern = static_cast<std::uint8_t>(none ? 0 : p);
    } else if (n == "GRIDL" || n == "GRIDR" || n == "GRIDB" || n == "GRIDV" || n == "GRIDT") {
      // GRIDB and GRIDV both reach the bottom axis, through the last case.
      const int axis = n == "GRIDL" ? kAxisLeft : n == "GRIDR" ? kAxisRight : n == "GRIDT" ? kAxisTop : kAxisBottom;
      // The error has already been set when this returns false.
      if (!axis_grid_option(a.axes[axis], w.on, value_at(w, 0))) return;
    } else if (n == "GRIDONTOP") a.gridToFront = w.on ? 1 : 0;
    else if (n == "GRIDBACKGROUND" || n == "GRIDBACK") a.gridToFront = w.on ? 0 : 1;
    else if (n == "ANTIALIAS") {
      const int m = v0 == "AUTO" ? 0 : v0 == "ON" ? 1 : v0 == "OFF" ? 2 : -1;
      if (m < 0) {
        SetErrorText(kErrInvalidGraphOption, vstring(), vstring(value_at(w, 0)));
        return;
      }
      // lineSmooth holds two settings: this one in the low four bits and INTERPOLATE in the high
      // four. INTERPOLATE(FULL) stores 3 as 0x30 and leaves the antialias mode below it.
      a.lineSmooth = static_cast<std::uint8_t>((a.lineSmooth & 0xF0) | m);
    } else if (n == "INTERPOLATE") {
      const int m = v0 == "LINEAR" ? 0 : v0 == "MILD" ? 1 : (v0 == "MEDIUM" || v0 == "MED") ? 2 : v0 == "FULL" ? 3 : -1;
      if (m < 0) {
        SetErrorText(kErrInvalidGraphOption, vstring(), vstring(value_at(w, 0)));
        return;
      }
      a.lineSmooth = static_cast<std::uint8_t>((a.lineSmooth & 0x0F) | (m << 4));
    } else if (n == "GRIDNONE") a.dates.tsGridMode = 0;
    else if (n == "GRIDAUTO") a.dates.tsGridMode = 1;
    else if (n == "GRIDCUST") {
      static const struct {
        const char* word;
        const char* letter;
        int mode;
      } kModes[] = {{"OBS", "O", 2}, {"YEAR", "Y", 3}, {"QUARTER", "Q", 4}, {"MONTH", "M", 5}, {"DAY", "D", 6}, {"USER", "U", 7}};
      // Modes 2 to 7 come from this table; 0 and 1 belong to GRIDNONE and GRIDAUTO. A mode still
      // negative after the loop means an unknown word.
      int mode = -1;
      for (const auto& m : kModes) {
        if (v0 == m.word || v0 == m.letter) mode = m.mode;
      }
      if (mode < 0) {
        SetErrorText(kErrInvalidGraphOption, vstring(), vstring(value_at(w, 0)));
        return;
      }
      a.dates.tsGridMode = static_cast<std::uint8_t>(mode);
      if (w.values.size() > 1) {
        const double step = graph_number(w.values[1]);
        if (IsNA(step)) {
          SetErrorText(kErrInvalidGraphOption, vstring(), vstring(value_at(w, 1)));
          return;
        }
        // The step is cut to a whole number: 2.7 gives 2. One that is cut to 0 or less is ignored,
        // and the step in force stays.
        if (std::trunc(step) > 0) a.dates.tsGridStep = static_cast<std::uint16_t>(std::trunc(step));
      }
    } else if (n == "SIZE") {
      // A size the user gives replaces the automatic one, unless the size is locked.
      if (a.locks & 0x02) continue;
      // The numbers are stored in hundredths, so SIZE(4, 3) gives 400 and 300. A missing or
      // non-positive number leaves its own dimension unchanged.
      const double wi = graph_number(value_at(w, 0)), hi = graph_number(value_at(w, 1));
      if (!IsNA(wi) && wi > 0) f.width = static_cast<std::int16_t>(std::lround(wi * 100));
      if (!IsNA(hi) && hi > 0) f.height = static_cast<std::int16_t>(std::lround(hi * 100));
      f.attr &= static_cast<std::uint16_t>(~kFrameAutoAspect);
    } else if (n == "AUTOMULT") {
      // The same lock that protects the size also protects this flag; on a locked graph the word
      // is accepted without effect.
      if (!(a.locks & 0x02)) set_bit16(f.attr, 0x04, w.on);
    } else {
      SetErrorText(kErrInvalidGraphOption, vstring(), vstring(w.typed));
      return;
    }
  }
}

// ---- LEGEND ----

void legend_position(GrAttributes& a, const ProcWord& w) {
  // Takes either a position word, long or short, or a pair of coordinates. The words are tried
  // first and need no second value.
  const std::string v = upper_ascii(value_at(w, 0));
  static const struct {
    const char* word;
    const char* shortWord;
    int pos;
  } kPositions[] = {{"LEFT", "L", 3},       {"RIGHT", "R", 4},         {"BOTLEFT", "BL", 1},    {"BOTCENTER", "BC", 0},
                    {"BOTRIGHT", "BR", 2},  {"INSTOPLEFT", "ITL", 7},  {"INSTOPRIGHT", "ITR", 8},
                    {"INSBOTRIGHT", "IBR", 10}, {"INSBOTLEFT", "IBL", 9}, {"TOPCENTER", "TC", 6}};
  for (const auto& p : kPositions) {
    if (v == p.word || v == p.shortWord) {
      a.legend.posType = static_cast<std::uint8_t>(p.pos);
      return;
    }
  }
  // Up to seven characters of each coordinate are read. Any count of values other than two gives
  // NA, which leads to the error below before anything is stored.
  const double x = w.values.size() == 2 ? graph_number(w.values[0].substr(0, 7)) : dNA;
  const double y = w.values.size() == 2 ? graph_number(w.values[1].substr(0, 7)) : dNA;
  if (IsNA(x) || IsNA(y)) {
    SetErrorText(kErrBadLegendOption, vstring(), vstring(w.typed));
    return;
  }
  // Type 5 means a place given by coordinates. They are kept in hundredths and rounded down: 0.5
  // and 0.25 become 50 and 25, and -0.255 becomes -26.
  a.legend.posType = 5;
  a.legend.x = static_cast<std::int16_t>(std::floor(x * 100));
  a.legend.y = static_cast<std::int16_t>(std::floor(y * 100));
}

// ---- TYPE ----

std::uint64_t type_word_of(const std::string& word) {
  static const struct {
    const char* word;
    std::uint64_t type;
  } kTypes[] = {{"LINE", 0x10},       {"BAR", 0x20},         {"SPIKE", 0x40},      {"XY", 0x1},
                {"SCAT", 0x20001},    {"XYLINE", 0x10001},   {"XYPAIR", 0x20000001}, {"ERRBAR", 0x80},
                {"HILO", 0x60},       {"PIE", 0x3},          {"AREA", 0x30},       {"DOT", 0x50},
                {"XYERRBAR", 0x80000001}};
  for (const auto& t : kTypes) {
    if (word == t.word) return t.type;
  }
  // 0 can stand for an unknown word because no entry of the table has that value. The word must
  // already be in upper case to match.
  return 0;
}

bool is_band_graph(const Graph& graph) {
  // A band graph is recognised by three signs together: the built-mixed bit on the first layer,
  // exactly two layers, and an area band as the second.
  return (graph.TypeWordAt(0) & kTypeBuiltMixedBit) && graph.LayerCount() == 2 &&
         TypeCodeOf(graph.TypeWordAt(1)) == kTypeAreaBand;
}

// A summary graph with bands: the centre lines take the new kind, and the bands, drawn only on
// line graphs, are hidden meanwhile; the graph is a plain graph of that kind then (bars start
// from zero) and mixed again when it is a line graph once more.
void set_band_graph_type(Graph& graph, std::uint64_t word) {
  GrAttributes& a = *graph.GetAttributes();
  const bool lines = TypeCodeOf(word) == kTypeLine;
  // The built-mixed bit is kept for every kind, not just for lines. is_band_graph tests it, so
  // without it a later change back to lines would take the ordinary path and the hidden band would
  // not be brought back here.
  const std::uint64_t centre = word | kTypeBuiltMixedBit | (lines ? kTypeMixedBit : 0);
  a.TypeWord(0) = centre;
  std::uint64_t& band = a.TypeWord(1);
  // Hiding just sets a bit and keeps the rest of the band's type word, so clearing that bit is
  // enough to show the band again.
  band = lines ? band & ~kTypeHiddenBit : band | kTypeHiddenBit;
  for (auto& e : a.mixedInfo)
    if (TypeCodeOf(e.typeWord) != kTypeAreaBand) e.typeWord = word | kTypeMixedBit | kTypeBuiltMixedBit;
  graph.Invalidate();
}

void set_graph_type(Graph& graph, std::uint64_t word) {
  if (is_band_graph(graph)) {
    set_band_graph_type(graph, word);
    return;
  }
  // The loop runs at least once, so a graph that has no layers yet still has its type stored for
  // layer 0.
  for (int k = 0; k < std::max(1, graph.LayerCount()); ++k) graph.GetAttributes()->SetLayerType(word, k);
  graph.Invalidate();
}

std::uint64_t change_type_word(int code) {
  // Gives the type word for a numeric change-type code. Apart from the last two cases, the words
  // are ones that type_word_of gives for a name: 230 and LINE both mean 0x10. Codes not listed
  // give 0, which run_graph_procedure treats as an unknown procedure.
  switch (code) {
    case 230: return 0x10;
    case 231: return 0x20;
    case 232: return 0x20001;
    case 234: return 0x40;
    case 235: return 0x30;
    case 236: return 0x10001;
    case 237: return 0x50;
    case 238: return 0x80;
    case 239: return 0x3;
    case 240: return 0x80000001;
    case 248: return 0x60;
    case 249: return 0x20020001;
    case 250: return 0x20010001;
    default: return 0;
  }
}

// The element number of an option text (numbers count from 1); -1 with error 831 otherwise.
int element_of(const std::string& options) {
  const double n = graph_number(options);
  // The upper limit is checked here because the callers pass the index on without testing it
  // again. "1" gives index 0, and a fraction such as 1.5 is refused.
  if (IsNA(n) || n < 1 || n > GrAttributes::kMaxElements || n != std::floor(n)) {
    SetErrorText(kErrInvalidGraphOption, vstring(), vstring(options));
    return -1;
  }
  return static_cast<int>(n) - 1;
}

}  // namespace

void graph_axis_procedure(Graph& graph, const std::string& axisLetter, const std::string& words) {
  // Parsed once outside the loop, so the sub-graphs of a multiple graph receive the same words.
  const std::vector<ProcWord> parsed = proc_words(words);
  for_each_leaf(graph, [&](Graph& g) {
    const bool boxPlot = g.HasType(kTypeBoxPlot);
    const std::string u = upper_ascii(unquoted(words));
    // On a box plot a request for just the log or normalized scale is refused, and nothing on that
    // graph changes.
    if (boxPlot && (u == "LOG" || u == "NORM")) {
      SetErrorText(kErrBadScaleOption, vstring(), vstring(words));
      return;
    }
    // The first letter decides, in either case, so "left" and "L" both name the left axis.
    const char c = axisLetter.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(unquoted(axisLetter)[0])));
    const int axis = c == 'L' ? kAxisLeft : c == 'R' ? kAxisRight : c == 'B' ? kAxisBottom : c == 'T' ? kAxisTop : -1;
    if (axis >= 0) {
      axis_words(g, g.GetAxis(axis), parsed);
    } else {
      // No axis letter, or one that is not known, means all four axes. Words that write to the
      // graph's shared date settings then run four times, which is harmless because they set
      // values and do not toggle them.
      for (int k = 0; k < 4 && !ErrorCode(); ++k) axis_words(g, g.GetAxis(k), parsed);
    }
  });
}

void graph_options_procedure(Graph& graph, const std::string& options, const std::string& words) {
  const std::vector<std::string> letters = split_graph_words(options, true);
  const std::vector<ProcWord> parsed = proc_words(words);
  for_each_leaf(graph, [&](Graph& g) {
    // The letters come before the words, so a word has the last say on a field both can set: the
    // letter B with the word -INBOX ends without the box.
    if (!letters.empty()) letter_options(g, letters);
    option_words(g, parsed);
  });
}

void graph_legend_procedure(Graph& graph, const std::string& options, const std::string& words) {
  const std::vector<std::string> opts = split_graph_words(options, true);
  const std::vector<ProcWord> parsed = proc_words(words);
  for_each_leaf(graph, [&](Graph& g) {
    GrAttributes& a = *g.GetAttributes();
    // Options work as a shorthand that is applied before the words. Without options the legend's
    // visibility and place are changed by the words alone.
    if (!opts.empty()) {
      const GraphOptionWords o(opts);
      if (o.Has("O") || o.Has("OFF")) {
        set_bit(a.legend.attr, kLegendShown, false);
      } else {
        set_bit(a.legend.attr, kLegendShown, true);
        // The place is first taken as coordinates; a position letter found further down replaces
        // this type again.
        a.legend.posType = 5;
        for (int i = 0; i < 2 && i < static_cast<int>(opts.size()); ++i) {
          const double v = graph_number(opts[i].substr(0, 7));
          // The first option is tried as x and the second as y. A letter reads as NA, so it leaves
          // its coordinate at the old value, and so does a zero.
          if (!IsNA(v) && v != 0) (i == 0 ? a.legend.x : a.legend.y) = static_cast<std::int16_t>(std::floor(v * 100));
        }
        static const struct {
          const char* word;
          int pos;
        } kShort[] = {{"L", 3}, {"R", 4}, {"BL", 1}, {"BR", 2}, {"B", 0}, {"BC", 0}};
        for (const auto& s : kShort) {
          // The first match ends the search. B and BC share the position 0.
          if (o.Has(s.word)) {
            a.legend.posType = static_cast<std::uint8_t>(s.pos);
            break;
          }
        }
        // Giving options without X takes the legend out of its box, even if it was boxed before.
        if (!o.Has("X")) a.legend.inBox = 0;
        if (o.Has("S")) a.legend.maxColumns = 1;
      }
    }
    for (const ProcWord& w : parsed) {
      if (ErrorCode()) return;
      if (w.name == "DISPLAY") set_bit(a.legend.attr, kLegendShown, w.on);
      else if (w.name == "COLUMNS" || w.name == "COL") {
        const std::string v = value_at(w, 0);
        // One digit is read, so the count lies between 0 and 9. A text that does not start with a
        // digit leaves the count alone.
        if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0]))) a.legend.maxColumns = static_cast<std::uint8_t>(v[0] - '0');
      } else if (w.name == "POSITION" || w.name == "POS") legend_position(a, w);
      else if (w.name == "INBOX") a.legend.inBox = w.on ? 1 : 0;
      else if (w.name == "FONT") read_font_spec(a.legend.font, w.values);
      else if (w.name == "TEXTCOLOR") a.legend.fontColor = read_graph_colour(w.values, 3);
      else if (w.name == "FILLCOLOR") a.legend.boxColor = read_graph_colour(w.values, 3);
      else if (w.name == "FRAMECOLOR") a.legend.frameColor = read_graph_colour(w.values, 3);
      else {
        SetErrorText(kErrBadLegendOption, vstring(), vstring(w.typed));
        return;
      }
    }
  });
}

void graph_type_procedure(Graph& graph, const std::string& options, const std::string& words) {
  for_each_leaf(graph, [&](Graph& g) {
    // Graphs whose type word carries a variant keep their type, and no error is raised, so a
    // multiple graph can be changed around them.
    if (VariantOf(g.TypeWordAt(0)) != 0) return;
    const std::vector<std::string> w = split_graph_words(words);
    const std::string first = w.empty() ? std::string() : upper_ascii(w[0]);
    // 0 means that the word is unknown. The options are looked at only after this test, since they
    // build on the type word found.
    std::uint64_t type = type_word_of(first);
    if (!type) {
      SetErrorText(kErrBadGraphType, vstring(), vstring(first));
      return;
    }
    const std::string o = upper_ascii(unquoted(options));
    const char m = o.empty() ? 0 : o[0];
    // One option letter modifies the type, and only for the kinds listed; elsewhere it has no
    // effect. B raises the low four bits from 1 to 2: SCAT goes from 0x20001 to 0x20002. L adds
    // the mixed bit to spikes, bars and areas, and S adds the stacked bit.
    if (m == 'B' && (type & 0xF) == 1) type += 1;
    if (m == 'L' && (type == 0x40 || type == 0x20 || type == 0x30)) type |= kTypeMixedBit;
    if (m == 'S' && (type == 0x20 || type == 0x10 || type == 0x30 || type == 0x50 || (type & 0xF) == 1)) type |= kTypeStackedBit;
    set_graph_type(g, type);
  });
}

void graph_setelem_procedure(Graph& graph, const std::string& options, const std::string& words) {
  // The element number is checked before any graph is touched, so a bad one changes nothing.
  const int e = element_of(options);
  if (e < 0) return;
  const std::vector<ProcWord> parsed = proc_words(words);
  for_each_leaf(graph, [&](Graph& g) {
    GrAttributes& a = *g.GetAttributes();
    a.GetElem(e, true);
    for (const ProcWord& w : parsed) {
      if (ErrorCode()) return;
      const std::string& n = w.name;
      // The last argument separates the two colours of an element: false for the line, true for
      // the fill.
      if (n == "LINECOLOR" || n == "LCOLOR") a.SetElemColor(e, read_graph_colour(w.values, 3), -1, false);
      else if (n == "FILLCOLOR" || n == "FCOLOR") a.SetElemColor(e, read_graph_colour(w.values, 3), -1, true);
      else if (n == "LINEWIDTH" || n == "LWIDTH") {
        const double pts = graph_number(value_at(w, 0));
        // Widths whose code would be above 23 are ignored, as are zero, negative and unreadable
        // ones.
        if (!IsNA(pts) && pts > 0 && WidthCode(pts) <= 23) a.SetElemWidth(e, WidthCode(pts));
      } else if (n == "LINEPATTERN" || n == "LPAT") {
        bool none = false;
        const int p = ParseLinePattern(upper_ascii(value_at(w, 0)), &none);
        if (p >= 0) a.SetElemPattern(e, p, none);
      } else if (n == "SYMBOL" || n == "SYM") {
        // The place in this list is the symbol's code, so the order must stay. The loop bound of
        // 19 and the test for 18, which is NONE, depend on it too.
        static const char* const kSymbols[] = {"CIRCLE", "FILLEDCIRCLE", "TRANSCIRCLE", "STAR", "DIAGCROSS", "CROSS",
                                               "FILLEDSQUARE", "SQUARE", "FILLEDTRIUP", "TRIUP", "FILLEDTRIDOWN",
                                               "TRIDOWN", "OBSLABEL", "DOTOBSLABEL", "DOTOBSLABELCIRCLE", "DASH",
                                               "DOWNBRACK", "UPBRACK", "NONE"};
        const std::string v = upper_ascii(value_at(w, 0));
        int s = -1;
        for (int i = 0; i < 19; ++i) {
          if (v == kSymbols[i]) s = i;
        }
        const double num = graph_number(v);
        // Numbers count from 1 and are used only when no name matched: 4 gives code 3, the same as
        // STAR.
        if (s < 0 && !IsNA(num) && num >= 1 && num <= 19 && num == std::floor(num)) s = static_cast<int>(num) - 1;
        if (s < 0) {
          SetErrorText(kErrIllegalGraphSymbol, vstring(), vstring(value_at(w, 0)));
          return;
        }
        a.SetElemSymbol(e, s, s == 18);
      } else if (n == "SYMBOLSIZE" || n == "SYMSIZE") {
        // Sizes work like the symbols: the place in the list is the code, so M and the number 3
        // both give 2. "2XL" cannot be mistaken for a number, because graph_number refuses
        // trailing letters.
        static const char* const kSizes[] = {"XS", "S", "M", "L", "XL", "2XL", "3XL", "4XL"};
        const std::string v = upper_ascii(value_at(w, 0));
        int size = -1;
        for (int i = 0; i < 8; ++i) {
          if (v == kSizes[i]) size = i;
        }
        const double num = graph_number(v);
        if (size < 0 && !IsNA(num) && num >= 1 && num <= 8 && num == std::floor(num)) size = static_cast<int>(num) - 1;
        if (size < 0) {
          SetErrorText(kErrIllegalGraphSymbol, vstring(), vstring(value_at(w, 0)));
          return;
        }
        a.SetElemSymbolSize(e, size);
      } else if (n == "LEGEND" || n == "LEG") {
        // The value is read afresh without upper-casing, so the legend keeps its typed case.
        g.SetElemLegend(e, value_at(w, 0));
      } else if (n == "PRESET") {
        const double k = graph_number(value_at(w, 0));
        if (!IsNA(k) && k >= 0) {
          // One preset number styles both the line and the fill. It is cut to a whole number, and
          // a negative or unreadable one is ignored.
          a.ApplyPresetStyle(e, static_cast<int>(k));
          a.ApplyPresetFillStyle(e, static_cast<int>(k));
        }
      } else {
        SetErrorText(kErrInvalidGraphOption, vstring(), vstring(w.typed));
        return;
      }
    }
  });
}

void graph_datelabel_procedure(Graph& graph, const std::string& words) {
  const std::vector<ProcWord> parsed = proc_words(words);
  for_each_leaf(graph, [&](Graph& g) {
    GrAttributes& a = *g.GetAttributes();
    for (const ProcWord& w : parsed) {
      if (ErrorCode()) return;
      const std::string& n = w.name;
      const std::string v0 = upper_ascii(value_at(w, 0));
      if (n == "MINOR") set_bit16(a.dates.axisAttr, kNoMinorTicks, !w.on);
      else if (n == "SPAN") {
        // Without a value the sign chooses: SPAN sets both placement bits, as AUTO does, and -SPAN
        // leaves ticks on the observations, as ON does. An unknown value changes nothing.
        if (v0.empty()) set_tick_placement(a, true, w.on);
        else if (v0 == "AUTO") set_tick_placement(a, true, true);
        else if (v0 == "ON") set_tick_placement(a, true, false);
        else if (v0 == "BETWEEN") set_tick_placement(a, false, true);
        else if (v0 == "TRIMBETWEEN") set_tick_placement(a, false, false);
      } else if (n == "FORMAT") {
        const std::string f = value_at(w, 0);
        // An empty format or one of more than 23 characters is skipped without an error, and the
        // words after it still run.
        if (f.empty() || f.size() > 23) continue;
        int row = 0, index = 0;
        bool four = false;
        if (find_preset_date_format(f, &row, &index, &four)) {
          // The top byte, which holds the form and the preset index, and the four-digit-year flag
          // are cleared before the new parts go in. Leaving old bits would mix two presets, as the
          // new ones are combined by OR.
          a.dates.dateFormat = (a.dates.dateFormat & ~(0xFFULL << 56) & ~kDateFormatFourDigitYears) |
                               (static_cast<std::uint64_t>(row) << kDateFormFormShift) |
                               (static_cast<std::uint64_t>(index) << kDateFormPresetShift) |
                               (four ? kDateFormatFourDigitYears : 0);
        } else {
          // The text goes through "%s" so that percent signs in a date format are copied and not
          // taken as directives. The size argument bounds the copy and leaves room for the
          // terminating null.
          std::snprintf(a.dates.custom, sizeof a.dates.custom, "%s", f.c_str());
          // Form 10 marks the custom text as the one in use. The mask covers just the four bits of
          // the form, so the other date settings stay.
          a.dates.dateFormat = (a.dates.dateFormat & ~(0xFULL << kDateFormFormShift)) |
                               (std::uint64_t{10} << kDateFormFormShift);
        }
      } else if (n == "INTERVAL") {
        static const struct {
          const char* word;
          const char* letter;
          int method;
        } kMethods[] = {{"AUTO", "A", 0}, {"ENDS", "E", 1}, {"ALL", "EVERY", 2}, {"OBS", "O", 3},
                        {"YEAR", "Y", 4}, {"QUARTER", "Q", 5}, {"MONTH", "M", 6}, {"HOUR", "H", 8}};
        // A value may be the full word or its short form. EVERY is the second form of ALL, so both
        // give method 2.
        int method = -1;
        for (const auto& m : kMethods) {
          if (v0 == m.word || v0 == m.letter) method = m.method;
        }
        if (method < 0) {
          SetErrorText(kErrBadDateOption, vstring(), vstring(w.typed));
          return;
        }
        a.dates.method = static_cast<std::uint8_t>(method);
        if (w.values.size() > 1) {
          const double step = graph_number(w.values[1]);
          // An unreadable step is passed over, but zero or a negative one is an error. By then the
          // method has been stored. A fraction is cut: 2.5 gives 2.
          if (!IsNA(step)) {
            if (step <= 0) {
              SetErrorText(kErrBadDateOption, vstring(), vstring(w.typed));
              return;
            }
            a.dates.step = static_cast<std::uint16_t>(step);
          }
        }
        // The third value is optional; an empty one keeps the alignment that is set. A longer text
        // is cut to fit the field.
        if (w.values.size() > 2 && !value_at(w, 2).empty()) {
          std::snprintf(a.dates.align, sizeof a.dates.align, "%s", value_at(w, 2).c_str());
        }
      } else if (n == "END") a.dates.dateFormat |= kDateFormatEndOfPeriod;
      else if (n == "DUALLEVEL") set_bit16(a.dates.axisAttr, kDualLevel, w.on);
      else {
        SetErrorText(kErrBadDateOption, vstring(), vstring(w.typed));
        return;
      }
    }
  });
}

void graph_name_procedure(Graph& graph, const std::string& options, const std::string& text) {
  const int e = element_of(options);
  if (e < 0) return;
  // The text is one name as a whole, not a list of words, so blanks inside it survive. SETELEM
  // with LEGEND reaches the same setter.
  const std::string name = unquoted(text);
  for_each_leaf(graph, [&](Graph& g) { g.SetElemLegend(e, name); });
}

void graph_setfont_procedure(Graph& graph, const std::string& words) {
  const std::vector<ProcWord> parsed = proc_words(words);
  for_each_leaf(graph, [&](Graph& g) {
    GrAttributes& a = *g.GetAttributes();
    for (const ProcWord& w : parsed) {
      if (ErrorCode()) return;
      const std::string& n = w.name;
      // ALL passes through the four branches one after another, so axes, legend, text defaults and
      // observation labels receive the same specification. read_font_spec merges it into each
      // font: naming just a size changes the height and keeps the face.
      const bool all = n == "ALL";
      if (all || n == "AXES" || n == "AXIS") {
        for (auto& axis : a.axes) read_font_spec(axis.font, w.values);
      }
      if (all || n == "LEG" || n == "LEGEND") read_font_spec(a.legend.font, w.values);
      if (all || n == "TEXT") read_font_spec(a.init.textFont, w.values);
      if (all || n == "OBS") read_font_spec(a.obsFont, w.values);
      if (!(all || n == "AXES" || n == "AXIS" || n == "LEG" || n == "LEGEND" || n == "TEXT" || n == "OBS")) {
        SetErrorText(kErrBadLegendOption, vstring(), vstring(w.typed));
        return;
      }
    }
  });
}

namespace {

// A typed "\n" in a label text breaks the label into lines (the label drawing splits at CR).
std::string label_line_breaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The two typed characters become a single carriage return, so "a\nb" turns into three
    // characters. A backslash before any other letter, or at the end of the text, is kept as it
    // is.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'N')) {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

void graph_datalabel_procedure(Graph& graph, const std::string& words) {
  const std::vector<ProcWord> parsed = proc_words(words);
  for_each_leaf(graph, [&](Graph& g) {
    GrAttributes& a = *g.GetAttributes();
    for (const ProcWord& w : parsed) {
      if (ErrorCode()) return;
      // Upper-cased for comparing with the words below. LABEL reads its value again from the word,
      // because its text must keep the case that was typed.
      const std::string value = upper_ascii(value_at(w, 0));
      if (w.name == "POS") {
        static const std::pair<const char*, int> kPositions[] = {{"L", 5}, {"R", 6}, {"A", 7}, {"B", 8},
                                                                 {"C", 22}, {"AUTO", 21}};
        for (const auto& [word, pos] : kPositions)
          if (value == word) a.labelPos = pos;
      } else if (w.name == "POINT") {
        // The modes are 0 for all points, 1 for the first and 2 for the last; another value keeps
        // the current mode.
        if (value == "ALL") a.labelMode = 0;
        else if (value == "FIRST") a.labelMode = 1;
        else if (value == "LAST") a.labelMode = 2;
      } else if (w.name == "LABEL") {
        a.labelString = label_line_breaks(value_at(w, 0));
      } else if (w.name == "COLOR") {
        // NONE turns the line's colour off for labels; any other value, or none at all, turns it
        // on.
        a.labelUseLineColor = value == "NONE" ? 0 : 1;
      } else {
        SetErrorText(kErrBadDateOption, vstring(), vstring(w.typed));
        return;
      }
    }
  });
}

namespace {

// A text object takes the graph's text defaults: their colour, and their font unless a size was
// given or the defaults keep the graph's own font.
void apply_text_defaults(const Graph& graph, GrTextObject& text, bool sized) {
  const auto& init = graph.GetAttributes()->init;
  text.textColor = init.textColor;
  text.fillColor = init.textBoxColor;
  text.frameColor = init.textFrameColor;
  const GrFont* own = graph.GetFont();
  // When the graph has no font of its own there is nothing to compare with, and the default font
  // is used.
  if (!sized && !(own && init.textFont == *own)) text.SetFont(init.textFont);
}

}  // namespace

// Reads the words into one copy of the text defaults and then writes that copy to the graph and
// its sub-graphs. Reading once matters because the same values must reach them all, and with
// EXISTING also the texts already placed.
void graph_textdefault_procedure(Graph& graph, const std::string& words) {
  if (ErrorCode()) return;
  auto init = graph.GetAttributes()->init;
  std::vector<Graph*> leaves;
  // for_each_leaf serves here to collect the plain graphs in order. For a graph that is not
  // multiple the list holds that graph itself.
  for_each_leaf(graph, [&](Graph& g) { leaves.push_back(&g); });
  // On a multiple graph the first sub-graph supplies the starting values, so settings that the
  // words leave out are taken from it and spread to the others.
  if (!leaves.empty()) init = leaves.front()->GetAttributes()->init;
  bool existing = false;
  for (const ProcWord& w : proc_words(words)) {
    if (ErrorCode()) break;
    if (w.name == "FILLCOLOR") init.textBoxColor = read_graph_colour(w.values, 3);
    else if (w.name == "FRAMECOLOR") init.textFrameColor = read_graph_colour(w.values, 3);
    else if (w.name == "TEXTCOLOR") init.textColor = read_graph_colour(w.values, 3);
    else if (w.name == "FONT") read_font_spec(init.textFont, w.values);
    else if (w.name == "EXISTING" || w.name == "EX") existing = true;
    else SetErrorText(kErrInvalidGraphOption, vstring(), vstring(w.typed));
  }
  // for_each_leaf passes only plain graphs on, so the multiple graph has to be added by hand for
  // its own texts and defaults to follow.
  if (graph.IsMultiple()) leaves.insert(leaves.begin(), &graph);
  for (Graph* g : leaves) {
    auto& target = g->GetAttributes()->init;
    // Four fields are copied one by one, not the whole record, so the other members of each
    // graph's init stay its own.
    target.textBoxColor = init.textBoxColor;
    target.textFrameColor = init.textFrameColor;
    target.textColor = init.textColor;
    target.textFont = init.textFont;
    if (existing) {
      for (GraphObject* c : g->children) {
        // The kind must be tested before the cast, since children can also be graphs.
        auto* t = c && c->GetKind() == kKindText ? static_cast<GrTextObject*>(c) : nullptr;
        // Texts marked as generated keep their look. Passing false lets the default font replace
        // the font of the others.
        if (t && !t->generated) apply_text_defaults(*g, *t, false);
      }
    }
    g->Invalidate();
  }
}

void graph_addtext_procedure(Graph& graph, const std::string& options, const std::string& text) {
  // ADDTEXT(position, ...) "text": the position words T, B, L, R (outside the frame) or an x, y
  // pair in inches; FONT(...) and a size number; X or LB a large box, SB a small one; and
  // TEXTCOLOR(...), FILLCOLOR(...), FRAMECOLOR(...) and JUST(L|R|C) over the text defaults.
  std::vector<std::string> opts = split_graph_words(options, true);
  // With no position word the text goes to T. If several are given, the last one counts.
  std::string position = "T";
  double size = 0;
  std::vector<double> xy;
  // The colours given, by the word that names them.
  std::vector<std::pair<std::string, std::vector<std::string>>> colours;
  bool large = false, small = false;
  int justification = -1;
  for (const std::string& o : opts) {
    const std::string u = upper_ascii(unquoted(o));
    const double v = graph_number(u);
    if (!IsNA(v)) {
      // Bare numbers are collected in order, and the first two become x and y. With fewer than
      // two, the position word decides the place.
      xy.push_back(v);
    } else if (u == "T" || u == "B" || u == "L" || u == "R" || u == "LV" || u == "RV" || u == "TL" || u == "TR" ||
               u == "BL" || u == "BR") {
      position = u;
    } else if (u == "X" || u == "LB") {
      large = true;
    } else if (u == "SB") {
      small = true;
    } else if (u.rfind("FONT", 0) == 0) {
      std::string name;
      std::vector<std::string> args;
      if (split_word_arguments(o, &name, &args)) {
        for (const std::string& a : args) {
          const double pts = graph_number(a);
          // Only a number inside FONT is used, as the size; the last one wins and other arguments
          // are passed over. A size of 0 means that none was given.
          if (!IsNA(pts)) size = pts;
        }
      }
    } else if (u.rfind("TEXTCOLOR", 0) == 0 || u.rfind("FILLCOLOR", 0) == 0 || u.rfind("FRAMECOLOR", 0) == 0) {
      std::string name;
      std::vector<std::string> colour;
      // The original spelling is split here, not the upper-cased one. A colour word without values
      // stops the procedure before anything has changed.
      if (!split_word_arguments(o, &name, &colour) || colour.empty()) {
        SetErrorText(kErrInvalidGraphOption, vstring(), vstring(o));
        return;
      }
      colours.emplace_back(upper_ascii(name), std::move(colour));
    } else if (u.rfind("JUST", 0) == 0) {
      std::string name;
      std::vector<std::string> args;
      if (split_word_arguments(o, &name, &args) && !args.empty()) {
        const std::string j = upper_ascii(args.front());
        if (j == "L") justification = 0;
        else if (j == "R") justification = 1;
        else if (j == "C") justification = 2;
      }
    }
  }
  const std::string body = unquoted(text);
  if (body.empty()) {
    // Without a text, ADDTEXT at a position word takes away the texts that stand there.
    if (xy.size() < 2) graph.DeleteTextAt(Graph::TextPositionCode(position));
    return;
  }
  // Colours are read before the text is added, so that a bad one adds nothing.
  std::uint32_t textColour = 0, fillColour = 0, frameColour = 0;
  bool hasText = false, hasFill = false, hasFrame = false;
  for (const auto& [name, values] : colours) {
    const std::uint32_t c = read_graph_colour(values, 3);
    if (ErrorCode()) return;
    if (name == "TEXTCOLOR") textColour = c, hasText = true;
    else if (name == "FILLCOLOR") fillColour = c, hasFill = true;
    else frameColour = c, hasFrame = true;
  }
  // A small box wins when both kinds are asked for.
  const int box = small ? GrTextObject::kSmallBox : large ? GrTextObject::kLargeBox : GrTextObject::kNoBox;
  // A text at coordinates on a multiple graph of panels only (a merged graph) is placed from the
  // first panel's frame.
  Graph* target = &graph;
  // Only the coordinate form changes the target. A text at a position word stays with the whole
  // graph, whose defaults it then takes.
  if (xy.size() >= 2 && graph.IsMultiple() && graph.LayerCount() == 0) {
    for (GraphObject* c : graph.children)
      if (Graph* panel = GraphObject::AsGraph(c)) {
        target = panel;
        break;
      }
  }
  // The user's own text (flag 1): copied with the graph when it is frozen, copied or spooled.
  GrTextObject* added =
      xy.size() >= 2 ? target->AddTextAt(body, static_cast<int>(xy[0] * kUnitsPerInch),
                                         static_cast<int>(xy[1] * kUnitsPerInch), size, box, 0, 1)
                     : graph.AddText(body, position, size, box, 0, 1);
  if (added) {
    // The defaults must go in before the colours from the options, or they would overwrite them.
    // The last argument keeps the default font from replacing a size that was given.
    apply_text_defaults(*target, *added, size > 0);
    if (hasText) added->textColor = textColour;
    if (hasFill) added->fillColor = fillColour;
    if (hasFrame) added->frameColor = frameColour;
    // -1 means that no usable JUST was given, and the text keeps the justification it was created
    // with.
    if (justification >= 0) added->justification = justification;
  }
  graph.Invalidate();
}

void graph_align_procedure(Graph& graph, const std::string& options) {
  // ALIGN(columns, horizontal space, vertical space), the spaces in inches.
  const std::vector<std::string> opts = split_graph_words(options, true);
  // Too few options, a graph that is not multiple, or numbers out of range make the call do
  // nothing, without an error.
  if (opts.size() < 3 || !graph.IsMultiple()) return;
  const double columns = graph_number(opts[0]), h = graph_number(opts[1]), v = graph_number(opts[2]);
  if (IsNA(columns) || IsNA(h) || IsNA(v) || columns < 1 || h < 0 || v < 0) return;
  // The column count is cut to a whole number and the spaces are rounded to hundredths: ALIGN(2,
  // 0.25, 0.5) passes 2, 25 and 50.
  graph.ArrangeObjects(static_cast<int>(columns), static_cast<int>(std::lround(h * 100)),
                       static_cast<int>(std::lround(v * 100)));
  graph.Invalidate();
}

namespace {

// Positional words of the procedures, checked by their readers: an element or axis, numbers,
// the words of a text's place or a drawn object's kind, axis and style.
constexpr OptionSpec kWordSpecs[] = {
    {.name = "word", .form = OptionForm::Positional, .position = 0},
    {.name = "word", .form = OptionForm::Positional, .position = 1},
    {.name = "word", .form = OptionForm::Positional, .position = 2},
    {.name = "word", .form = OptionForm::Positional, .position = 3},
    {.name = "word", .form = OptionForm::Positional, .position = 4},
    {.name = "word", .form = OptionForm::Positional, .position = 5},
    {.name = "word", .form = OptionForm::Positional, .position = 6},
    {.name = "word", .form = OptionForm::Positional, .position = 7},
};
// The word tables are views of the start of one array, so position numbers agree between them and
// a change to an entry reaches each table that covers it.
constexpr OptionTable kOneWord{std::span(kWordSpecs).first(1)};
constexpr OptionTable kTwoWords{std::span(kWordSpecs).first(2)};
constexpr OptionTable kThreeWords{std::span(kWordSpecs).first(3)};
constexpr OptionTable kSixWords{std::span(kWordSpecs).first(6)};
constexpr const OptionTable* kEightWordsIncludes[] = {&kSixWords};
// The array's last two entries, positions 6 and 7, are listed here, and the first six come from
// the included table. Together they cover positions 0 to 7 without repeating an entry.
constexpr OptionTable kEightWords{std::span(kWordSpecs).subspan(6), kEightWordsIncludes};
// TEMPLATE(t|e, b, w, a, l): text objects too, restyled lines and shades, bold, wide, axes, legend.
constexpr OptionSpec kTemplateSpecs[] = {{.name = "t"},     {.name = "e"},    {.name = "b"},   {.name = "bold"},
                                         {.name = "w"},     {.name = "wide"}, {.name = "a"},   {.name = "axis"},
                                         {.name = "l"},     {.name = "leg"},  {.name = "legend"}};
constexpr OptionTable kTemplateOptions{kTemplateSpecs};
// OPTIONS(letters): each letter alone, with "+" or with "-".
constexpr OptionSpec kLetterSpecs[] = {
    {.name = "d", .form = OptionForm::Switch}, {.name = "x", .form = OptionForm::Switch},
    {.name = "a", .form = OptionForm::Switch}, {.name = "0", .form = OptionForm::Switch},
    {.name = "l", .form = OptionForm::Switch}, {.name = "n", .form = OptionForm::Switch},
    {.name = "h", .form = OptionForm::Switch}, {.name = "v", .form = OptionForm::Switch},
    {.name = "b", .form = OptionForm::Switch}, {.name = "i", .form = OptionForm::Switch},
    {.name = "z", .form = OptionForm::Switch}, {.name = "k", .form = OptionForm::Switch},
};
constexpr OptionTable kLetterOptions{kLetterSpecs};
// METAFILE and POSTSCRIPT: o (the older metafile form) and c (colour).
constexpr OptionSpec kFileSpecs[] = {{.name = "o"}, {.name = "c"}};
constexpr OptionTable kFileOptions{kFileSpecs};
// LEGEND(o|off) hides the legend; else its place, an x and a y.
constexpr OptionSpec kLegendSpecs[] = {{.name = "o"}, {.name = "off"}};
constexpr const OptionTable* kLegendIncludes[] = {&kTwoWords};
// The two hiding words are named options, and the included positional words take the place and the
// coordinates, which graph_legend_procedure then interprets itself.
constexpr OptionTable kLegendOptions{kLegendSpecs, kLegendIncludes};
// ADDTEXT(place words, x, y, size, box, FONT(...), colours, JUST(...)).
constexpr OptionSpec kAddTextSpecs[] = {
    {.name = "font", .form = OptionForm::Entry},       {.name = "textcolor", .form = OptionForm::Entry},
    {.name = "fillcolor", .form = OptionForm::Entry},  {.name = "framecolor", .form = OptionForm::Entry},
    {.name = "just", .form = OptionForm::Entry},
};
constexpr const OptionTable* kAddTextIncludes[] = {&kEightWords};
constexpr OptionTable kAddTextOptions{kAddTextSpecs, kAddTextIncludes};
// SAVE: the save options' reader takes its keys.
bool graph_save_word(std::string_view) { return true; }
// The table lists no names but accepts any word through its function, which leaves the checking to
// the procedure that reads the options.
constexpr OptionTable kSaveOptions{.accepts = graph_save_word};

}  // namespace

// Returns the option table for a procedure code. A procedure that takes no options gets
// kNoOptions, while null is returned for codes without a table here, kProcType among them, so the
// two results must be kept apart. The tables are constants at namespace level, and the pointers
// stay valid for the whole run.
const OptionTable* graph_procedure_options(int code) {
  switch (code) {
    case kProcTemplate: return &kTemplateOptions;
    case kProcOptions: return &kLetterOptions;
    case kProcAxis:
    case kProcName:
    case kProcSetElem:
    case kProcSetElemMap:
    case kProcSetUpdate: return &kOneWord;
    case kProcAddText: return &kAddTextOptions;
    case kProcLegend: return &kLegendOptions;
    case kProcMetafile:
    case kProcPostScript: return &kFileOptions;
    case kProcSetObsLabel:
    case kProcAlign: return &kThreeWords;
    case kProcDraw: return &kSixWords;
    case kProcSave: return &kSaveOptions;
    case kProcDateLabel:
    case kProcUpdate:
    case kProcSetFont:
    case kProcDataLabel:
    case kProcDrawDefault:
    case kProcTextDefault:
    case kProcZoom:
    case kProcMakeGroup: return &kNoOptions;
    default: return nullptr;
  }
}

// Runs one procedure on a graph and reports success through the error state. An error that is
// already pending stops it before the graph is touched, so the caller has to clear old errors
// first.
bool run_graph_procedure(Graph& graph, int code, const std::string& options, const std::string& text) {
  if (ErrorCode()) return false;
  graph.Invalidate();
  switch (code) {
    case kProcTemplate: graph_template_procedure(graph, options, text); break;
    case kProcOptions: graph_options_procedure(graph, options, text); break;
    case kProcAxis: graph_axis_procedure(graph, options, text); break;
    case kProcAddText: graph_addtext_procedure(graph, options, text); break;
    case kProcName: graph_name_procedure(graph, options, text); break;
    case kProcLegend: graph_legend_procedure(graph, options, text); break;
    case kProcSetElem: graph_setelem_procedure(graph, options, text); break;
    case kProcType: graph_type_procedure(graph, options, text); break;
    case kProcDateLabel: graph_datelabel_procedure(graph, text); break;
    case kProcSave:
      // The graph is refreshed before it is written, and when the refresh reports failure nothing
      // is saved.
      if (refresh_live_graph(graph)) graph_save_procedure(graph, options, text);
      break;
    // Both file procedures share one handler and differ only in the export kind passed to it.
    case kProcMetafile: graph_file_procedure(graph, kExportEmf, options, text); break;
    case kProcPostScript: graph_file_procedure(graph, kExportEps, options, text); break;
    // The handler's own result can be dropped, because its failures also set the error that is
    // tested at the end.
    case kProcSetObsLabel: graph_setobslabel_procedure(graph, options, text); break;
    case kProcSetUpdate: graph_setupdate_procedure(graph, options, text); break;
    case kProcUpdate: graph_update_procedure(graph); break;
    case kProcSetFont: graph_setfont_procedure(graph, text); break;
    case kProcDataLabel: graph_datalabel_procedure(graph, text); break;
    case kProcSetElemMap: graph_setelemmap_procedure(graph, options, text); break;
    case kProcDraw: graph_draw_procedure(graph, options, text); break;
    case kProcDrawDefault: graph_drawdefault_procedure(graph, text); break;
    case kProcTextDefault: graph_textdefault_procedure(graph, text); break;
    case kProcAlign: graph_align_procedure(graph, options); break;
    case kProcTypeNotLinked: SetError(kErrTypeNotLinked); break;
    // Both act on the graph's window; the program shows graphs as files, never in a window.
    case kProcZoom: break;
    case kProcAnimate: SetError(kErrAnimateWithoutWindow); break;
    default:
      // Being inside the code range is not enough, since change_type_word has gaps that give 0.
      // Such a code falls through to the error below and does not set an empty type.
      if (code >= kProcChangeTypeFirst && code <= kProcChangeTypeLast && change_type_word(code) != 0) {
        for_each_leaf(graph, [&](Graph& g) { set_graph_type(g, change_type_word(code)); });
        break;
      }
      SetErrorText(kErrInvalidGraphOption, vstring(), vstring("procedure not available"));
      break;
  }
  graph.Invalidate();
  // The handlers mostly return nothing, so the error state is what tells success from failure.
  // Changes made before an error are not undone.
  return ErrorCode() == 0;
}

void apply_scale_letters(Graph& graph, const std::vector<std::string>& options) {
  // At most one letter takes effect, tested in the order D, X, N, A; without any of them the
  // scales stay as they are.
  const GraphOptionWords o(options);
  if (o.Has("D")) {
    set_dual_scales(graph, 'D');
  } else if (o.Has("X")) {
    set_dual_scales(graph, 'X');
  } else if (o.Has("N")) {
    set_dual_scales(graph, 'A');
    // The normalized scale is set on the left axis of each plain graph, where letter_options sets
    // it on all the axes. The elements were moved to the primary axis just before.
    for_each_leaf(graph, [](Graph& g) { g.GetAxis(kAxisLeft).method = 3; });
  } else if (o.Has("A")) {
    set_dual_scales(graph, 'A');
  }
}
