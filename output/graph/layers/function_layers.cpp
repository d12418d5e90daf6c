/*
 * Draws curves that are computed from a few parameters over the first layer of a scatter graph: a
 * fitted curve, a confidence ellipse and an angled line. The common base gives them an empty
 * sample of their own, a legend entry, a pen and access to the scales. Axis assignment must come
 * before drawing, since the drawing methods work from the axis records and styles of the series
 * and quietly draw nothing while a scale is invalid. Each curve is recomputed from its parameters
 * at every draw, so only those parameters are copied and stored.
 */
#include "output/graph/layers/function_layers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "core/objects/disk_buffer.h"
#include "core/objects/record_helpers.h"
#include "output/graph/layers/layer_draw_support.h"
#include "output/graph/render/graph_dc.h"
#include "platform/tabrixcommon/na.h"

// The symmetric 2x2 eigen-decomposition of LAPACK.
extern "C" void dlaev2_(const double* a, const double* b, const double* c, double* rt1, double* rt2, double* cs1,
                        double* sn1);

using namespace layer_draw;

namespace {

constexpr int kOverlayPriority = 7;

bool Vertical(int axis) { return axis == kAxisLeft || axis == kAxisRight; }

// Puts a curve's one series on a vertical axis: the one other layers use, else the other one.
void AssignVertical(GraphLayer& layer) {
  for (int j = 0; j < static_cast<int>(layer.series.size()); ++j) {
    GrElemStyle* e = layer.StyleOf(j);
    if (!e) continue;
    int axis = e->scaleSelect == kAxisRight ? kAxisRight : kAxisLeft;
    // Flipping the lowest bit swaps left and right, which relies on the values of the two axis
    // constants. A curve styled for the left axis moves to the right if only the right one has
    // series. The count raised below is seen by layers assigned later.
    if (layer.graph->GetAxis(axis).seriesCount == 0 && layer.graph->GetAxis(axis ^ 1).seriesCount > 0) axis ^= 1;
    e->axis = static_cast<std::uint8_t>(axis);
    layer.graph->GetAxis(axis).seriesCount++;
  }
}

}  // namespace

NoSmplLayer::NoSmplLayer(Graph* g) : GraphLayer(g, 5) { sample = std::make_unique<vsample>(0); }

// Runs in the constructors, so CopyToGraph has to restore drawPriority after creating its copy.
void NoSmplLayer::Place(int cols, int lineCount) {
  columns = cols;
  lines = lineCount;
  rows = 0;
  drawPriority = kOverlayPriority;
}

void NoSmplLayer::PrepareScaling() {
  for (auto& s : series) s->BindStyle();
}

// Adds at most one entry, even for the ellipse with its two series, and none without a legend text
// or once 128 entries exist.
void NoSmplLayer::CollectLegendEntries(std::vector<LegendEntry>& entries) const {
  if (entries.size() >= 128) return;
  const std::string text = LegendText(0);
  if (text.empty()) return;
  entries.push_back({text, lines > 0 ? 0 : 1, firstSeries});
}

// Shows the line and hides the symbols, because a computed curve has no data points to mark.
void NoSmplLayer::ApplyTypeStyles(bool) {
  if (GrElemStyle* e = StyleOf(0)) {
    e->pattern &= static_cast<std::uint8_t>(~kHiddenBit);
    e->symbol |= kHiddenBit;
  }
}

// The outputs are meaningful only when the result is true: early failures leave them unset, while
// an invalid scale is reported after they were filled.
bool NoSmplLayer::Scales(const GrAxisScale** xScale, const GrAxisScale** yScale, bool* rotated) const {
  const GraphLayer* first = graph->Layer(0);
  if (!first || !IsXYWord(first->TypeWord()) || series.empty()) return false;
  const int xs = first->FindXElement();
  if (xs < 0 || !first->series[xs]->axisRecord || !series[0]->axisRecord) return false;
  *xScale = &first->series[xs]->axisRecord->scale;
  *yScale = &series[0]->axisRecord->scale;
  *rotated = first->series[xs]->styleNode && Vertical(first->series[xs]->styleNode->axis);
  return (*xScale)->valid && (*yScale)->valid;
}

