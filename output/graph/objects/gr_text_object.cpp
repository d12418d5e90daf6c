/*
 * Sizes, places and draws a text block. Layout measures the lines in device units, converts them
 * to page units, adds the box margins and then derives the position from the resulting size; Draw
 * repeats the tab layout and the margins with the font selected again, so both must use the same
 * rules or the text shifts inside its box. Vertical text is measured as if horizontal, and its
 * width and height are swapped afterwards.
 */
#include "output/graph/objects/gr_text_object.h"

#include <algorithm>
#include <cmath>

#include "output/graph/core/graph.h"
#include "output/graph/objects/decoration_edges.h"
#include "output/graph/objects/framed_box.h"
#include "output/graph/render/graph_dc.h"

GrTextObject::GrTextObject(GraphObject* p) : GraphObject(p) {
  // Without a graph the colours keep the defaults of the class.
  if (!graph) return;
  const auto& init = graph->GetAttributes()->init;
  textColor = init.textColor;
  fillColor = init.textBoxColor;
  frameColor = init.textFrameColor;
}

namespace {

// A line with n tabs gives n + 1 fields, empty ones included, so there is at least one field and
// its index is its column.
std::vector<std::string> TabFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t end = line.find('\t', start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

}  // namespace

// Widths come from the font selected in dc, so Measure and Draw select theirs before calling.
GrTextObject::TabLayout GrTextObject::LayOutTabs(GraphDC& dc) const {
  TabLayout layout;
  for (const auto& line : Lines()) layout.fields.push_back(TabFields(line));
  // Columns are shared by all lines, so the values after labels of different lengths line up: a
  // column starts at the first tab stop at or after the end of the widest field before it.
  const int unit = std::max(tabStop, 1) * std::max(dc.digitWidth(), 1);
  size_t columns = 0;
  for (const auto& f : layout.fields) columns = std::max(columns, f.size());
  layout.columnStart.assign(columns, 0);
  for (size_t c = 0; c + 1 < columns; ++c) {
    int widest = 0;
    // Only a field followed by a tab can push the next column; a long heading without tabs moves
    // nothing.
    for (const auto& f : layout.fields)
      if (c + 1 < f.size()) widest = std::max(widest, dc.TextWidth(f[c]));
    const int end = layout.columnStart[c] + widest;
    // Rounds up to a multiple of unit: with unit 40, an end of 43 gives 80, while an end of
    // exactly 40 stays 40 and leaves no space between the fields.
    layout.columnStart[c + 1] = (end + unit - 1) / unit * unit;
  }
  for (const auto& f : layout.fields)
    layout.lineWidth.push_back(f.empty() ? 0 : layout.columnStart[f.size() - 1] + dc.TextWidth(f.back()));
  return layout;
}

// Empty text still yields one empty line, and a trailing "\n" adds another, so both count towards
// the height.
std::vector<std::string> GrTextObject::Lines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A "\r\n" line break leaves no return to be measured or drawn.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The width runs in reading direction, also for vertical text. All three results stay 0 when there
// is no device or page scale.
void GrTextObject::Measure(int* width, int* height, int* lineHeight) {
  *width = *height = *lineHeight = 0;
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  if (!device || sx == 0 || sy == 0) return;
  SelectFont(0);
  const int lh = device->lineHeight() > 0 ? device->lineHeight() : 1;
  const TabLayout layout = LayOutTabs(*device);
  ReleaseFont();
  const int widest = layout.lineWidth.empty() ? 0 : *std::max_element(layout.lineWidth.begin(), layout.lineWidth.end());
  *lineHeight = static_cast<int>(lh / sy);
  *width = static_cast<int>(widest / sx);
  *height = static_cast<int>(lh * static_cast<int>(layout.lineWidth.size()) / sy);
}

GrTextObject::BoxMargins GrTextObject::MarginsFor(int lineHeight, double sx, double sy) const {
  BoxMargins m;
  constexpr int kThreePoints = 300;
  if (boxSize == kLargeBox) {
    // The margin at the line ends grows faster than the one across the lines: a line height of
    // 1200 gives p = 375, q = 600 and an extra gap of 93. Vertical text swaps the two, because its
    // lines end at the top and bottom.
    const int p = static_cast<int>(kThreePoints + lineHeight * 0.0625);
    const int q = static_cast<int>(kThreePoints + lineHeight * 0.25);
    m.vertical = vertical ? q : p;
    m.horizontal = vertical ? p : q;
    m.extraGap = p / 4;
  } else if (boxSize == kSmallBox) {
    m.vertical = vertical ? kThreePoints : 0;
    m.horizontal = vertical ? 0 : kThreePoints;
  }
  // Whole device pixels, so the text sits at the same place in the box at every size.
  auto snap = [](int v, double s) { return s > 0 ? static_cast<int>(std::floor(v * s) / s + 0.5) : v; };
  // Rounds down to a whole pixel and converts back: 375 at 0.02 pixels per unit is 7.5, cut to 7,
  // which is 350 again in page units.
  m.vertical = snap(m.vertical, sy);
  m.horizontal = snap(m.horizontal, sx);
  return m;
}

void GrTextObject::Layout() {
  int tw = 0, th = 0, lh = 0;
  Measure(&tw, &th, &lh);
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  const BoxMargins margins = MarginsFor(lh, sx, sy);
  w = (vertical ? th : tw) + 2 * margins.horizontal;
  h = (vertical ? tw : th) + 2 * margins.vertical;
  Graph* g = graph;
  // A user position keeps its x and y; only the size above is refreshed.
  if (!g || positionCode == kUser) return;
  // Positions relative to the frame of the holding graph (page units), clear of the axis labels
  // at any angle. A text the user added also stays clear of the axis titles and the legend,
  // which are laid out first.
  const int gap = 7200 / 72 * 6 + margins.extraGap;  // six points
  const int left = 0, top = 0, right = g->w, bottom = g->h;
  // Passing this as the object to skip keeps the text's own old box from pushing the edges outward
  // at every layout.
  const DecorationEdges edges = GraphDecorationEdges(*g, generated ? kPlaceDateScale : kPlaceLegend, this);
  const int left0 = edges.left, top0 = edges.top, right0 = edges.right, bottom0 = edges.bottom;
  switch (positionCode) {
    case kLeft: x = left0 - gap - w; y = (top + bottom - h) / 2; break;
    case kRight: x = right0 + gap; y = (top + bottom - h) / 2; break;
    case kBottom: y = bottom0 + gap; x = (left + right - w) / 2; break;
    case kTop: y = top0 - gap - h; x = (left + right - w) / 2; break;
    case 9: y = bottom0 + gap; x = left; break;
    case 10: y = bottom0 + gap; x = right - w; break;
    case 11: y = top0 - gap - h; x = left; break;
    case 12: y = top0 - gap - h; x = right - w; break;
    case 13: x = left + gap; y = top + gap; break;
    case 14: x = right - gap - w; y = top + gap; break;
    case 15: x = left + gap; y = bottom - gap - h; break;
    case 16: x = right - gap - w; y = bottom - gap - h; break;
    default: break;
  }
  // Texts sharing a place outside the frame stack outward in the order they were added.
  int offset = 0;
  for (GraphObject* c : g->children) {
    if (c == this) break;
    const auto* t = dynamic_cast<const GrTextObject*>(c);
    if (!t || !t->visible || t->positionCode != positionCode) continue;
    // Uses the sizes of the earlier texts, so they must be laid out before this one. With a gap of
    // 600, two earlier texts 1000 high at the bottom move this one down by 2 * (1000 + 300) =
    // 2600.
    offset += (positionCode == kLeft || positionCode == kRight ? t->w : t->h) + gap / 2;
  }
  switch (positionCode) {
    case kLeft: x -= offset; break;
    case kRight: x += offset; break;
    case kBottom: case 9: case 10: y += offset; break;
    case kTop: case 11: case 12: y -= offset; break;
    // The corners inside the frame, 13 to 16, are not stacked.
    default: break;
  }
}

void GrTextObject::Draw() {
  double sx = 0, sy = 0;
  GetPageScale(&sx, &sy);
  if (!device || !device->IsDrawEnabled() || sx == 0) return;
  std::unique_ptr<GrFont> saved;
  // The turned copy (escapement counts tenths of a degree) replaces the object's font only while
  // SelectFont reads it. The saved pointer may be null, and moving it back restores that state
  // too.
  if (vertical) {
    GrFont turned = GetFont() ? *GetFont() : DefaultGrFont();
    turned.escapement = 900;
    saved = std::move(font);
    font = std::make_unique<GrFont>(turned);
  }
  SelectFont(0);
  if (vertical) font = std::move(saved);
  const PagePoint a = GetAbsolutePosition();
  const int lh = device->lineHeight();
  const BoxMargins margins = MarginsFor(static_cast<int>(lh / sy), sx, sy);
  if (boxSize != kNoBox) {
    // A small box has no room above the text; raised by half a point it centres on the glyphs.
    const int by = a.y - (boxSize == kSmallBox ? 50 : 0);
    // Right and bottom are exclusive in DrawFramedBox, hence the added 1.
    DrawFramedBox(*device, static_cast<int>(a.x * sx + 0.5), static_cast<int>(by * sy + 0.5),
                  static_cast<int>((a.x + w) * sx + 0.5) + 1, static_cast<int>((by + h) * sy + 0.5) + 1, fillColor,
                  frameColor, graph ? graph->lineWidth : 1);
  }
  // The text block inside the box margins.
  const int left = static_cast<int>((a.x + margins.horizontal) * sx + 0.5);
  const int top = static_cast<int>((a.y + margins.vertical) * sy + 0.5);
  const int along = vertical ? h - 2 * margins.vertical : w - 2 * margins.horizontal;
  // The length of a vertical text was divided by sx in Measure, so it is sx that turns it back
  // into device units here as well.
  const int width = static_cast<int>(along * sx + 0.5);
  const TabLayout layout = LayOutTabs(*device);
  // Vertical text starts here and runs upward, while its successive lines advance to the right.
  const int bottom = static_cast<int>((a.y + h - margins.vertical) * sy + 0.5);
  for (size_t row = 0; row < layout.fields.size(); ++row) {
    const int tw = layout.lineWidth[row];
    int offset = 0;
    // In a width of 200, a line of 120 starts at 40 when centred and at 80 when set right. The
    // whole line moves, so its columns keep their distances.
    if (justification == 2) offset = (width - tw) / 2;
    else if (justification == 1) offset = width - tw;
    const int across = static_cast<int>(row) * lh;
    const auto& fields = layout.fields[row];
    for (size_t c = 0; c < fields.size(); ++c) {
      // An empty field draws nothing, but the next one still starts at its own column.
      if (fields[c].empty()) continue;
      const int at = offset + layout.columnStart[c];
      if (vertical) device->DrawText(fields[c], left + across, bottom - at, 0, 90, 1);
      else device->DrawText(fields[c], left + at, top + across, 0, 0, 1);
    }
  }
  ReleaseFont();
}

GraphObject* GrTextObject::Clone(GraphObject* newParent) const {
  auto* copy = new GrTextObject(newParent);
  copy->CopyBaseFrom(*this);
  copy->text = text;
  copy->positionCode = positionCode;
  copy->justification = justification;
  copy->boxSize = boxSize;
  copy->tabStop = tabStop;
  copy->initAsTitle = initAsTitle;
  copy->vertical = vertical;
  copy->textColor = textColor;
  copy->fillColor = fillColor;
  copy->frameColor = frameColor;
  return copy;
}
