#pragma once
// PDFInfo: one PDF document being drawn through libharu. Callers draw in integer device units
// with the origin at the top left and y downwards; the writer turns them into points with the
// origin at the bottom left. Library errors arrive through a callback without context, so they
// are collected process-wide and turned into the program's error by ReportPdfError.
#include <string>

#include "output/tables/table_entries.h"

struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;

class PDFInfo {
public:
  PDFInfo();
  ~PDFInfo();
  PDFInfo(const PDFInfo&) = delete;
  PDFInfo& operator=(const PDFInfo&) = delete;

  bool IsOpen() const { return doc_ != nullptr; }
  // A new page of the size in inches; it becomes the current page.
  bool AddPage(double widthInches, double heightInches);
  void SetScale(double s) { scale_ = s; }
  double Scale() const { return scale_; }

  void DefaultLine();
  void SetLineWidth(double points) { lineWidth_ = static_cast<float>(points); }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // Strokes the open path.
  void EndPath();
  void FillRect(int left, int top, int right, int bottom, int colour);
  int SetTextColor(int colour);
  // Selects the face (standard faces by their nearest standard PDF font) and the size in points;
  // returns the size.
  int SelectFont(const LogFont& font);
  // Text whose top left is at (x, y); UTF-8 is written in the Windows-1252 encoding of the
  // standard fonts, characters outside it as "?".
  void TextOut(int x, int y, const std::string& text);
  // Width in device units of the text in the selected font.
  int TextWidth(const std::string& text);
  int PageCount() const { return pages_; }
  // For drawing devices over the current page: the library's document and page handles, the
  // page height in points, and the standard font nearest to a face.
  _HPDF_Doc_Rec* Document() const { return doc_; }
  _HPDF_Dict_Rec* CurrentPage() const { return page_; }
  float PageHeightPoints() const;
  _HPDF_Dict_Rec* StandardFont(const LogFont& font);
  // The finished document's bytes.
  bool Save(std::string& bytes);

private:
  float ScaleX(int v) const { return static_cast<float>(v * scale_); }
  float PageY(int v) const;
  _HPDF_Doc_Rec* doc_ = nullptr;
  _HPDF_Dict_Rec* page_ = nullptr;
  double scale_ = 1.0;
  float lineWidth_ = 1.0f / 72;
  int textColour_ = 0;
  int fontSize_ = 9;
  bool pathOpen_ = false;
  bool pending_ = false;
  int pages_ = 0;
  float pendingX_ = 0, pendingY_ = 0;
};

// Reports the library's collected error, if any, through the error state; true when there was one.
bool ReportPdfError();