// Works on a copy of the style, so forcing the line visible does not alter the stored one.
// StyleOf(0) must exist.
std::unique_ptr<GraphPath> NoSmplLayer::Pen() const {
  GrElemStyle style = *StyleOf(0);
  style.symbol |= kHiddenBit;
  style.pattern &= static_cast<std::uint8_t>(~kHiddenBit);
  auto pen = LineFor(*graph, style, highlightSeries >= 0);
  pen->pathMode = GraphPath::kLinesOnly;
  return pen;
}

// ---- fitted curve ----

XYLineLayer::XYLineLayer(Graph* g, std::vector<double> c, int xt, int yt, double xp, double yp)
    : NoSmplLayer(g), coefficients(std::move(c)), xParam(xp), yParam(yp), xTransform(xt), yTransform(yt) {
  Place(1, 1);
}

void XYLineLayer::CountElements(int) {
  columns = 1;
  count = 0;
  lines = 1;
  fills = 0;
  usedSeries = 1;
}

void XYLineLayer::AssignAxes(int, int) { AssignVertical(*this); }

// Transforms x, evaluates the polynomial and then inverts the y transform. With logs on both sides
// and coefficients 0 and 2, x = 3 gives exp(2 ln 3) = 9.
double XYLineLayer::CurveValue(double v) const {
  // A pending error is cleared and costs this one point, which becomes a gap in the curve.
  if (ErrorCode()) {
    ClearError();
    return dNA;
  }
  switch (xTransform) {
    case kTransformLog: v = std::log(v); break;
    case kTransformReciprocal: v = 1 / v; break;
    case kTransformPower: v = std::pow(v, xParam); break;
    // The logarithm is the limit of the Box-Cox formula as the parameter goes to 0, where the
    // formula itself would divide by zero.
    case kTransformBoxCox: v = xParam == 0 ? std::log(v) : (std::pow(v, xParam) - 1) / xParam; break;
    default: break;
  }
  double r = 0, power = 1;
  // Coefficients run from the constant upward: 1, 2, 3 at v = 2 give 1 + 4 + 12 = 17.
  for (double c : coefficients) {
    r += c * power;
    power *= v;
  }
  switch (yTransform) {
    case kTransformLog: r = std::exp(r); break;
    case kTransformReciprocal: r = r == 0 ? dNA : 1 / r; break;
    case kTransformPower: r = std::pow(r, 1 / yParam); break;
    // Inverts Box-Cox: yParam = 0.5 and r = 2 give (0.5 * 2 + 1) squared = 4.
    case kTransformBoxCox: r = yParam == 0 ? std::exp(r) : std::pow(yParam * r + 1, 1 / yParam); break;
    default: break;
  }
  // Catches what the transforms leave undefined, such as the logarithm of a negative x.
  return std::isfinite(r) ? r : dNA;
}

