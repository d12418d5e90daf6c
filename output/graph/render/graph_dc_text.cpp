// Text placement on the graph device: plain, anchored, tab-aware and spread text.
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "output/graph/render/graph_dc.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Bytes of one character starting at text[i]: whole UTF-8 sequences, so that spreading never
// splits a character.
size_t CharLength(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray byte
  // counts as one, so loops over the text always advance.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text is shortened to what is there.
  return std::min(n, text.size() - i);
}

size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) ++n;
  return n;
}

}  // namespace

// The field from position up to the next tab or the end.
std::string_view next_tab_field(std::string_view text, size_t* position, int* more) {
  // After a tab at the very end the position equals the text's size, and a further call gives an
  // empty field.
  const size_t start = *position;
  const size_t tab = text.find('\t', start);
  if (tab == std::string_view::npos) {
    *position = text.size();
    *more = 0;
    return text.substr(start);
  }
  *position = tab + 1;
  *more = 1;
  return text.substr(start, tab - start);
}

void GraphDC::CanvasText(int x, int y, std::string_view text) {
  canvas_->Text(x, y, text, fontEscapement_ / 10.0);
}

int GraphDC::TextOut(int x, int y, std::string_view text) {
  if (kind_ == kPostScript) return ps_ ? ps_->TextOut(x, y, text) : 0;
  if (!HasContext()) return 0;
  CanvasText(x, y, text);
  return 1;
}

// Anchor 1 makes the text end at the point and 2 centres it there: at 90 degrees and width 100,
// the start moves 100 or 50 pixels down. The angle only places the text; the glyphs turn with the
// selected font.
void GraphDC::DrawText(std::string_view text, int x, int y, int anchor, double angle, double stretch) {
  if (anchor != 0) {
    const double theta = angle * kDegree;
    const double s = angle < 0 ? -1 : 1;
    const int w = static_cast<int>(TextWidth(text) * stretch);
    if (anchor == 1) {
      x -= static_cast<int>(std::cos(theta) * w);
      y += static_cast<int>(std::sin(theta) * s * w);
    } else if (anchor == 2) {
      x += static_cast<int>(std::cos(theta) * w * -0.5);
      y += static_cast<int>(std::sin(theta) * s * w * 0.5);
    }
  }
  if (kind_ == kPostScript || kind_ == kPdf) {
    TextOut(x, y, text);
    return;
  }
  if (!HasContext()) return;
  if (stretch == 1) {
    CanvasText(x, y, text);
    return;
  }
  // Tenths of a degree from 0 up: -30 becomes 3300.
  const int tenths = static_cast<int>(10 * (angle < 0 ? angle + 360 : angle));
  DrawSpreadText(x, y, text, 0, tenths, stretch);
}

int GraphDC::DrawTabbedText(int x, int y, std::string_view text, int tabDigits, bool draw, int angle, int extra) {
  if (text.empty()) return 0;
  // The angle comes in tenths and is cut to whole degrees. At 0 the fields advance along x,
  // otherwise along y, with h giving the direction.
  const int a = angle / 10;
  int g = 0, h = 0;
  if (a != 0) {
    g = ((a >= 1 && a <= 90) || (a >= 270 && a <= 359)) ? 1 : -1;
    h = (a >= 180 && a <= 359) ? 1 : -1;
  }
  const double theta = a * kDegree;
  const float dx = static_cast<float>(std::sin(theta) * externalLeading_);
  const float dy = static_cast<float>(std::cos(theta) * externalLeading_);
  const int u = std::max(tabDigits, 1) * digitWidth_;
  int v = 0, end = 0;
  size_t pos = 0;
  int more = 1;
  while (more) {
    const std::string_view field = next_tab_field(text, &pos, &more);
    const int c = static_cast<std::int16_t>(TextWidth(field) & 0xFFFF);
    end = v + c;
    int next = end + more * extra;
    // Rounds the end up to a multiple of u, then adds extra if a tab follows. With u = 40 an end
    // of 50 goes to 80, and an end of exactly 80 stays.
    if (u > 0) next = v + more * extra + c + u - 1 - ((u - 1 + end) % u);
    if (draw) {
      const int px = static_cast<int>(x + dx + (g == 0 ? v : 0));
      const int py = static_cast<int>(y + dy + h * v);
      // Happens only when a negative extra leaves less room than the field needs: 40 pixels for a
      // width of 50 draws it with stretch 0.8.
      if (c > 10 && next - v < c)
        DrawSpreadText(px, py, field, tabDigits, angle, static_cast<double>(next - v) / c);
      else if (!field.empty())
        TextOut(px, py, field);
    }
    v = next;
    if (more && pos >= text.size()) {
      // A trailing tab: an empty last field.
      end = v;
      break;
    }
  }
  return end;
}

