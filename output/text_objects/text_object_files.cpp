// TextObject: reading and writing files, loading text (the APPEND proc), and the surface the
// command language sees (views, procs, @-members).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/io_specification.h"
#include "core/options/command_options.h"
#include "libs/common/files/staged_file.h"
#include "libs/common/text/text_helpers.h"
#include "libs/common/text/text_layout.h"
#include "output/filters/latex_filter.h"
#include "output/filters/output_filter.h"
#include "output/filters/spool_buffer.h"
#include "output/tables/table_save_options.h"
#include "output/text_objects/text_object.h"

using tabrix::common::trim_white_space;

namespace {

// Upper bound on the leading bytes ReadFile inspects, so a long file is judged by its beginning
// alone.
constexpr size_t kTextCheckBytes = 1600;

// Views, procedures and @-members share one number space, which HandleCommand, MethodOptions and
// GetAttribute switch on. The command layer reads meaning into the ranges: run_method remembers a
// code below 200 as the last view, and shown_view presents nothing for a procedure numbered 200 or
// higher that returns no view.
enum TextCode : int {
  kViewText = 0,
  kProcSave = 1,
  kViewClear = 3,
  kProcAppend = 201,
  kProcClear = 202,
  kProcSvector = 203,
  kMemberLineCount = 100001,
  kMemberLine = 100002,
  kMemberSvector = 100003,
  kMemberSvectorNb = 100004,
};

// CLEAR maps to kProcClear. kViewClear has no word in this table, but HandleCommand treats both
// codes alike.
constexpr KeywordEntry kTextViews[] = {
    {"TEXT", 0, kViewText, 0}, {"SAVE", 0, kProcSave, 0},      {"APPEND", 0, kProcAppend, 0},
    {"CLEAR", 0, kProcClear, 0}, {"SVECTOR", 0, kProcSvector, 0},
};
const KeywordTable kTextViewTable{kTextViews, static_cast<int>(std::size(kTextViews))};

// @LINECOUNT and @COUNT carry the same code, so one branch of GetAttribute answers both.
constexpr KeywordEntry kTextMembers[] = {
    {"@LINECOUNT", kMemberNumber, kMemberLineCount, 0}, {"@COUNT", kMemberNumber, kMemberLineCount, 2},
    {"@LINE", kMemberTextWithArgument, kMemberLine, 0}, {"@SVECTOR", kMemberText, kMemberSvector, 0},
    {"@SVECTORNB", kMemberText, kMemberSvectorNb, 0},
};
const KeywordTable kTextMemberTable{kTextMembers, static_cast<int>(std::size(kTextMembers))};

// The descriptor stores the address of kTextViewTable, so that table has to live as long as the
// descriptor does; both are file-level constants.
ClassDescriptor make_descriptor() {
  ClassDescriptor d;
  d.viewTable = &kTextViewTable;
  d.extension = "txt";
  return d;
}
const ClassDescriptor kTextDescriptor = make_descriptor();

// Strips one pair of enclosing quotes. The size test keeps a lone quote character from being taken
// as both the opening and the closing one.
std::string unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

std::string with_default_folder(const std::string& path) {
  vstring v(path);
  v.addPathIfNone();
  return v.str();
}

// True for whatever stat can reach, a folder included; a path that stat fails on for another
// reason counts as missing.
bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Returns the length of the mark to skip, or 0 without one. The four-byte patterns must be tested
// first: FF FE 00 00 also begins with FF FE and would otherwise give 2, leaving two zero bytes in
// front of the text.
size_t byte_order_mark(const std::string& b) {
  // Past the end this yields 0x100, which equals no byte value, so a short or empty string simply
  // matches no pattern.
  auto at = [&](size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100u; };
  if (at(0) == 0x00 && at(1) == 0x00 && at(2) == 0xFE && at(3) == 0xFF) return 4;
  if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0x00 && at(3) == 0x00) return 4;
  if ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0xFF && at(1) == 0xFE)) return 2;
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return 3;
  return 0;
}

}  // namespace