// Samples the curve from left to right and joins the points. The pen is lifted at undefined values
// and after the curve leaves the frame.
void XYLineLayer::Draw() {
  if (coefficients.size() < 2 || IsNA(coefficients[0]) || IsNA(coefficients[1])) return;
  const GrAxisScale *xs = nullptr, *ys = nullptr;
  bool rotated = false;
  if (!Scales(&xs, &ys, &rotated)) return;
  DeviceRect frame = graph->GetPlotRect(rotated, 1);
  const int span = std::abs(frame.right - frame.left);
  // About one sample per device unit, capped at 500: a frame 300 wide gets 300 steps, one 1200
  // wide gets 500.
  const int steps = std::max(1, std::min(span, 500));
  const double u = xs->rangeMin, v = xs->rangeMax;
  // The pad carries the curve slightly past both ends of the range, from -0.4 to 100.4 for a range
  // of 0 to 100.
  const double step = (v - u) / steps, pad = 0.004 * (v - u);
  auto pen = Pen();
  pen->SetSwapXY(rotated);
  const int top = std::min(frame.top, frame.bottom), bottom = std::max(frame.top, frame.bottom);
  const int reach = bottom - top;
  // -1 below the data range, 1 above it, 0 inside; NA points are outside without a side.
  auto side = [&](double py) { return std::isnan(py) ? 2 : py < top ? -1 : py > bottom ? 1 : 0; };
  // down means the previous point was inside the frame and the path can continue from it. A
  // lastSide of 2 means there is no usable previous point.
  bool down = false;
  int lastSide = 2, lastX = 0, lastY = 0;
  for (double xv = u - pad; xv <= v + pad + step / 2; xv += step) {
    const double px = xs->DeviceCoordinateExact(xv);
    const double cy = CurveValue(xv);
    const double py = IsNA(cy) ? std::nan("") : ys->DeviceCoordinateExact(cy);
    const int s = std::isnan(px) ? 2 : side(py);
    if (s == 2) {
      down = false;
      lastSide = 2;
      continue;
    }
    const int ix = static_cast<int>(px);
    // Points far outside are held within one frame height of the edge, since converting a huge
    // double to int is undefined. A frame from 100 to 300 allows -100 to 500.
    const int iy = static_cast<int>(std::clamp(py, double(top - reach), double(bottom + reach)));
    // Neither point is visible here, so without this stroke a steep crossing, as 1/x has around
    // zero, would vanish.
    if (s != 0 && (lastSide == -1 || lastSide == 1) && s != lastSide) {
      // The curve jumped across the whole range between two samples.
      const int at = static_cast<int>(xs->DeviceCoordinateExact(xv - step / 2));
      pen->MoveTo(at, top);
      pen->LineTo(at, bottom);
    }
    if (s == 0) {
      // Entering from outside starts at the outside point; the clip cuts the line at the frame.
      if (!down) pen->MoveTo(lastSide == -1 || lastSide == 1 ? lastX : ix, lastSide == -1 || lastSide == 1 ? lastY : iy);
      pen->LineTo(ix, iy);
      down = true;
    } else if (down) {
      // Draws the segment that leaves the frame, so the curve reaches the edge instead of stopping
      // at the last inside point.
      pen->LineTo(ix, iy);
      down = false;
    }
    lastSide = s;
    lastX = ix;
    lastY = iy;
  }
  pen->DrawPath();
}

// The series are created anew because each one refers to its graph and layer.
std::unique_ptr<GraphLayer> XYLineLayer::CopyToGraph(Graph* target) const {
  auto copy = std::make_unique<XYLineLayer>(target, coefficients, xTransform, yTransform, xParam, yParam);
  copy->indent = indent;
  copy->drawPriority = drawPriority;
  copy->level = level;
  for (int j = 0; j < columns; ++j) copy->series.push_back(std::make_unique<GrSeries>(target, copy.get(), j));
  return copy;
}

// Fields must be written in the order ReadExtraFields takes them, and their size must agree with
// ExtraRecordBytes: 21 bytes including the count, then 8 per coefficient. Keyed output omits the
// count, as the reader gets it from the array itself.
void XYLineLayer::WriteExtraFields(diskBuffer& out) {
  out.PutDouble(xParam, "x param");
  out.PutDouble(yParam, "y param");
  out.PutChar(static_cast<uint8_t>(xTransform), "x transform");
  out.PutChar(static_cast<uint8_t>(yTransform), "y transform");
  out.PutChar(static_cast<uint8_t>(indent), "indent");
  if (!out.Keyed()) out.PutShort(static_cast<int16_t>(coefficients.size()), "coef count");
  IOSpecWriteArrayHelper array("coefs");
  for (double c : coefficients) {
    array.Begin(&out.File()->Spec());
    out.PutDouble(c);
  }
}

void XYLineLayer::ReadExtraFields(diskBuffer& in) {
  xParam = in.GetDouble("x param");
  yParam = in.GetDouble("y param");
  xTransform = in.GetChar("x transform");
  yTransform = in.GetChar("y transform");
  indent = in.GetChar("indent");
  int n = 0;
  if (!in.Keyed()) n = in.GetShort("coef count");
  IOSpecArrayScope array(&in.File()->Spec(), "coefs", n, true);
  const int total = in.Keyed() ? static_cast<int>(array.Count()) : n;
  coefficients.clear();
  // Stops at the first error, leaving the coefficients read so far; Draw does nothing with fewer
  // than two.
  for (int i = 0; i < total && !ErrorCode(); ++i) {
    IOSpecItemScope item(array);
    coefficients.push_back(in.GetDouble(nullptr));
  }
}

