/*
 * Turns a request to save a graph, typed as a command or prepared from the program settings, into
 * one settings record and then into a file. The SAVE, METAFILE and PS procedures fill the record
 * from their words; save_graph_file then checks type against unit, finds a writer, settles name
 * and size and runs the export. Animated saves branch off before that step. Sizes pass between the
 * functions in inches, and 0 or less means not given. Two process-wide function pointers, for the
 * defaults and for document writing, are installed from outside and looked up at each use.
 */
#include "output/graph_commands/graph_save_settings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph/core/graph.h"
#include "output/graph_commands/graph_animation_save.h"
#include "output/graph_commands/graph_export.h"
#include "output/graph_commands/graph_option_values.h"
#include "output/graph_commands/graph_procedures.h"
#include "output/graph_commands/graph_words.h"
#include "output/graph_commands/live_graph.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {

constexpr double kPageWidth = 7.5;

// Atomic so that one thread may install a function while another saves. Readers load the pointer
// once into a local, so the null test and the call see the same function.
std::atomic<GraphSaveDefaultsSource> g_defaultsSource{nullptr};
std::atomic<GraphDocumentWriter> g_documentWriter{nullptr};

std::string format(const char* pattern, double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, x);
  return buf;
}

bool vector_type(int type) {
  return type == kExportWmf || type == kExportEmf || type == kExportEps || type == kExportSvg;
}

// The writer of an export type here; false for the types without one.
bool writer_of(int type, GraphFileType* out) {
  // TEX, MD and MP4 leave *out untouched: the first two go through the document writer, MP4
  // through the animation save. Each writer belongs to one code, which lets graph_save_procedure
  // search this mapping backwards.
  switch (type) {
    case kExportWmf: *out = GraphFileType::Wmf; return true;
    case kExportEmf: *out = GraphFileType::Emf; return true;
    case kExportEps: *out = GraphFileType::Eps; return true;
    case kExportBmp: *out = GraphFileType::Bmp; return true;
    case kExportGif: *out = GraphFileType::Gif; return true;
    case kExportJpg: *out = GraphFileType::Jpeg; return true;
    case kExportPng: *out = GraphFileType::Png; return true;
    case kExportPdf: *out = GraphFileType::Pdf; return true;
    case kExportSvg: *out = GraphFileType::Svg; return true;
    default: return false;
  }
}

// The export type of a "t=" word; -1 for a word that names none.
int type_of_word(const std::string& value) {
  // The comparison is exact, so callers pass the word upper-cased. A bare "t" has an empty value,
  // matches nothing and is refused by SAVE.
  static const struct {
    const char* word;
    int code;
  } kTypes[] = {{"WMF", kExportWmf}, {"EMF", kExportEmf},  {"META", kExportEmf},  {"METAFILE", kExportEmf},
                {"EPS", kExportEps}, {"PS", kExportEps},   {"POSTSCRIPT", kExportEps}, {"BMP", kExportBmp},
                {"GIF", kExportGif}, {"JPEG", kExportJpg}, {"JPG", kExportJpg},   {"PNG", kExportPng},
                {"PDF", kExportPdf}, {"TEX", kExportTex},  {"MD", kExportMd},     {"MP4", kExportMp4},
                {"SVG", kExportSvg}};
  for (const auto& k : kTypes)
    if (value == k.word) return k.code;
  return -1;
}

// A size with one side given: the other follows the graph's aspect ratio.
void complete_size(Graph& graph, double* w, double* h) {
  // With neither side given both stay unset and the export picks the size. For a graph of 6 by 4
  // inches, a width of 3 alone gives a height of 3 * 4 / 6 = 2. Two given sides are kept even if
  // they change the ratio.
  if (*w <= 0 && *h <= 0) return;
  double W = 0, H = 0;
  graph_export_size(graph, &W, &H, false);
  if (*w <= 0) *w = *h * W / H;
  if (*h <= 0) *h = *w * H / W;
}