// The format comes from the t option, else from the extension of the name, else it is plain text.
// With no option, "report.csv" is written as CSV, while "report" becomes a text file and gets the
// text extension. All checks on type and name come before a file is opened, so a refused request
// leaves the disk untouched.
bool TextObject::Export(const CommandOptions& options, std::string path) {
  if (ErrorCode()) return false;
  static constexpr int kFormats[] = {kFormatText, kFormatRtf, kFormatHtml, kFormatCsv, kFormatPdf, kFormatLatex,
                                     kFormatMarkdown};
  const auto saved_as = [](int format) { return std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats); };
  int format = 0;
  if (options.Has("t")) {
    format = FileTypeFromWord(options.Value("t"));
    if (!saved_as(format)) {
      SetErrorText(kErrInvalidFileType, vstring("t=" + options.Value("t")), vstring());
      return false;
    }
  }
  // extension() keeps its leading dot, so the word looked up here is of the form ".rtf".
  const int named = FileTypeFromWord(std::filesystem::path(path).extension().string());
  if (format != 0 && !FileNameFitsType(path, format)) {
    SetErrorText(kErrNamedMessage, vstring(path + " names another file type than " + FileTypeExtension(format)), vstring());
    return false;
  }
  // This refuses a known type that text cannot be saved as. An extension that is not recognised
  // passes, gives plain text and stays on the name.
  if (format == 0 && named > 0 && !saved_as(named)) {
    SetErrorText(kErrNamedMessage,
                 vstring(path + ": text is saved as text, RTF, HTML, CSV, PDF, LaTeX or Markdown, not as " +
                         FileTypeExtension(named)),
                 vstring());
    return false;
  }
  if (format == 0) format = named > 0 ? named : kFormatText;
  path = with_default_folder(path);
  if (!std::filesystem::path(path).has_extension()) path += "." + FileTypeExtension(format);
  // Plain text needs no filter, and WriteFile does its own replacing of the old file.
  if (format == kFormatText) return WriteFile(path);
  std::unique_ptr<OutputFilter> filter = OutputFilter::Create(format);
  if (auto* tex = dynamic_cast<TeXFilter*>(filter.get())) tex->SetFullDocument(true);
  // The old file is replaced only when the new one is complete.
  DiskSpool out(path, "wb+");
  filter->BeginDocument(out);
  filter->WriteTextLines(out, Lines());
  filter->EndDocument(out);
  // The outcome of the three filter calls is read from the error state, once, before Close can put
  // the new file in place.
  if (ErrorCode()) {
    out.Discard();
    return false;
  }
  return out.Close();
}

const ClassDescriptor& TextObject::ClassInfo() const { return kTextDescriptor; }
const KeywordTable* TextObject::ClassMemberTable() const { return &kTextMemberTable; }

// The text is replaced only after opening, reading and checking have succeeded. Failures always
// set the error state; report decides whether ReportError is called as well, which LoadText
// declines because it substitutes its own error.
bool TextObject::ReadFile(const std::string& path, bool normalize, bool report, bool checkText) {
  if (ErrorCode()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetErrorText(kErrUnableToOpen, vstring(path), vstring());
    if (report) ReportError();
    return false;
  }
  // Stream-buffer iterators copy every byte, white space included. The extra parentheses around
  // the first argument keep the line from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    SetErrorText(kErrInputRead, vstring(path), vstring());
    if (report) ReportError();
    return false;
  }
  // The last four bytes are left out of the check: a 10-byte file has bytes 0 to 5 examined, and a
  // file of four bytes or fewer is not examined at all.
  if (checkText && bytes.size() > 4) {
    const size_t n = std::min(bytes.size() - 4, kTextCheckBytes);
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      // White-space controls and byte 26 are accepted, and so are bytes above 127, because c is
      // unsigned. A zero byte is refused.
      if (c < 32 && !std::isspace(c) && c != 26) {
        // The object keeps its previous text.
        SetErrorText(kErrInvalidText, vstring(path), vstring());
        if (report) ReportError();
        return false;
      }
    }
  }
  const size_t skip = byte_order_mark(bytes);
  // The mark is dropped but the remaining bytes are loaded without conversion. Passing the current
  // wrap and pitch settings carries them over to the new text.
  LoadRecord(std::string_view(bytes).substr(skip), WordWrap(), FixedPitch());
  if (normalize) NormalizeLineBreaks();
  return true;
}

// Line ends are converted on a copy, so the text held by the object does not change. Unlike
// ReadFile, this reports its failure without being asked.
bool TextObject::WriteFile(const std::string& path) {
  if (ErrorCode()) return false;
  std::string why;
  const std::string text = tabrix::common::with_line_ends(Text(), tabrix::common::kTextLineEnd);
  if (!tabrix::common::replace_file_contents(path, text, tabrix::common::FileAccess::LikeTarget, &why)) {
    SetErrorText(kErrUnableToOpen, vstring(path), vstring(why.empty() ? std::string() : "- " + why));
    ReportError();
    return false;
  }
  return !ErrorCode();
}

// Rewrites the text with uniform breaks: byte 11 becomes a carriage return, and a carriage return
// without a line feed gets one, while a lone line feed stays as it is. Reading stops at the first
// zero byte. Trailing blanks and control bytes are replaced by exactly two breaks, so "a\rb\n\n"
// becomes "a\r\nb\r\n\r\n" and an empty text becomes "\r\n\r\n".
void TextObject::NormalizeLineBreaks() {
  if (ErrorCode()) return;
  const std::string_view in = Text();
  std::string out;
  // Room for some inserted line feeds, plus the four bytes of the closing breaks.
  out.reserve(in.size() + in.size() / 8 + 4);
  for (size_t i = 0; i < in.size() && in[i] != 0; ++i) {
    const char c = in[i] == 11 ? '\r' : in[i];
    out += c;
    if (c == '\r' && !(i + 1 < in.size() && in[i + 1] == '\n')) out += '\n';
  }
  while (!out.empty() && static_cast<unsigned char>(out.back()) <= ' ') out.pop_back();
  out += "\r\n\r\n";
  // The input is a view of the object's own text, which is why the result is built in a separate
  // string before the load replaces that text.
  LoadRecord(out, WordWrap(), FixedPitch());
}

