/*
 * Draws lines, filled boxes and text on libharu pages and reads the finished document back as
 * bytes. MoveTo records a point, LineTo opens the path and EndPath strokes it; filling, text, font
 * changes and saving call EndPath first, because the library refuses them inside a path. AddPage
 * comes before drawing, as the drawing methods put nothing out without a current page. Library
 * errors go from on_pdf_error into a shared record that ReportPdfError empties.
 */
#include "output/filters/pdf_info.h"

#include <hpdf.h>

#include <cstdio>
#include <mutex>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/encodings/code_page_text.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;

namespace {

std::mutex pdf_error_lock;
unsigned long pdf_error_code = 0;
unsigned long pdf_error_detail = 0;

// The first error is kept, so later failures that follow from it do not hide the cause.
void on_pdf_error(HPDF_STATUS code, HPDF_STATUS detail, void*) {
  std::lock_guard<std::mutex> lock(pdf_error_lock);
  if (!pdf_error_code) {
    pdf_error_code = code;
    pdf_error_detail = detail;
  }
}

// Red is the low byte: 0x0000FF gives 1.0 at shift 0 and 0 at shifts 8 and 16.
float component(int colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

// The standard font nearest to a face, with its style suffix.
std::string standard_font(const LogFont& font) {
  const std::string face = lower_ascii(font.Face());
  const bool bold = font.weight >= 700, italic = font.italic != 0;
  if (face.find("courier") != std::string::npos || face.find("mono") != std::string::npos) {
    return bold && italic ? "Courier-BoldOblique" : bold ? "Courier-Bold" : italic ? "Courier-Oblique" : "Courier";
  }
  if (face.find("times") != std::string::npos || face.find("serif") != std::string::npos ||
      face.find("roman") != std::string::npos) {
    // Lets a face such as "MS Sans Serif", which contains "serif", fall through to Helvetica.
    if (face.find("sans") == std::string::npos)
      return bold && italic ? "Times-BoldItalic" : bold ? "Times-Bold" : italic ? "Times-Italic" : "Times-Roman";
  }
  return bold && italic ? "Helvetica-BoldOblique" : bold ? "Helvetica-Bold" : italic ? "Helvetica-Oblique" : "Helvetica";
}

}  // namespace

bool ReportPdfError() {
  std::lock_guard<std::mutex> lock(pdf_error_lock);
  if (!pdf_error_code) return false;
  char detail[64];
  std::snprintf(detail, sizeof detail, "PDF library error 0x%04lX (detail %lu).", pdf_error_code, pdf_error_detail);
  SetErrorText(kErrNamedMessage, vstring(detail), vstring(""));
  // Clearing the record reports an error once and keeps it from counting against the next
  // document.
  pdf_error_code = pdf_error_detail = 0;
  return true;
}

PDFInfo::PDFInfo() {
  doc_ = HPDF_New(on_pdf_error, nullptr);
  if (doc_) HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
}

PDFInfo::~PDFInfo() {
  if (doc_) HPDF_Free(doc_);
}

bool PDFInfo::AddPage(double widthInches, double heightInches) {
  if (!doc_) return false;
  page_ = HPDF_AddPage(doc_);
  if (!page_) return false;
  HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Page_SetWidth(page_, static_cast<float>(widthInches * 72));
  HPDF_Page_SetHeight(page_, static_cast<float>(heightInches * 72));
  ++pages_;
  return true;
}

// On a page 792 points high at scale 0.75, v = 48 gives 792 - 36 = 756.
float PDFInfo::PageY(int v) const { return page_ ? HPDF_Page_GetHeight(page_) - ScaleX(v) : 0; }

void PDFInfo::DefaultLine() { lineWidth_ = 1.0f / 72; }

void PDFInfo::MoveTo(int x, int y) {
  pending_ = true;
  pendingX_ = ScaleX(x);
  pendingY_ = PageY(y);
}

void PDFInfo::LineTo(int x, int y) {
  if (!page_) return;
  if (pending_) {
    // Width and colour cannot change inside an open path, so they are set before its first point.
    // Further MoveTo calls add separate pieces to the same path, and one EndPath strokes them
    // together.
    if (!pathOpen_) {
      HPDF_Page_SetLineWidth(page_, lineWidth_);
      HPDF_Page_SetRGBStroke(page_, 0, 0, 0);
    }
    pathOpen_ = true;
    HPDF_Page_MoveTo(page_, pendingX_, pendingY_);
    pending_ = false;
  }
  HPDF_Page_LineTo(page_, ScaleX(x), PageY(y));
}

void PDFInfo::EndPath() {
  if (page_ && pathOpen_) HPDF_Page_Stroke(page_);
  pathOpen_ = false;
}

void PDFInfo::FillRect(int left, int top, int right, int bottom, int colour) {
  if (!page_) return;
  EndPath();
  HPDF_Page_SetRGBFill(page_, component(colour, 0), component(colour, 8), component(colour, 16));
  // The library wants the lower left corner, hence bottom, and a height counted upwards from it.
  HPDF_Page_Rectangle(page_, ScaleX(left), PageY(bottom), ScaleX(right) - ScaleX(left), PageY(top) - PageY(bottom));
  HPDF_Page_Fill(page_);
}

int PDFInfo::SetTextColor(int colour) {
  const int old = textColour_;
  textColour_ = colour;
  return old;
}

float PDFInfo::PageHeightPoints() const { return page_ ? HPDF_Page_GetHeight(page_) : 0; }

HPDF_Font PDFInfo::StandardFont(const LogFont& font) {
  if (!doc_) return nullptr;
  HPDF_Font f = HPDF_GetFont(doc_, standard_font(font).c_str(), "WinAnsiEncoding");
  if (!f) {
    // The document refuses further calls until its error is reset, so the fallback lookup would
    // fail too.
    HPDF_ResetError(doc_);
    f = HPDF_GetFont(doc_, "Helvetica", "WinAnsiEncoding");
  }
  return f;
}

int PDFInfo::SelectFont(const LogFont& font) {
  if (!doc_ || !page_) return -1;
  HPDF_Font f = StandardFont(font);
  // A negative height counts pixels at 96 per inch, a positive one points: -16 gives 12. The size
  // is kept because TextOut derives the baseline from it.
  fontSize_ = std::max(1, font.height < 0 ? -font.height * 72 / 96 : font.height);
  EndPath();
  if (f) HPDF_Page_SetFontAndSize(page_, f, static_cast<float>(fontSize_));
  return fontSize_;
}

void PDFInfo::TextOut(int x, int y, const std::string& text) {
  if (!page_ || text.empty()) return;
  EndPath();
  // FillRect changes the same fill colour, so it is set again for each text.
  HPDF_Page_SetRGBFill(page_, component(textColour_, 0), component(textColour_, 8), component(textColour_, 16));
  HPDF_Page_BeginText(page_);
  // The baseline lies one ascent below the top of the line.
  HPDF_Page_TextOut(page_, ScaleX(x), PageY(y) - fontSize_ * 0.8f, tabrix::common::utf8_to_code_page_1252(text.data(), text.size()).c_str());
  HPDF_Page_EndText(page_);
}

int PDFInfo::TextWidth(const std::string& text) {
  if (!page_ || scale_ <= 0) return 0;
  // Points are turned back into device units and rounded: 30 / 0.75 = 40. The text is converted as
  // in TextOut, so the measured and the drawn characters agree.
  return static_cast<int>(HPDF_Page_TextWidth(page_, tabrix::common::utf8_to_code_page_1252(text.data(), text.size()).c_str()) / scale_ + 0.5);
}

bool PDFInfo::Save(std::string& bytes) {
  if (!doc_) return false;
  EndPath();
  if (HPDF_SaveToStream(doc_) != HPDF_OK) return false;
  HPDF_ResetStream(doc_);
  bytes.clear();
  HPDF_BYTE buf[4096];
  for (;;) {
    HPDF_UINT32 n = sizeof buf;
    const HPDF_STATUS st = HPDF_ReadFromStream(doc_, buf, &n);
    // The last read can bring data together with the end-of-stream status, so the bytes are taken
    // before the status is looked at.
    bytes.append(reinterpret_cast<const char*>(buf), n);
    if (st == HPDF_STREAM_EOF) break;
    if (st != HPDF_OK) return false;
  }
  return !bytes.empty();
}