// ---- confidence ellipse ----

XYEllipseLayer::XYEllipseLayer(Graph* g) : NoSmplLayer(g) { Place(2, 1); }

// The eigenvectors of the covariance give the directions of the ellipse and the scaled roots of
// its eigenvalues the half-axes. dlaev2 returns the eigenvalue of larger magnitude in rt1, so
// height is the long half-axis and width the short one. The matrix must not have a negative
// eigenvalue, or a half-axis becomes NaN.
XYEllipseLayer::XYEllipseLayer(Graph* g, double cx, double cy, double a, double b, double c, double p, double d,
                               bool automatic)
    : XYEllipseLayer(g) {
  double rt1 = 0, rt2 = 0, cs1 = 0, sn1 = 0;
  dlaev2_(&a, &b, &c, &rt1, &rt2, &cs1, &sn1);
  // Twice the F quantile with 2 and d degrees of freedom approaches the chi-square quantile as d
  // grows, so the switch at large d causes no visible jump. For p = 0.95 the chi-square value is
  // about 5.99, and a unit covariance then gives half-axes of about 2.45.
  const double e = d > 0 && d < 100000 ? 2 * fdist_quantile(p, 2, d) : chisq_quantile(p, 2);
  width = std::sqrt(e * rt2);
  height = std::sqrt(e * rt1);
  angle = -std::atan2(cs1, -sn1);
  x = cx;
  y = cy;
  autoAxis = automatic ? 1 : 0;
  UpdateAxes();
}

// Must run after any change of width, height or angle, since PointAt and GetDataRange read only
// the derived values. At angle 0 the width lies along x and the height along y.
void XYEllipseLayer::UpdateAxes() {
  a1 = std::cos(angle) * width;
  a2 = std::sin(angle) * height;
  b1 = -std::sin(angle) * width;
  b2 = std::cos(angle) * height;
}

void XYEllipseLayer::PointAt(double t, double* px, double* py) const {
  *px = x + std::cos(t) * a1 + std::sin(t) * a2;
  *py = y + std::cos(t) * b1 + std::sin(t) * b2;
}

// Two series although one line is drawn: the first carries the horizontal coordinate's axis, the
// second the vertical one's.
void XYEllipseLayer::CountElements(int) {
  columns = 2;
  count = 2;
  lines = 1;
  fills = 0;
  usedSeries = 2;
}

void XYEllipseLayer::AssignAxes(int, int) {
  const GraphLayer* first = graph->Layer(0);
  const int xs = first && IsXYWord(first->TypeWord()) ? first->FindXElement() : -1;
  for (int j = 0; j < static_cast<int>(series.size()); ++j) {
    GrElemStyle* e = StyleOf(j);
    if (!e) continue;
    int axis = j == 0 ? kAxisBottom : kAxisLeft;
    if (autoAxis && xs >= 0) {
      // The ellipse's second series follows the first one of the scatter that is not X: index 1 if
      // X is at 0, else index 0. The minimum below keeps the index valid when the scatter has a
      // single series.
      const int other = xs == 0 ? 1 : 0;
      axis = j == 0 ? first->AxisOf(xs) : first->AxisOf(std::min<int>(other, first->count - 1));
    }
    e->axis = static_cast<std::uint8_t>(axis);
    graph->GetAxis(axis).seriesCount++;
  }
}