long GraphDC::DrawSpreadText(int x, int y, std::string_view text, int tabDigits, int angle, double stretch) {
  const size_t chars = CharCount(text);
  // Cases with nothing to spread, or where spreading is switched off, are drawn in one go.
  if ((kind_ > kWindow && MetafileKern() == 0) || stretch == 0 ||
      (stretch == 1 && (kind_ == kWindow || chars < 4)) || chars < 2)
    return DrawTabbedText(x, y, text, tabDigits, true, angle, 0);

  const int W = TabbedTextWidth(text, tabDigits);
  float m = static_cast<float>((stretch - 1) * W);
  // Rounded away from zero, so even a fraction of a pixel of stretch has an effect. m stays
  // signed, and o carries the sign.
  m = m > 0 ? std::ceil(m) : std::floor(m);
  const int o = m < 0 ? -1 : 1;
  int spaces = 0, tabs = 0;
  for (char c : text) {
    spaces += c == ' ';
    tabs += c == '\t';
  }
  // Tabs take the whole difference and the characters keep their spacing.
  if (tabs > 0) return DrawTabbedText(x, y, text, tabDigits, true, angle, static_cast<int>(m / tabs));

  int gaps = static_cast<int>(chars) - 1;
  int perChar = 0, t = 0;
  // Worked case: 11 characters, 2 spaces 10 wide, W = 100 and stretch 1.25 give m = 25. Each of
  // the 10 gaps first gets one pixel, which leaves 15.
  if (std::fabs(m) >= gaps) {
    perChar = 1;
    t = 1;
    m -= static_cast<float>(gaps * o);
  }
  int leftover = 0;
  if (spaces > 0 && m != 0) {
    const int sw = TextWidth(" ");
    // A space may change by less than half its width. In the worked case the cap is 4, so each
    // space gets 3 more and m falls to 9.
    const int cap = sw >= 2 ? sw / 2 - 1 : 0;
    int c = static_cast<int>(std::fabs(m)) / spaces;
    if (c + t > cap) c = cap - t;
    t += c;
    m -= static_cast<float>(spaces * o * c);
    // Below the cap, the spaces take the whole remainder, one pixel each from the first on.
    if (cap > t) {
      leftover = static_cast<int>(std::fabs(m));
      m = 0;
    }
  }
  int r = 0, interval = 0;
  if (m != 0) {
    gaps -= spaces;
    if (gaps > 0) {
      const int am = static_cast<int>(std::fabs(m));
      // The 9 pixels go to the 8 gaps not taken by spaces: one more each, and r = 1 left over.
      perChar += am / gaps;
      r = am % gaps;
      // In tenths of a character: 8 gaps and r = 3 give 26, so characters 3, 6 and 8 get the extra
      // pixel.
      if (r > 0) interval = gaps * 10 / r;
    }
  }

  const double theta = (angle / 10) * kDegree;
  // One pixel along the baseline, in the direction of the stretch; y is negated because it grows
  // downward.
  const double F = o * std::cos(theta), I = -o * std::sin(theta);
  double px = x, py = y;
  int counter = 0;
  bool marked = false;
  for (size_t i = 0; i < text.size();) {
    const size_t len = CharLength(text, i);
    const std::string_view ch = text.substr(i, len);
    i += len;
    // The position stays fractional and is cut only for drawing, so rounding does not add up along
    // the text.
    const int M = DrawTabbedText(static_cast<int>(px), static_cast<int>(py), ch, tabDigits, true, angle, 0);
    px += M * std::cos(theta);
    py -= M * std::sin(theta);
    if (ch == " ") {
      px += t * F;
      py += t * I;
      bool spaced = t != 0;
      if (leftover > 0) {
        px += F;
        py += I;
        --leftover;
        spaced = true;
      }
      marked = spaced;
    } else {
      px += perChar * F;
      py += perChar * I;
      counter += 10;
      // With wide intervals, a character right after a widened space passes its extra pixel on to
      // a later one.
      if (r > 0 && counter >= interval && !(marked && interval >= 15)) {
        px += F;
        py += I;
        --r;
        counter -= interval;
      }
      marked = false;
    }
  }
  // The width aimed at, not the distance actually covered.
  return static_cast<long>(W * stretch);
}
