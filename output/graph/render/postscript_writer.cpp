/*
 * Translates drawing calls into PostScript text, collected in a small buffer and written to one
 * file. Open, InitBuffer and SetPage come first, then the bounding box, header, orientation and
 * scale, then the drawing, and WriteTrailer closes the file. Pen, fill and text colour setters
 * mostly store command texts that the drawing methods emit before painting, while fonts and hatch
 * patterns are written out as soon as they are set. Shapes that are both filled and stroked are
 * mostly defined as a PostScript procedure, because painting consumes the path.
 */
#include "output/graph/render/postscript_writer.h"

#include <cctype>
#include <cmath>
#include <numbers>

#include "core/base/number_text.h"
#include "output/graph/render/graph_pen.h"

namespace {

constexpr const char* kBlackColour = "0. 0. 0. setrgbcolor\n";
constexpr const char* kDefaultPenWidth = "1. setlinewidth\n1 setlinecap\n";

// printf %g with the given digits, keeping the decimal point of whole values ("792.", "0.1").
std::string PointForm(double v, int digits) {
  if (v == 0) v = 0;  // no "-0."
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  std::string s = buf;
  // The letters catch exponents as well as "inf" and "nan", none of which may get a trailing
  // point.
  if (s.find_first_of(".eEn") == std::string::npos) s += '.';
  return s;
}

std::string Int(int v) { return std::to_string(v); }

std::string G12(double v) { return number_to_text(v, "g.12").str(); }

}  // namespace

std::string PostScriptWriter::RealText(double v) { return PointForm(v, 10); }

std::string PostScriptWriter::ColourCommand(std::uint32_t colour) {
  auto channel = [](std::uint32_t c) { return G12(static_cast<float>(c & 0xFF) / 255.0f); };
  return channel(colour) + " " + channel(colour >> 8) + " " + channel(colour >> 16) + " setrgbcolor\n";
}

PostScriptWriter::PostScriptWriter()
    : penColour_(kBlackColour), penWidth_(kDefaultPenWidth), fillColour_(kBlackColour), textColour_(kBlackColour) {
  // This default is only stored. SetFont has to run before text is drawn, since it also writes the
  // FontHeight procedure that DrawText relies on.
  font_.faceName = "Helvetica";
  font_.height = 9;
}

PostScriptWriter::~PostScriptWriter() {
  if (file_) {
    // Reached with an open file only when WriteTrailer has not run; the buffered text is saved,
    // but no trailer is added.
    Flush();
    std::fclose(file_);
  }
}

int PostScriptWriter::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return 0;
  // Goes straight to the file because Write refuses text until InitBuffer has run.
  std::fputs("%!PS-Adobe-3.0 EPSF-3.0\n", file_);
  // A new file does not contain the ellipse2path procedure yet, so EllipsePath must write it
  // again.
  ellipseProcDefined_ = false;
  return 1;
}

int PostScriptWriter::InitBuffer() {
  if (!file_) return 0;
  std::fseek(file_, 0, SEEK_END);
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  buffered_ = true;
  return 1;
}

// The texts set here are pasted into later commands, so this must precede WriteOrientation,
// WriteScale and any text output. The flip height is the page height in device units: 792 / 0.1 =
// 7920.
void PostScriptWriter::SetPage() {
  pageHeight_ = 792;
  pageHeightText_ = "792.";
  scaleX_ = scaleY_ = 0.1;
  scaleXText_ = scaleYText_ = "0.1";
  flipHeight_ = 7920;
  flipHeightText_ = "7920.";
}