// Only widens the range passed in, and leaves it alone for axes the ellipse does not use.
void XYEllipseLayer::GetDataRange(int axis, double* low, double* high, bool* allInt) const {
  if (allInt) *allInt = false;
  const GraphLayer* first = graph->Layer(0);
  if (!first || !IsXYWord(first->TypeWord()) || series.size() < 2) return;
  const int firstAxis = StyleOf(0)->axis, secondAxis = StyleOf(1)->axis;
  if (axis != firstAxis && axis != secondAxis) return;
  const bool sameOrientation = Vertical(axis) == Vertical(firstAxis);
  // cos t * a1 + sin t * a2 peaks at the root of a1² + a2², so a1 = 3 and a2 = 4 reach 5 to either
  // side of the centre.
  const double extent = sameOrientation ? std::hypot(a1, a2) : std::hypot(b1, b2);
  const double centre = sameOrientation ? x : y;
  *low = std::min(*low, centre - extent);
  *high = std::max(*high, centre + extent);
}

void XYEllipseLayer::Draw() {
  if (series.size() < 2 || !series[0]->axisRecord || !series[1]->axisRecord) return;
  const GraphLayer* first = graph->Layer(0);
  if (!first || !IsXYWord(first->TypeWord()) || first->FindXElement() < 0) return;
  const GrAxisScale& s0 = series[0]->axisRecord->scale;
  const GrAxisScale& s1 = series[1]->axisRecord->scale;
  if (!s0.valid || !s1.valid) return;
  const bool rotated = Vertical(StyleOf(0)->axis);
  auto pen = Pen();
  pen->SetSwapXY(rotated);
  constexpr double kStep = 0.017453292522222223;
  for (int k = 0; k <= 360; ++k) {
    double px = 0, py = 0;
    // The last step, of about one degree each, reuses t = 0, so the outline closes exactly on its
    // first point despite rounding.
    PointAt(k == 360 ? 0 : k * kStep, &px, &py);
    const int dx = static_cast<int>(s0.DeviceCoordinateExact(px)), dy = static_cast<int>(s1.DeviceCoordinateExact(py));
    if (k == 0) pen->MoveTo(dx, dy);
    else pen->LineTo(dx, dy);
  }
  pen->DrawPath();
}

std::unique_ptr<GraphLayer> XYEllipseLayer::CopyToGraph(Graph* target) const {
  // Calls new directly because make_unique cannot reach the private constructor.
  std::unique_ptr<XYEllipseLayer> copy(new XYEllipseLayer(target));
  copy->x = x;
  copy->y = y;
  copy->width = width;
  copy->height = height;
  copy->angle = angle;
  copy->autoAxis = autoAxis;
  copy->UpdateAxes();
  copy->drawPriority = drawPriority;
  copy->level = level;
  for (int j = 0; j < columns; ++j) copy->series.push_back(std::make_unique<GrSeries>(target, copy.get(), j));
  return copy;
}

// Five doubles and one byte make the 41 bytes of ExtraRecordBytes. The derived axis vectors are
// not stored; reading recomputes them.
void XYEllipseLayer::WriteExtraFields(diskBuffer& out) {
  out.PutDouble(x, "x");
  out.PutDouble(y, "y");
  out.PutDouble(width, "width");
  out.PutDouble(height, "height");
  out.PutDouble(angle, "angle");
  out.PutChar(static_cast<uint8_t>(autoAxis), "auto axis");
}

void XYEllipseLayer::ReadExtraFields(diskBuffer& in) {
  x = in.GetDouble("x");
  y = in.GetDouble("y");
  width = in.GetDouble("width");
  height = in.GetDouble("height");
  angle = in.GetDouble("angle");
  autoAxis = in.GetChar("auto axis");
  UpdateAxes();
}

// ---- angled line ----

XYAngleLineLayer::XYAngleLineLayer(Graph* g, double px, double py, double a) : NoSmplLayer(g), x(px), y(py) {
  const double pi = std::numbers::pi;
  // Reduces the angle to the range from 0 up to pi, as a line has no direction: -pi/4 becomes 3
  // pi/4. NA is kept and makes Draw skip the line.
  angle = IsNA(a) ? dNA : (a / pi - std::floor(a / pi)) * pi;
  Place(1, 1);
}

void XYAngleLineLayer::CountElements(int) {
  columns = 1;
  count = 0;
  lines = 1;
  fills = 0;
  usedSeries = 1;
}

void XYAngleLineLayer::AssignAxes(int, int) { AssignVertical(*this); }