// Gives -1 for an unknown word, and SAVE then keeps the unit it had. Each word that UnitsWord
// writes must be accepted here, or a repeated command would lose its unit.
int units_of_word(const std::string& value) {
  if (value == "IN" || value == "INCH" || value == "INCHES") return kUnitInches;
  if (value == "CM") return kUnitCm;
  if (value == "PT" || value == "PTS" || value == "POINT" || value == "POINTS") return kUnitPoints;
  if (value == "PICA" || value == "PICAS") return kUnitPicas;
  if (value == "PIXELS") return kUnitPixels;
  return -1;
}

}  // namespace

const char* export_type_extension(int type) {
  // Indexed by export type, so the order must follow GraphExportType. A code added after SVG needs
  // an entry and a new upper bound, here and in TypeWord.
  static const char* const kExtensions[] = {".wmf", ".emf", ".eps", ".bmp", ".gif", ".jpg",
                                            ".png", ".pdf", ".tex", ".md",  ".mp4", ".svg"};
  return type >= 0 && type <= kExportSvg ? kExtensions[type] : "";
}

double inches_per_unit(int units, int dotsPerInch) {
  switch (units) {
    case kUnitCm: return 0.3937;
    case kUnitPoints: return 0.013889;
    case kUnitPicas: return 0.083333;
    // At 96 dots per inch, 480 pixels are 480 / 96 = 5 inches. The test keeps a resolution of 0
    // from dividing by zero.
    case kUnitPixels: return dotsPerInch > 0 ? 1.0 / dotsPerInch : 1.0;
    default: return 1.0;
  }
}

std::string with_export_extension(const std::string& name, int type) {
  std::filesystem::path path(name);
  const std::string want = export_type_extension(type);
  const std::string has = upper_ascii(path.extension().string());
  const bool agrees = has == upper_ascii(want) || (type == kExportJpg && has == ".JPEG");
  // Only the part after the last dot is replaced, so "sales.q1" saved as PNG becomes "sales.png".
  // A name that agrees keeps its own spelling, such as "Plot.PNG".
  if (!agrees) path.replace_extension(want);
  return path.string();
}

void set_graph_save_defaults_source(GraphSaveDefaultsSource source) { g_defaultsSource.store(source); }

void set_graph_document_writer(GraphDocumentWriter writer) { g_documentWriter.store(writer); }

GraphSaveDefaults graph_save_defaults() {
  const GraphSaveDefaultsSource source = g_defaultsSource.load();
  return source ? source() : GraphSaveDefaults{};
}

// Landscape, transparency, file name and size texts are not program settings; they keep their
// initialisers until a caller fills them.
GrFileSaveSpec::GrFileSaveSpec(unsigned mask) : optionMask(mask) {
  const GraphSaveDefaults d = graph_save_defaults();
  type = d.type;
  units = d.units;
  colour = d.colour;
  boundingBox = d.boundingBox;
  dotsPerInch = d.screenDotsPerInch;
  includeSpec = d.texIncludeSpec;
  inputToClipboard = d.texInputToClipboard;
}

std::string GrFileSaveSpec::TypeWord() const {
  static const char* const kWords[] = {"WMF", "EMF", "EPS", "BMP", "GIF", "JPG",
                                       "PNG", "PDF", "TEX", "MD",  "MP4", "SVG"};
  return std::string("t=") + (type >= 0 && type <= kExportSvg ? kWords[type] : "");
}

std::string GrFileSaveSpec::UnitsWord() const {
  static const char* const kWords[] = {"IN", "CM", "PT", "PICA", "PIXELS"};
  return std::string("U=") + (units >= 0 && units <= kUnitPixels ? kWords[units] : "");
}