void PostScriptWriter::Flush() {
  if (file_ && !buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  buffer_.clear();
}

int PostScriptWriter::Write(std::string_view text) {
  if (!buffered_ || !file_) return 0;
  // Flushing first keeps the order and keeps the buffer below kBufferSize: with 990 characters
  // held, a text of 20 empties the buffer and is then stored alone.
  if (buffer_.size() + text.size() >= kBufferSize) Flush();
  if (text.size() >= kBufferSize) {
    // Too big for the buffer: straight to the file, after what was buffered before it.
    std::fwrite(text.data(), 1, text.size(), file_);
    return 1;
  }
  buffer_.append(text);
  if (flushEachWrite_) Flush();
  return 1;
}

// Portrait output hangs from the top of the 792-point page: 6 by 4 inches gives 0 504 432 792. In
// landscape the sides swap and the box starts at the origin, 0 0 288 432, matching where
// WriteOrientation puts the rotated drawing.
void PostScriptWriter::WriteBoundingBox() {
  float llx, lly, urx, ury;
  if (landscape) {
    llx = 0;
    lly = 0;
    urx = static_cast<float>(72 * heightInches);
    ury = static_cast<float>(72 * widthInches);
  } else {
    llx = 0;
    lly = static_cast<float>(792 - 72 * heightInches);
    urx = static_cast<float>(72 * widthInches);
    ury = 792;
  }
  auto up = [](float v) { return Int(static_cast<int>(std::ceil(v))); };
  Write("%%BoundingBox: " + up(llx) + " " + up(lly) + " " + up(urx) + " " + up(ury) + "\n");
  Write("%%HiResBoundingBox: " + PointForm(llx, 6) + " " + PointForm(lly, 6) + " " + PointForm(urx, 6) + " " +
        PointForm(ury, 6) + "\n");
}

// The bounding box has to be written before this, as %%EndComments ends the header comments. The
// mark and the dictionary opened here are what WriteTrailer unwinds.
void PostScriptWriter::WriteHeader() {
  for (const char* line : {"%%Pages: 1\n", "%%Creator: Tabrix 14.0\n", "%%EndComments\n", "%%EndProlog\n",
                           "%%Page: 1 1\n", "mark\n", "50 dict begin\n"})
    Write(line);
}

// The offsets are in points, so this must come before WriteScale. The final matrix turns y into
// 792 - y, putting the origin at the top left. In landscape the three steps together send device
// (x, y) to page (y, x), so the origin lands in the lower left corner and x runs up the page.
void PostScriptWriter::WriteOrientation() {
  if (landscape) {
    Write("90 rotate\n");
    Write("0 -" + pageHeightText_ + " translate\n");
  }
  Write("[1 0 0 -1 0 " + pageHeightText_ + "] concat\n");
}

void PostScriptWriter::WriteScale() {
  char buf[64];
  // Two significant digits are kept, so a factor of 0.333 is written as 0.33.
  std::snprintf(buf, sizeof buf, "%.2g %.2g scale\n", factorX, factorY);
  Write(buf);
  Write(scaleXText_ + " " + scaleYText_ + " scale\n\n");
}

void PostScriptWriter::WriteTrailer() {
  // Closes the dictionary from WriteHeader; the next two lines then drop whatever the drawing left
  // on the operand stack above its mark.
  Write("end\n");
  Write("counttomark\n");
  Write("{pop} repeat\n");
  flushEachWrite_ = true;
  Write("%%EOF\n");
  Flush();
  if (file_) std::fclose(file_);
  file_ = nullptr;
  // From here on Write returns 0 until a file is opened and InitBuffer runs again.
  buffered_ = false;
}

int PostScriptWriter::SetPen(const GraphPen& pen) {
  penColour_ = ColourCommand(pen.colour);
  // PostScript cap codes: 2 square, 0 flat, 1 round. A pen without cap bits is round, which agrees
  // with StrokeDashes shortening its dashes; the square bit wins if both are set.
  const int cap = (pen.style & kPenCapSquare) ? 2 : (pen.style & kPenCapFlat) ? 0 : 1;
  penWidth_ = Int(pen.width) + " setlinewidth\n" + Int(cap) + " setlinecap\n";
  penDash_.clear();
  if (const std::vector<double> dashes = StrokeDashes(pen); !dashes.empty()) {
    penDash_ = "[";
    for (size_t i = 0; i < dashes.size(); ++i) penDash_ += (i ? " " : "") + RealText(dashes[i]);
    penDash_ += "] 0 setdash\n";
  }
  noLine_ = pen.isNull;
  return noLine_ ? 1 : 0;
}

void PostScriptWriter::SetFill(std::uint32_t colour, int hatch) {
  // Must be set before DefineHatch, which copies this colour text into the pattern.
  fillColour_ = ColourCommand(colour);
  hatch_ = hatch;
  if (hatch != -1) DefineHatch(hatch);
  noFill_ = false;
}

void PostScriptWriter::SetTextColour(std::uint32_t colour) { textColour_ = ColourCommand(colour); }

void PostScriptWriter::SetFont(const GraphFontDescription& description) {
  font_ = description;
  SelectFont();
}

void PostScriptWriter::SetGreyPen() {
  penColour_ = ".5 .5 .5 setrgbcolor\n";
  penWidth_ = kDefaultPenWidth;
  penDash_.clear();
}

void PostScriptWriter::SetBlackPen() {
  penColour_ = kBlackColour;
  penWidth_ = kDefaultPenWidth;
  penDash_.clear();
}

void PostScriptWriter::SetNoFill() {
  hatch_ = -1;
  noFill_ = true;
}

void PostScriptWriter::SetWhiteFill() {
  fillColour_ = "1. 1. 1. setrgbcolor\n";
  hatch_ = -1;
  noFill_ = false;
}

// The pen's width and caps, and its dashes; once a dashed pen has been written, solid pens reset
// the dashes, which would otherwise stay in force (documents without dashes are unchanged).
void PostScriptWriter::WritePenWidth() {
  Write(penWidth_);
  if (!penDash_.empty()) {
    Write(penDash_);
    dashesWritten_ = true;
  } else if (dashesWritten_) {
    // The flag stays set, because a later grestore can bring an earlier dash pattern back into
    // force.
    Write("[] 0 setdash\n");
  }
}

void PostScriptWriter::StrokePolyline(const std::vector<DevicePoint>& points) {
  if (points.empty()) return;
  if (!noLine_ && points.size() > 1) {
    Write(penColour_);
    WritePenWidth();
    Write(Int(points[0].x) + " " + Int(points[0].y) + " moveto\n");
    for (size_t i = 1; i < points.size(); ++i) Write(Int(points[i].x) + " " + Int(points[i].y) + " lineto\n");
    Write("stroke\n");
  }
  // Stroking clears the current point, so it is set again for a LineTo that continues from here. A
  // single point or a null pen just moves.
  Write(Int(points.back().x) + " " + Int(points.back().y) + " moveto\n");
}

void PostScriptWriter::MoveTo(int x, int y) { Write(Int(x) + " " + Int(y) + " moveto\n"); }

// Draws from the current point left by the previous MoveTo, LineTo or StrokePolyline, and leaves
// the new end as current point even when the pen is null.
void PostScriptWriter::LineTo(int x, int y) {
  if (!noLine_) {
    Write(penColour_);
    WritePenWidth();
    Write(Int(x) + " " + Int(y) + " lineto stroke\n");
  }
  Write(Int(x) + " " + Int(y) + " moveto\n");
}

void PostScriptWriter::FillRect(const DeviceRect& r, std::uint32_t colour) {
  Write("\n");
  Write(ColourCommand(colour));
  // Starts at the bottom edge with a negative height, as y grows downwards: left 10, top 20, right
  // 110, bottom 70 gives "10. 70. 100. -50. rectfill".
  Write(RealText(r.left) + " " + RealText(r.bottom) + " " + RealText(r.right - r.left) + " " +
        RealText(r.top - r.bottom) + " rectfill\n\n");
}

void PostScriptWriter::EraseRect(const DeviceRect& r) {
  Write("\n1 1 1 setrgbcolor " + RealText(r.left) + " " + RealText(r.bottom) + " " + RealText(r.right - r.left) +
        " " + RealText(r.top - r.bottom) + " rectfill\n\n");
}

void PostScriptWriter::RectClip(int l, int t, int r, int b) {
  // rectclip intersects with the clip already in force, so successive calls can only narrow it;
  // InitClip returns to the full area.
  Write(RealText(l) + " " + RealText(b) + " " + RealText(r - l) + " " + RealText(t - b) + " rectclip\n\n");
}

void PostScriptWriter::InitClip() { Write("\ninitclip\n\n"); }

// Fills the path procedure with the fill colour or the hatch pattern.
void PostScriptWriter::FillWith(std::string_view procedure) {
  if (hatch_ == -1) {
    Write(fillColour_ + std::string(procedure));
  } else {
    // Hatch is the pattern last defined by DefineHatch. The procedure text passed in must do the
    // painting itself.
    Write("Hatch setpattern\n" + std::string(procedure));
  }
}

void PostScriptWriter::Rectangle(int l, int t, int r, int b) {
  // The height is negative when t is above b, so the outline runs from the bottom left to the
  // right, up, and back.
  const int w = r - l, h = t - b;
  if (!noFill_) {
    Write("/RectforFill {gsave newpath\n" + Int(l) + " " + Int(b) + " moveto\n" + Int(w) + " 0 rlineto\n0 " + Int(h) +
          " rlineto\n" + Int(w) + " neg 0 rlineto\n" + "closepath\nfill\ngrestore} def\n");
    if (hatch_ == -1) {
      FillWith("RectforFill\n");
    } else {
      // RectforFill restores only what changes inside it; this outer pair also undoes the pattern
      // selected before it.
      GSave();
      FillWith("RectforFill\n");
      GRestore();
    }
  }
  if (!noLine_) {
    Write(penColour_);
    WritePenWidth();
    Write(Int(l) + " " + Int(b) + " " + Int(w) + " " + Int(h) + " rectstroke\n\n");
  }
}

void PostScriptWriter::Polygon(const DevicePoint* points, int n) {
  // Also protects the read of points[0] below.
  if (n <= 0) return;
  // The procedure only builds the path, so the fill and the stroke can each run it anew.
  Write("/PolyforFill {newpath\n" + RealText(points[0].x) + " " + RealText(points[0].y) + " moveto\n");
  for (int i = 1; i < n; ++i) Write(RealText(points[i].x) + " " + RealText(points[i].y) + " lineto\n");
  Write("closepath} def\n");
  if (!noFill_) {
    GSave();
    FillWith("PolyforFill fill\n");
    GRestore();
  }
  if (!noLine_) {
    GSave();
    Write(penColour_);
    WritePenWidth();
    Write("PolyforFill stroke\n\n");
    GRestore();
  }
}

void PostScriptWriter::Ellipse(int l, int t, int r, int b) {
  const int rx = (r - l) / 2, ry = (b - t) / 2;
  // The centre is measured back from the right and bottom edges, so an odd size puts the spare
  // unit on the left and top: 0 to 101 gives radius 50 and centre 51.
  const int cx = r - rx, cy = b - ry;
  if (rx == ry) {
    Write("/ellipse {newpath\n" + RealText(cx) + " " + RealText(cy) + " " + RealText(rx + 7) +
          " 0 360 arc\nclosepath} def\n");
  } else {
    // A box that is not square: the circle is scaled to the box (the stroke keeps its width
    // because the matrix is restored before stroking).
    Write("/ellipse {newpath\nmatrix currentmatrix\n" + RealText(cx) + " " + RealText(cy) + " translate\n" +
          RealText(rx) + " " + RealText(ry) + " scale\n0 0 1 0 360 arc\nclosepath\nsetmatrix} def\n");
  }
  GSave();
  if (!noFill_) FillWith("ellipse fill\n");
  if (!noLine_) {
    Write(penColour_);
    WritePenWidth();
    Write("ellipse stroke\n");
  }
  GRestore();
}

void PostScriptWriter::EllipsePath(int l, int t, int r, int b) {
  // The procedure takes its box from the operand stack, so one definition serves every later call
  // in the file.
  if (!ellipseProcDefined_) {
    Write(
        "/ellipse2path {\n"
        "9 dict begin\n"
        "/bottom exch def\n"
        "/right exch def\n"
        "/top exch def\n"
        "/left exch def\n"
        "/k .55228475 def\n"
        "right left sub 2 div k mul /kX exch def\n"
        "bottom top sub 2 div k mul /kY exch def\n"
        "right left add 1 sub 2 div /midX exch def\n"
        "bottom top add 1 sub 2 div /midY exch def\n"
        "gsave\n"
        "newpath\n"
        "midX top moveto\n"
        "midX kX add top right midY kY sub right midY curveto\n"
        "right midY kY add midX kX add bottom midX bottom curveto\n"
        "midX kX sub bottom left midY kY add left midY curveto\n"
        "left midY kY sub midX kX sub top midX top curveto\n"
        "closepath\n"
        "end\n"
        "} def\n\n");
    ellipseProcDefined_ = true;
  }
  Write(Int(l) + " " + Int(t) + " " + Int(r) + " " + Int(b) + " ellipse2path\n");
  // ellipse2path leaves its own gsave open with the path current. This inner pair keeps the path
  // alive through the fill; the last grestore closes the procedure's gsave.
  Write("gsave\n");
  Write(fillColour_);
  Write("fill\ngrestore\n");
  WritePenWidth();
  Write(penColour_);
  Write("stroke\ngrestore\n");
}

// Angles are in radians, counter-clockwise as seen on the page. As y points down, they are negated
// and swapped to keep arc running upwards: 0 to pi/2 becomes -90 to 0 degrees, the upper right
// quarter. Starting at the centre makes closepath add both straight sides.
int PostScriptWriter::Pie(double radius, double cx, double cy, double start, double end) {
  const double toDeg = 180.0 / std::numbers::pi;
  Write("\n/pie {newpath\n" + RealText(cx) + " " + RealText(cy) + " moveto\n" + RealText(cx) + " " + RealText(cy) +
        " " + RealText(radius) + " " + RealText(-end * toDeg) + " " + RealText(-start * toDeg) + " arc\n" +
        "closepath} def\n");
  GSave();
  if (!noFill_) FillWith("pie fill\n");
  if (!noLine_) {
    Write(penColour_);
    WritePenWidth();
    Write("pie stroke\n");
  }
  GRestore();
  return 1;
}

int PostScriptWriter::TextOut(int x, int y, std::string_view text) {
  Write("\ngsave\n");
  // Undoes the page flip so that the letters stand upright; DrawText therefore counts y from the
  // bottom as 7920 - y. The surrounding gsave and grestore confine this and any text rotation.
  Write("[1 0 0 -1 0 " + flipHeightText_ + "] concat\n");
  Write(textColour_);
  DrawText(x, y, text);
  Write("grestore\n\n");
  return 1;
}

void PostScriptWriter::SelectFont() {
  // Builds a PostScript font name: "Times New Roman" in bold italic becomes
  // TimesNewRoman-BoldItalic.
  std::string name;
  for (char c : font_.faceName)
    if (!std::isspace(static_cast<unsigned char>(c))) name += c;
  const bool bold = font_.weight >= kFontWeightBold;
  if (bold || font_.italic) name += '-';
  if (bold) name += "Bold";
  if (font_.italic) name += "Italic";
  Write("/" + name + " " + RealText(std::abs(font_.height)) + " selectfont\n");
  // Both are procedures, evaluated when used, so they follow the font current at that time.
  // FontHeight is the top of the font's bounding box scaled to the selected size.
  Write("/FontScaleY {currentfont /FontMatrix get\n3 get} def\n");
  Write("/FontHeight {currentfont /FontBBox get\n3 get\nFontScaleY mul} def\n\n");
}

void PostScriptWriter::DrawText(int x, int y, std::string_view text) {
  // Backslashes are escaped too: a lone one would swallow the next character (or a closing
  // parenthesis) and break the string.
  std::string escaped;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') escaped += '\\';
    escaped += c;
  }
  if (font_.escapement != 0) {
    // Tenths of a degree are dropped: 455 turns the text by 45 degrees.
    const int a = font_.escapement / 10;
    const double rad = a * std::numbers::pi / 180.0;
    // The given point is the top left of the text, so the baseline start lies one FontHeight away,
    // along the turned letters' downward direction. At 90 degrees that is wholly a shift to the
    // right. Translating must precede rotating, as the shift is in unrotated axes.
    Write("/TransX {FontHeight " + G12(std::sin(rad)) + " mul " + Int(x) + " add} def\n");
    Write("/TransY {FontHeight " + G12(std::cos(rad)) + " mul neg " + flipHeightText_ + " add " + Int(y) +
          " sub} def\n");
    Write("TransX TransY translate\n");
    Write(G12(a) + " rotate\n");
    Write("0 0 moveto\n");
  } else {
    // With y 100 and a FontHeight of 90 the baseline lies at 7920 - 90 - 100 = 7730.
    Write("/ty {" + flipHeightText_ + " FontHeight sub " + Int(y) + " sub} def\n");
    Write(Int(x) + " ty moveto\n");
  }
  Write("(" + escaped + ") show\n");
}

// PaintType 1 means the tile carries its own colour, so a new fill colour needs a new pattern.
// makepattern also fixes the tile to the coordinate system in force, so the page set-up must
// already be written.
void PostScriptWriter::DefineHatch(int style) {
  Write("<<\n/PatternType 1\n/PaintType 1\n/TilingType 1\n/BBox [0 0 50 50]\n/XStep 50\n/YStep 50\n"
        "/PaintProc{gsave\n" +
        fillColour_ + "0.5 setlinewidth\n1 setlinecap\n");
  // Styles 4 and 5 combine two line directions: 4 draws the lines of 0 and 1, 5 those of 2 and 3.
  if (style == 0 || style == 4) Write("0 10 moveto\n50 10 lineto stroke\n");
  if (style == 1 || style == 4) Write("10 0 moveto\n10 50 lineto stroke\n");
  if (style == 2 || style == 5) Write("0 0 moveto\n50 50 lineto stroke\n");
  if (style == 3 || style == 5) Write("0 50 moveto\n50 0 lineto stroke\n");
  Write("grestore\n} bind\n>>\nmatrix\nmakepattern\n/Hatch exch def\n");
}