// A file is first read into a separate object and appended only once that worked, so a missing or
// unreadable file leaves the present text alone.
void TextObject::LoadText(const vstring& text, bool fromFile) {
  if (ErrorCode()) return;
  if (fromFile) {
    const std::string path = with_default_folder(unquote(trim_white_space(text.str())));
    if (!file_exists(path)) {
      SetErrorText(kErrFileMissing, vstring(path), vstring());
      return;
    }
    TextObject loaded(0, 0);
    if (!loaded.ReadFile(path, true, false, true)) {
      // The particular error from ReadFile gives way to one common read error that names the file.
      ClearError();
      SetErrorText(kErrUnableToRead, vstring(path), vstring());
      return;
    }
    AppendText(&loaded);
    return;
  }
  Append(vstring(trim_white_space(text.str())), true, true);
}

// The existence test is the only guard for an old file, since WriteFile replaces what is there.
bool TextObject::SaveTextFile(const std::string& path, bool overwrite) {
  if (ErrorCode()) return false;
  if (!overwrite && file_exists(path)) {
    SetErrorText(kErrObjectExists, vstring(path), vstring());
    return false;
  }
  return WriteFile(path);
}

// APPEND(file) appends the contents of the file the text names, else the text as a line.
constexpr OptionSpec kAppendSpecs[] = {{.name = "file"}};
constexpr OptionTable kAppendOptions{kAppendSpecs};
// SAVE(t=type) path: the type, else the name's extension, picks the format.
constexpr OptionSpec kSaveSpecs[] = {{.name = "t", .form = OptionForm::Value}};
constexpr OptionTable kSaveOptions{kSaveSpecs};

// These tables must accept the options the handlers look for: "file" for LoadText and "t" for
// Export. Codes not listed, the text view among them, use the table of the base class.
const OptionTable& TextObject::MethodOptions(int code) const {
  switch (code) {
    case kProcAppend: return kAppendOptions;
    case kProcSave: return kSaveOptions;
    case kViewClear:
    case kProcClear:
    case kProcSvector: return kNoOptions;
    default: return nobject::MethodOptions(code);
  }
}

// The cases handled here act on the object and return no view. Other codes go to the base class,
// with code passed by reference.
object* TextObject::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode()) return nullptr;
  switch (code) {
    case kProcSave: {
      std::string path = unquote(trim_white_space(text.str()));
      if (path.empty()) {
        SetError(kErrBatchIncomplete);  // "Incomplete command in batch mode": no file dialog to ask with
        return nullptr;
      }
      Export(options, path);
      return nullptr;
    }
    case kProcAppend:
      LoadText(text, options.Has("file"));
      return nullptr;
    case kViewClear:
    case kProcClear:
      Clear();
      NoteChange();
      return nullptr;
    case kProcSvector:
      SetErrorText(kErrNotImplemented, vstring("SVECTOR"), vstring());
      return nullptr;
    default:
      return nobject::HandleCommand(code, options, text);
  }
}

// The result is cleared first, so a caller that meets an error finds no value from an earlier
// query.
MemberResult& TextObject::GetAttribute(MemberResult& result, const vstring& word, const vstring& argument, int code) {
  result.Clear();
  if (ErrorCode()) return result;
  switch (code) {
    case kMemberLineCount:
      result.SetNumber(CountLines(true, false));
      return result;
    case kMemberLine: {
      const std::string a = trim_white_space(argument.str());
      // @LINE with a blank argument yields an empty string instead of an error.
      if (a.empty()) {
        result.SetText(vstring(""));
        return result;
      }
      char* end = nullptr;
      const double n = std::strtod(a.c_str(), &end);
      if (!end || *end != 0 || n != static_cast<double>(static_cast<long>(n))) {
        SetErrorText(kErrLineOutOfRange, vstring(a), vstring());
        return result;
      }
      // Lines count from 1 in the command language and from 0 in GetLine, so "3" fetches index 2.
      const vstring line = GetLine(static_cast<int>(n) - 1);
      if (!ErrorCode()) result.SetText(line);
      return result;
    }
    case kMemberSvector:
    case kMemberSvectorNb:
      SetErrorText(kErrNotImplemented, word, vstring());
      return result;
    default:
      return nobject::GetAttribute(result, word, argument, code);
  }
}