std::string GrFileSaveSpec::CommandText() const {
  // The type word is written whatever the mask says. With the full mask, a PNG of 7.5 by 5 inches
  // can give: save(t=PNG, C, BOX, PORT, W=7.5, H = 5.0, U=IN, D=96, -TRANS) fig1. A mask with
  // sizes but without units suits only sizes in inches, because SAVE starts from inches.
  std::vector<std::string> words{TypeWord()};
  if (optionMask & kSaveWordColour) words.push_back(ColourWord());
  if (optionMask & kSaveWordBox) words.push_back(BoxWord());
  if (optionMask & kSaveWordOrientation) words.push_back(OrientationWord());
  if (optionMask & kSaveWordSize) {
    words.push_back(WidthWord());
    words.push_back(HeightWord());
  }
  if (optionMask & kSaveWordUnits) words.push_back(UnitsWord());
  if (optionMask & kSaveWordResolution) words.push_back(ResolutionWord());
  if (optionMask & kSaveWordTransparent) words.push_back(TransparentWord());
  if (type == kExportTex) words.push_back(TexSpecWord());
  std::string text = "save(";
  for (size_t i = 0; i < words.size(); ++i) text += (i ? ", " : "") + words[i];
  const bool quote = fileName.find_first_of(" \t") != std::string::npos;
  return text + ") " + (quote ? "\"" + fileName + "\"" : fileName);
}

void GrFileSaveSpec::SetSizeTexts(double widthInches, double heightInches, double fullWidth, double fullHeight) {
  // The unit and resolution must be set before this call; changing them later would give the same
  // texts another meaning.
  const double perUnit = inches_per_unit(units, dotsPerInch);
  // Inches and centimetres keep one decimal, the other units none, so the texts round: 7.5 inches
  // is 19.05 cm, written as 19.1, which WidthInches reads back as about 7.52.
  const char* pattern = units == kUnitInches || units == kUnitCm ? "%3.1f" : "%3.0f";
  widthText = format(pattern, widthInches / perUnit);
  heightText = format(pattern, heightInches / perUnit);
  // 7.5 of 10 inches gives " 75", padded to three characters. A full size of 0 counts as 100
  // percent instead of dividing by zero.
  widthPercentText = format("%3.0f", fullWidth > 0 ? 100 * widthInches / fullWidth : 100);
  heightPercentText = format("%3.0f", fullHeight > 0 ? 100 * heightInches / fullHeight : 100);
}

// atof skips the padding and gives 0 for text that is no number, which save_graph_file then takes
// as a side not given.
double GrFileSaveSpec::WidthInches() const { return std::atof(widthText.c_str()) * inches_per_unit(units, dotsPerInch); }

double GrFileSaveSpec::HeightInches() const {
  return std::atof(heightText.c_str()) * inches_per_unit(units, dotsPerInch);
}

GrFileSaveSpec prepare_graph_save(Graph& graph) {
  GrFileSaveSpec spec;
  double fullW = 0, fullH = 0, w = 0, h = 0;
  // Measured twice: without a limit as the base of the percentages, and limited to the page as the
  // proposed size. A graph 15 inches wide limited to 7.5 shows 50 percent.
  graph_export_size(graph, &fullW, &fullH, false);
  graph_export_size(graph, &w, &h, true);
  spec.transparent = (graph.GetAttributes()->frame.attr & kFrameTransparent) != 0;
  spec.SetSizeTexts(w, h, fullW, fullH);
  const std::string name = lower_ascii(graph.GetName().str());
  if (!name.empty()) spec.fileName = name + export_type_extension(spec.type);
  return spec;
}