void XYAngleLineLayer::Draw() {
  if (IsNA(angle)) return;
  const GrAxisScale *xs = nullptr, *ys = nullptr;
  bool rotated = false;
  if (!Scales(&xs, &ys, &rotated)) return;
  double u = xs->rangeMin, v = xs->rangeMax, w = ys->rangeMin, A = ys->rangeMax;
  const double padX = 0.004 * (v - u), padY = 0.004 * (A - w);
  u -= padX;
  v += padX;
  w -= padY;
  A += padY;
  // The sign is turned, so an angle of pi/4 falls to the right with slope -1 and 3 pi/4 rises with
  // slope 1.
  const double slope = std::tan(-angle);
  auto yAt = [&](double xv) { return y + slope * (xv - x); };
  // A horizontal line never meets a y bound. Returning x avoids dividing by zero, and both ends
  // meet in one point when y lies outside the range.
  auto xAt = [&](double yv) { return slope == 0 ? x : x + (yv - y) / slope; };
  // Each end is the crossing with x = u (or v), or with the y bound that end exceeds.
  auto end = [&](double xv, double* ex, double* ey) {
    double yv = yAt(xv);
    // With x from 0 to 10 and y from 0 to 5, a line through (0, 0) of slope 1 would reach y = 10
    // at the right, so that end moves back to (5, 5).
    if (yv < w) yv = w, xv = xAt(w);
    else if (yv > A) yv = A, xv = xAt(A);
    *ex = xv;
    *ey = yv;
  };
  double x0, y0, x1, y1;
  // The cosine of pi/2 is tiny but not zero in floating point, hence the tolerance. A vertical
  // line runs over the whole padded y range.
  if (std::abs(std::cos(angle)) < 1e-12) {
    x0 = x1 = x;
    y0 = w;
    y1 = A;
  } else {
    end(u, &x0, &y0);
    end(v, &x1, &y1);
  }
  auto pen = Pen();
  pen->SetSwapXY(rotated);
  pen->MoveTo(static_cast<int>(xs->DeviceCoordinateExact(x0)), static_cast<int>(ys->DeviceCoordinateExact(y0)));
  pen->LineTo(static_cast<int>(xs->DeviceCoordinateExact(x1)), static_cast<int>(ys->DeviceCoordinateExact(y1)));
  pen->DrawPath();
}

std::unique_ptr<GraphLayer> XYAngleLineLayer::CopyToGraph(Graph* target) const {
  auto copy = std::make_unique<XYAngleLineLayer>(target, x, y, angle);
  copy->indent = indent;
  copy->drawPriority = drawPriority;
  copy->level = level;
  for (int j = 0; j < columns; ++j) copy->series.push_back(std::make_unique<GrSeries>(target, copy.get(), j));
  return copy;
}

// Three doubles and one byte, matching the 25 of ExtraRecordBytes; ReadExtraFields takes them in
// the same order.
void XYAngleLineLayer::WriteExtraFields(diskBuffer& out) {
  out.PutDouble(x, "x");
  out.PutDouble(y, "y");
  out.PutDouble(angle, "angle");
  out.PutChar(static_cast<uint8_t>(indent), "indent");
}

void XYAngleLineLayer::ReadExtraFields(diskBuffer& in) {
  x = in.GetDouble("x");
  y = in.GetDouble("y");
  angle = in.GetDouble("angle");
  indent = in.GetChar("indent");
}

// The arguments only need to let the constructors run, as with the unit covariance of the ellipse;
// ReadExtraFields then replaces them.
std::unique_ptr<GraphLayer> MakeFunctionLayerForRecord(int recordType, Graph* graph) {
  switch (recordType) {
    case XYLineLayer::kRecordType: return std::make_unique<XYLineLayer>(graph, std::vector<double>{}, 0, 0, 0, 0);
    case XYEllipseLayer::kRecordType: return std::make_unique<XYEllipseLayer>(graph, 0, 0, 1, 0, 1, 0.5, 0, false);
    case XYAngleLineLayer::kRecordType: return std::make_unique<XYAngleLineLayer>(graph, 0, 0, 0);
    default: return nullptr;
  }
}