bool save_graph_file(Graph& graph, const GrFileSaveSpec& spec, double widthInches, double heightInches) {
  // The size texts of the record are not read here; a caller that wants them must pass
  // WidthInches() and HeightInches().
  if (ErrorCode()) return false;
  if (spec.units == kUnitPixels && vector_type(spec.type)) {
    SetError(kErrPixelsUnit);
    return false;
  }
  GraphFileType writer = GraphFileType::Png;
  const GraphDocumentWriter documentWriter = g_documentWriter.load();
  const bool document = spec.type == kExportTex || spec.type == kExportMd;
  // A document type needs the installed writer, any other type an entry in writer_of. MP4 has
  // none, so it fails here unless SAVE has already sent it to the animation.
  if (document ? !documentWriter : !writer_of(spec.type, &writer)) {
    SetErrorText(kErrGraphicsFile, vstring(), vstring(spec.fileName + " (" + export_type_extension(spec.type) +
                                                      " files are not written)"));
    return false;
  }
  const std::string path = with_export_extension(spec.fileName, spec.type);
  double w = widthInches, h = heightInches;
  complete_size(graph, &w, &h);
  GraphExportOptions o;
  o.width = w;
  o.height = h;
  o.dpi = spec.dotsPerInch;
  o.colour = spec.colour;
  o.transparent = spec.transparent;
  o.landscape = spec.landscape;
  o.boundingBox = spec.boundingBox;
  const bool ok =
      document ? documentWriter(graph, spec.type, path, o, spec.includeSpec) : export_graph(graph, path, writer, o);
  // Reached after a failed export too, which is why the result is held in ok first.
  graph.Invalidate();
  return ok;
}

namespace {

// An animated save at the size the options give (either unset: from the other and the graph's
// aspect ratio; both unset: the graph's own size).
bool save_animation(Graph& graph, const GrFileSaveSpec& spec, const AnimationOptions& animation, double w, double h) {
  complete_size(graph, &w, &h);
  GraphAnimationPicture picture;
  picture.dotsPerInch = spec.dotsPerInch;
  picture.widthInches = w;
  picture.heightInches = h;
  picture.colour = spec.colour;
  return save_graph_animation(graph, with_export_extension(spec.fileName, spec.type),
                              spec.type == kExportMp4 ? GraphAnimationFile::Video : GraphAnimationFile::Gif, animation,
                              picture);
}

}  // namespace

bool graph_save_procedure(Graph& graph, const std::string& options, const std::string& text) {
  GrFileSaveSpec spec;
  spec.fileName = unquoted(text);
  if (spec.fileName.empty()) {
    SetError(kErrNoFileName);
    return false;
  }
  // -1 marks that no type was given, so the file's extension can decide after the loop. Unit,
  // colour and box start from fixed values, while resolution and TEXSPEC keep the program
  // settings.
  spec.type = -1;
  spec.units = kUnitInches;
  spec.colour = spec.boundingBox = true;
  spec.transparent = (graph.GetAttributes()->frame.attr & kFrameTransparent) != 0;
  double width = -1, height = -1;
  bool animated = false;
  AnimationOptions animation;
  for (const std::string& raw : split_graph_words(options, true)) {
    if (ErrorCode()) return false;
    std::string t = unquoted(raw);
    // An empty option ends the reading, and those after it are ignored.
    if (t.empty()) break;
    const bool on = strip_switch_sign(t);
    const size_t eq = t.find('=');
    const std::string key = upper_ascii(unquoted(eq == std::string::npos ? t : t.substr(0, eq)));
    const std::string value = upper_ascii(unquoted(eq == std::string::npos ? std::string() : t.substr(eq + 1)));
    if (key == "T") {
      // A type the save does not know is refused: writing some other format under it would
      // give a file that is not what its name says.
      const int code = type_of_word(value);
      if (code < 0) {
        SetErrorText(kErrInvalidOption, vstring("'" + raw + "'"), vstring("for SAVE"));
        return false;
      }
      spec.type = code;
    } else if (key == "W" || key == "H") {
      // Kept in the unit as typed: U or D may still follow, so the conversion waits until the loop
      // is done.
      const double v = vstring(value).evaluate();
      if (ErrorCode()) return false;
      (key == "W" ? width : height) = v;
    } else if (key == "U") {
      if (const int u = units_of_word(value); u >= 0) spec.units = u;
    } else if (key == "C") {
      spec.colour = on;
    } else if (key == "BB" || key == "BOX" || key == "B") {
      spec.boundingBox = on;
    } else if (key == "LAND" || key == "L") {
      spec.landscape = on;
    } else if (key == "PORT") {
      spec.landscape = !on;
    } else if (key == "TEXSPEC") {
      spec.includeSpec = on;
    } else if (key == "ANIMATE" || key == "ANIM") {
      const int kind = animation_kind_of_word(value);
      animated = kind >= 0;
      if (animated) animation.kind = kind;
    } else if (animation.Read(key, value)) {
    } else if (key == "TRAN" || key == "TRANS" || key == "TRANSP") {
      // Tried only after the animation options have declined the key, so a key that they take
      // never gets here.
      spec.transparent = on;
    } else if (key == "DPI" || key == "D") {
      const double d = vstring(value).evaluate();
      if (ErrorCode()) return false;
      // The range also protects the cast below: the result cannot be 0 or overflow, and 150.7
      // becomes 150.
      if (IsNA(d) || d < 1 || d > 10000) {
        SetError(kErrBadDpi);
        return false;
      }
      spec.dotsPerInch = static_cast<int>(d);
    }
  }
  if (spec.type < 0) {
    // Without a type the file's own extension decides, else PNG, which every viewer opens.
    GraphFileType byName = GraphFileType::Svg;
    const std::string ext = std::filesystem::path(spec.fileName).extension().string();
    spec.type = kExportPng;
    if (graph_file_type_from_name(ext, &byName)) {
      // Finds the code whose writer matches the extension. TEX, MD and MP4 have no entry in
      // writer_of and cannot be found this way, so they need an explicit t=.
      for (int code = kExportWmf; code <= kExportSvg; ++code) {
        GraphFileType w;
        if (writer_of(code, &w) && w == byName) spec.type = code;
      }
    }
  }
  // MP4 is animated even without ANIMATE, a GIF only with it; for other types ANIMATE still gives
  // a still picture.
  const bool animatedSave = (spec.type == kExportGif && animated) || spec.type == kExportMp4;
  if (animatedSave && !live_graph_of(graph).Updates()) {
    // Animation steps the graph's sample, so only a graph that follows its data can move.
    SetError(kErrNotAnimatable);
    return false;
  }
  const double perUnit = inches_per_unit(spec.units, spec.dotsPerInch);
  // An unset side must stay negative for complete_size, so only given sides are converted. For a
  // PNG, w=960 with u=pixels and d=96 gives 10 inches.
  if (width > 0) width *= perUnit;
  if (height > 0) height *= perUnit;
  // A zero on one side drops both: w=0, h=4 saves at the graph's own size, not at a height of 4.
  if (width == 0 || height == 0) width = height = -1;
  if (animatedSave) return save_animation(graph, spec, animation, width, height);
  return save_graph_file(graph, spec, width, height);
}

bool graph_file_procedure(Graph& graph, int type, const std::string& options, const std::string& text) {
  if (ErrorCode()) return false;
  // Only the first word is taken as the name and the rest is ignored, unlike SAVE, which takes the
  // whole text.
  const std::vector<std::string> words = split_graph_words(text);
  GrFileSaveSpec spec;
  spec.fileName = words.empty() ? std::string() : unquoted(words.front());
  if (spec.fileName.empty()) {
    SetError(kErrNoFileName);
    return false;
  }
  const GraphOptionWords o(split_graph_words(options, true));
  // O matters only for a metafile and does nothing for EPS. Colour is off unless C is given, the
  // reverse of SAVE.
  spec.type = type == kExportEmf && o.Has("O") ? kExportWmf : type;
  spec.colour = o.Has("C");
  spec.boundingBox = true;
  spec.landscape = false;
  spec.units = kUnitInches;
  spec.transparent = (graph.GetAttributes()->frame.attr & kFrameTransparent) != 0;
  return save_graph_file(graph, spec, -1, -1);
}
