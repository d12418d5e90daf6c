/*
 * Turns a graph view command into a 64-bit type word and a settings record. The command word is
 * mapped to a view code, a rule for that code and series count says which options are read, and
 * the matching bits are ORed into the rule's base word. Words behind the options become
 * statistical layers or are collected as factor text, which is parsed into a factor specification
 * once the scan is over. Failures set the thread's error state and return 0, while an option that
 * the view does not read is passed over without error.
 */
#include "output/graph_commands/graph_command_options.h"

#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/graph_commands/graph_words.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// The plain words and keys that the graph view readers read: the type word (this file), the
// template options (graph_template.cpp), the scale letters (graph_procedures.cpp) and the panel
// method (panel_graphs.cpp); PROMPT asks for the options dialog, which batch runs skip.
constexpr std::string_view kGraphCommandWords[] = {
    "M",    "MULT",  "L",     "S",      "STACK",  "SO",     "WF",          "ROTATE",   "FAVORLEGEND",
    "RESET", "NT",   "B",     "BOLD",   "W",      "WIDE",   "AXIS",        "LEGEND",   "LEG",
    "D",    "X",     "N",     "A",      "PROMPT", "P",
};
// M and MULT stand in both lists because they are read bare and with a value, and a word
// containing '=' is looked up only here.
constexpr std::string_view kGraphCommandKeys[] = {
    "M",  "MULT", "AB", "AE", "CONTRACT", "DATA", "ROWWITHIN", "ELEMUNIQUE", "ELEMCOMMON",
    "T",  "O",    "E",  "PANEL",
};

bool listed(std::string_view word, std::span<const std::string_view> list) {
  for (std::string_view w : list)
    if (equal_ignoring_case(w, word)) return true;
  return false;
}

// The series count from which an option takes effect; holds() does the comparison.
enum class Count { No, MoreThan1, MoreThan2, MoreThan3, Always };
enum class Layers { None, Fit, Distribution, Quantile };

// Which options a view code reads.
struct ViewRule {
  // Type word bits the view starts from, before any option is applied.
  std::uint64_t base = 0;
  // mult gates M and MULT, stack gates S and SO, last gates L; pairing decides whether an M, L or
  // P value may also choose a matrix or pairs layout.
  Count mult = Count::No, stack = Count::No, last = Count::No, pairing = Count::No;
  Layers layers = Layers::None;
  bool factors = false, contract = false, borders = false, rotate = false;
};

bool holds(Count c, int n) {
  switch (c) {
    case Count::No: return false;
    case Count::MoreThan1: return n > 1;
    case Count::MoreThan2: return n > 2;
    case Count::MoreThan3: return n > 3;
    case Count::Always: return true;
  }
  return false;
}

// A code without a case gets the default rule: base 0 and no options read. The lambdas set the
// fields that related views share, so a change in one of them reaches every view that calls it.
ViewRule view_rule(int code, int n, const GraphOptionWords& options) {
  using C = Count;
  ViewRule r;
  auto scatter = [&](std::uint64_t base) {
    r.base = base;
    r.mult = r.stack = r.pairing = C::MoreThan2;
    r.layers = Layers::Fit;
    r.factors = r.contract = r.borders = true;
  };
  auto pairs = [&](std::uint64_t base) {
    r.base = base;
    r.mult = C::Always;
    r.layers = Layers::Fit;
    r.borders = true;
  };
  auto series_kind = [&](std::uint64_t base, C stack, C last) {
    r.base = base;
    r.mult = C::MoreThan1;
    r.stack = stack;
    r.last = last;
    r.factors = r.contract = r.borders = r.rotate = true;
  };
  switch (code) {
    case kViewLine: series_kind(0x10, C::MoreThan1, C::No); break;
    case kViewBar: series_kind(0x20, C::MoreThan1, C::MoreThan1); break;
    case kViewSpike: series_kind(0x40, C::No, C::MoreThan1); break;
    case kViewArea: series_kind(0x30, C::MoreThan1, C::MoreThan1); break;
    case kViewDot: series_kind(0x50, C::MoreThan1, C::No); break;
    case kViewHiLo: r.base = 0x60; r.rotate = true; break;
    case kViewErrBar: r.base = 0x80; r.borders = r.rotate = true; break;
    case kViewPie: r.base = 3; r.contract = true; break;
    case kViewScat: scatter(0x20001); break;
    case kViewXYLine: scatter(0x10001); break;
    // With three series or fewer the pair views fall back to the plain scatter rule, so three
    // series can still take the matrix layouts through MULT.
    case kViewScatPair: n > 3 ? pairs(0x20020001) : scatter(0x20001); break;
    case kViewXYPair: n > 3 ? pairs(0x20010001) : scatter(0x10001); break;
    case kViewXYBar: r.base = 0x10000001; break;
    case kViewXYArea: r.base = 0x40000001; r.mult = r.stack = C::MoreThan2; r.borders = true; break;
    case kViewDistPlot:
      // With several series the base already holds kGraphMultiple, and the 2 in the field at
      // kGraphStatLayerShift marks the distribution layers. The quantile view below holds 3 there,
      // plus kGraphPairs for several series.
      r.base = n > 1 ? 0x2001000000000ULL : 0x2000000000000ULL;
      r.layers = Layers::Distribution;
      r.factors = true;
      break;
    case kViewQQPlot:
      r.base = n > 1 ? 0x3001020000000ULL : 0x3000000000000ULL;
      r.mult = r.pairing = C::MoreThan2;
      r.layers = Layers::Quantile;
      r.factors = true;
      break;
    case kViewBoxPlot: r.base = 0x500000; r.mult = C::MoreThan1; r.factors = r.rotate = true; break;
    case kViewScatMat:
      // The two long values are kGraphLowerTriangle and kGraphScatterMatrix over the scatter base
      // 0x20001. Two series make no matrix and stay a plain scatter.
      r.base = n > 2 ? (options.Has("L") ? 0x21000020001ULL : 0x11000020001ULL) : 0x20001;
      r.layers = Layers::Fit;
      r.borders = true;
      break;
    case kViewBand: r.base = 0x70; r.last = C::Always; r.rotate = true; break;
    case kViewMixed: r.base = 0x1000; r.borders = r.rotate = true; break;
    case kViewBubble: r.base = 0x20201; r.mult = C::MoreThan3; r.borders = r.rotate = true; break;
    case kViewBubbleTrip: r.base = 0x20020201; r.mult = C::MoreThan3; r.borders = r.rotate = true; break;
    case kViewXYErrBar: r.base = 0x80000001; r.layers = Layers::Fit; r.borders = true; break;
    default: break;
  }
  return r;
}

// The least series count for a view; 0 means the count is not checked.
int required_series(int code) {
  switch (code) {
    case kViewScat:
    case kViewScatPair:
    case kViewScatMat:
    case kViewXYArea: return 2;
    case kViewXYBar: return 3;
    default: return 0;
  }
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The contraction method of a CONTRACT value, -1 when it names none; q receives the quantile.
int contraction_method(const std::string& value, double* q) {
  const std::string v = upper_ascii(value);
  *q = 0.05;
  // No value means no contraction, which is distinct from an unknown word, reported as -1.
  if (v.empty()) return kContractRaw;
  // A prefix match, so QUANT and QUANTILE both work, with or without an argument. QUANTILE(.9)
  // sets q to 0.9.
  if (starts_with(v, "QUANT")) {
    std::string name;
    std::vector<std::string> args;
    if (split_word_arguments(value, &name, &args) && !args.empty()) {
      char* end = nullptr;
      const double x = std::strtod(args[0].c_str(), &end);
      // The whole argument must read as a number strictly between 0.001 and 0.999; otherwise q
      // keeps 0.05 and no error is raised.
      if (end && *end == 0 && end != args[0].c_str() && !IsNA(x) && x > 0.001 && x < 0.999) *q = x;
    }
    return 10;
  }
  static const struct {
    const char* word;
    int code;
  } kMethods[] = {{"MEAN", 0}, {"MED", 1},  {"MEDIAN", 1},   {"MAX", 2},  {"MIN", 3},      {"SUM", 4},
                  {"SUMSQ", 5}, {"VAR", 6}, {"SD", 7},       {"SKEW", 8}, {"SKEWNESS", 8}, {"KURT", 9},
                  {"KURTOSIS", 9}, {"OBS", 11}, {"NAS", 12}, {"FIRST", 13}, {"LAST", 14}, {"UNIQUE", 15},
                  {"NONE", 16}};
  for (const auto& m : kMethods) {
    if (v == m.word) return m.code;
  }
  return -1;
}

// The result counts only when ok is true: "12x" returns 12 with ok false, and empty text returns 0
// with ok false.
int integer_value(const std::string& text, bool* ok) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  *ok = !text.empty() && end && *end == 0;
  return static_cast<int>(v);
}

// The trailing layer words of a statistical graph into its list; false with error 1768 for a
// word that names no layer of the list.
bool add_layer_word(StatLayerList& list, const std::string& word, const std::string& name,
                    const std::vector<std::string>& args, int seriesCount) {
  const int kind = list.KindOfWord(upper_ascii(name));
  if (kind < 0) {
    SetErrorText(kErrLayerType, vstring(), vstring(word));
    return false;
  }
  // Quantile layers combine in limited ways: THEORY may repeat, while SYMMETRY and EMPIRICAL must
  // come first and then admit nothing after them. THEORY followed by SYMMETRY therefore keeps only
  // THEORY. EMPIRICAL also needs two series to compare.
  if (list.listKind == StatLayerList::kQuantile) {
    bool allTheory = true;
    for (const StatLayer& l : list.layers) allTheory = allTheory && l.kind == StatLayerList::kTheory;
    const bool first = list.layers.empty();
    const bool allowed = (kind == StatLayerList::kTheory && allTheory) || (kind == StatLayerList::kSymmetry && first) ||
                         (kind == StatLayerList::kEmpirical && first && seriesCount >= 2);
    if (!allowed) return true;  // skipped without error
  }
  list.layers.push_back(StatLayer{kind, args});
  return true;
}

}  // namespace

// The position in the table is the kind number, so reordering a table changes the meaning of
// stored layers, and the quantile table must stay in the order of QuantileKind. The comparison is
// exact, so the word must already be in upper case.
int StatLayerList::KindOfWord(const std::string& w) const {
  static const char* const kFitWords[] = {"LINEFIT", "KERNFIT", "NNFIT", "ORTHREG", "CELLIPSE", "USER"};
  static const char* const kDist[] = {"HIST",  "FREQPOLY", "EDGEFREQPOLY", "ASH",         "KERNEL",
                                      "THEORY", "CDF",     "SURVIVOR",     "LOGSURVIVOR", "QUANTILE"};
  static const char* const kQuant[] = {"THEORY", "SYMMETRY", "EMPIRICAL"};
  auto find = [&](const char* const* table, int n) {
    for (int i = 0; i < n; ++i) {
      if (w == table[i]) return i;
    }
    return -1;
  };
  // The counts passed here must equal the table lengths; a larger one would read past the end.
  switch (listKind) {
    case kFit: return find(kFitWords, 6);
    case kDistribution: return find(kDist, 10);
    case kQuantile: return find(kQuant, 3);
  }
  return -1;
}

int StatLayerList::QuantileListKind() const {
  if (layers.empty()) return -1;
  // A lone layer reports its own kind, 0 to 2, so the codes for several layers start at 3.
  if (layers.size() == 1) return layers[0].kind;
  bool same = true;
  for (const StatLayer& l : layers) same = same && l.kind == layers[0].kind;
  if (!same) return 5;
  return layers[0].kind == kTheory ? 3 : 4;
}

// Splits at the first '=', so only the key is checked and the value is left to the reader of that
// option. Blanks around the key do not matter.
bool graph_command_option_word(std::string_view word) {
  const size_t eq = word.find('=');
  if (eq == std::string_view::npos) return listed(trim_white_space(word), kGraphCommandWords);
  return listed(trim_white_space(word.substr(0, eq)), kGraphCommandKeys);
}

// Several words may share a code, as LINE, GRAPH and PLOT do. The match is on the whole word
// without regard to case, and 0 cannot clash because the view codes start at 70.
int graph_view_code(const std::string& word) {
  static const struct {
    const char* word;
    int code;
  } kWords[] = {{"LINE", kViewLine},         {"GRAPH", kViewLine},       {"PLOT", kViewLine},
                {"BAR", kViewBar},           {"SPIKE", kViewSpike},      {"AREA", kViewArea},
                {"HILO", kViewHiLo},         {"ERRBAR", kViewErrBar},    {"PIE", kViewPie},
                {"SCAT", kViewScat},         {"SCATPAIR", kViewScatPair}, {"SCATPAIRS", kViewScatPair},
                {"XYLINE", kViewXYLine},     {"XY", kViewXYLine},        {"XYPAIR", kViewXYPair},
                {"XYPAIRS", kViewXYPair},    {"XYBAR", kViewXYBar},      {"XYAREA", kViewXYArea},
                {"DISTPLOT", kViewDistPlot}, {"QQPLOT", kViewQQPlot},    {"SEASPLOT", kViewSeasPlot},
                {"BOXPLOT", kViewBoxPlot},   {"BP", kViewBoxPlot},       {"SCATMAT", kViewScatMat},
                {"DOT", kViewDot},           {"BAND", kViewBand},        {"MIXED", kViewMixed},
                {"BUBBLE", kViewBubble},     {"BUBBLETRIP", kViewBubbleTrip}, {"XYERRBAR", kViewXYErrBar}};
  const std::string w = upper_ascii(word);
  for (const auto& k : kWords) {
    if (w == k.word) return k.code;
  }
  return 0;
}

// A word without a usable first argument, a second @SERIES or a factor beyond the limit returns 0
// and leaves spec unchanged, with no error set here. Factors are appended, so all ACROSS words
// must be parsed before the first WITHIN word to keep the across factors in front.
int parse_factor_word(const std::string& word, bool* seenSeries, int* count, ByCreateOpt& spec, bool across) {
  std::string name;
  std::vector<std::string> args;
  if (!split_word_arguments(word, &name, &args) || args.empty() || args[0].empty()) return 0;
  GraphFactor factor;
  const std::string first = upper_ascii(args[0]);
  if (first == kSeriesPseudoFactor) {
    if (*seenSeries) return 0;
    // Uses the counts before this factor is added: a count of 0 means @SERIES is the first of its
    // group. ACROSS(REGION) followed by ACROSS(@SERIES) gives category 1.
    spec.seriesCategory = across ? (spec.acrossCount > 0 ? 1 : 0) : (spec.withinCount > 0 ? 3 : 2);
    *seenSeries = true;
    // Gives @SERIES its own X and Y scale by default; the CSCALE options below can take either
    // away again.
    factor.flags |= kFactorSeriesFlags;
    factor.binMethod = 0;
    factor.value = kSeriesPseudoFactor;
  } else {
    // The last position stays free for @SERIES.
    if (static_cast<int>(spec.factors.size()) >= ByCreateOpt::kMaxFactors - 1) return 0;
    factor.value = args[0];
  }
  const std::vector<std::string> options(args.begin() + 1, args.end());
  const GraphOptionWords o(options);
  // Missing values are dropped by default, so INCNA clears a flag rather than setting one. Where
  // opposite options are both given, the later test wins: CSCALE over ISCALE, NODISPNAME over
  // DISPNAME.
  if (o.Has("INCNA")) factor.flags &= ~kFactorDropNA;
  if (o.Has("INCTOT") || o.Has("INCTOTAL")) factor.flags |= kFactorTotals;
  if (o.Has("ISCALE") || o.Has("ISCALEY")) factor.flags |= kFactorOwnYScale;
  if (o.Has("ISCALEX")) factor.flags |= kFactorOwnXScale;
  if (o.Has("CSCALE") || o.Has("CSCALEY")) factor.flags &= ~kFactorOwnYScale;
  if (o.Has("CSCALEX")) factor.flags &= ~kFactorOwnXScale;
  if (o.Has("DISPNAME")) factor.flags |= kFactorDisplayName;
  if (o.Has("NODISPNAME")) factor.flags &= ~kFactorDisplayName;

  // The label bits are cleared before one is set, so BOTH and VALUE exclude each other. Any other
  // value leaves the flags as they are.
  const std::string label = upper_ascii(o.Value("LABEL"));
  if (label == "AUTO") factor.flags &= ~kFactorLabelMask;
  if (label == "BOTH") factor.flags = (factor.flags & ~kFactorLabelMask) | kFactorLabelBoth;
  if (label == "VALUE") factor.flags = (factor.flags & ~kFactorLabelMask) | kFactorLabelValue;
  // Clears the whole case field and sets one bit of it. NCASE=TITLE gives k = 2 and so 0x100000 <<
  // 2 = 0x400000, inside the mask 0x700000.
  auto set_case = [&](const char* key, std::uint32_t mask, std::uint32_t firstBit) {
    const std::string v = upper_ascii(o.Value(key));
    const int k = v == "UPPER" ? 0 : v == "LOWER" ? 1 : v == "TITLE" ? 2 : -1;
    if (k >= 0) factor.flags = (factor.flags & ~mask) | (firstBit << k);
  };
  set_case("NCASE", kFactorNameCaseMask, 0x100000);
  set_case("VCASE", kFactorValueCaseMask, 0x800000);
  const std::string bin = upper_ascii(o.Value("BINTYPE"));
  if (bin == "QUANT" || bin == "QUANTILE") factor.binMethod = 1;
  if (bin == "VAL" || bin == "VALUE") factor.binMethod = 2;
  if (bin == "NONE") factor.binMethod = 3;
  bool ok = false;
  const int bins = integer_value(o.Value("BINCOUNT"), &ok);
  // The count is a signed byte: at least 2 bins, at most 127.
  if (ok) factor.binCount = static_cast<std::int8_t>(bins < 2 ? 2 : bins > 127 ? 127 : bins);
  // Repeated after the options so that a BINTYPE given for @SERIES has no effect.
  if (first == kSeriesPseudoFactor) factor.binMethod = 0;

  spec.factors.push_back(factor);
  ++*count;
  if (across) {
    ++spec.acrossCount;
  } else {
    ++spec.withinCount;
  }
  return 1;
}

// The steps depend on each other: mixed and stacked look at the multiple bit, and the layer step
// may clear bits set earlier. Each error return comes before anything is stored in settings, so a
// failed command leaves them at their defaults.
std::uint64_t parse_graph_command_options(int code, const GraphCommandWords& words, const GraphSourceInfo& source,
                                          GraphCommandSettings& settings) {
  settings = GraphCommandSettings();
  const int n = source.seriesCount;
  const GraphOptionWords options(words.options);

  // The seasonal plot has its own checks and returns early; of the options it reads only M, and
  // trailing words are not looked at.
  if (code == kViewSeasPlot) {
    if (!source.workfileSeries || source.panelPage || source.hasIdentifiers) {
      SetError(kErrWrongObjectForGraph);
      return 0;
    }
    if (source.pageFrequency < 11 || source.pageFrequency > 13) {
      SetError(kErrSeasonalFrequency);
      return 0;
    }
    std::uint64_t w = options.Has("M") ? 0x4000000 : 0x3000000;
    if (n > 1) w |= kGraphMultiple;
    settings.typeWord = w;
    return w;
  }
  if (n < required_series(code)) {
    SetError(kErrWrongObjectForGraph);
    return 0;
  }

  const ViewRule rule = view_rule(code, n, options);
  std::uint64_t w = rule.base;
  const bool pairing = holds(rule.pairing, n);

  if (holds(rule.mult, n)) {
    // MULT= goes before M=, and only the first letter of the value counts. SCAT with three series
    // and MULT=L gives 0x20001 | kGraphLowerTriangle = 0x21000020001, the word that SCATMAT with L
    // starts from. For BAR, which has no pairing, the same value sets only kGraphMultiple, and P
    // does nothing.
    std::string m = upper_ascii(options.Value("MULT"));
    if (m.empty()) m = upper_ascii(options.Value("M"));
    if (starts_with(m, "M")) w |= kGraphMultiple | (pairing ? kGraphScatterMatrix : 0);
    if (starts_with(m, "L")) w |= kGraphMultiple | (pairing ? kGraphLowerTriangle : 0);
    if (starts_with(m, "P") && pairing) w |= kGraphPairs;
    if (options.Has("M") || options.Has("MULT")) w |= kGraphMultiple;
  }
  // L is ignored once the series are in separate graphs.
  if (holds(rule.last, n) && options.Has("L") && !(w & kGraphMultiple)) w |= kGraphMixed;
  if (holds(rule.stack, n)) {
    // S gives way to both multiple and mixed, so BAR with L and S is mixed and not stacked. SO is
    // not subject to that test.
    if ((options.Has("S") || options.Has("STACK")) && !(w & (kGraphMultiple | kGraphMixed))) w |= kGraphStacked;
    if (options.Has("SO")) w |= kGraphStacked | kGraphStackOffset;
  }
  // Takes back the multiple bit that the base word holds for several series and asks for one graph
  // instead.
  if ((code == kViewDistPlot || code == kViewQQPlot) && options.Has("S")) {
    w &= ~kGraphMultiple;
    w |= kGraphOneGraph;
  }
  // The low byte is exactly 0x10 only for the line view, so other views never get the link bits. A
  // group with links on a dated, non-panel page is marked native unless WF is given.
  if ((w & 0xF0) == 0x10 && (w & 0xF) == 0 && source.holdsLinks && source.pageFrequency != 39 && !source.panelPage) {
    w |= options.Has("WF") ? kGraphOneGraph : kGraphLinksNative;
  }
  if (rule.borders) {
    // AE goes before AB. The two-bit field is cleared before it is filled, so AE=H stores 2 at bit
    // 52; an unknown value leaves it as the base had it.
    std::string b = upper_ascii(options.Value("AE"));
    if (b.empty()) b = upper_ascii(options.Value("AB"));
    std::uint64_t border = 0;
    if (b == "H" || b == "HIST" || b == "HISTOGRAM") border = 2;
    if (b == "B" || b == "BP" || b == "BOXPLOT") border = 1;
    if (b == "K" || b == "KERN" || b == "KERNEL") border = 3;
    if (border) w = (w & ~(3ULL << kGraphAxisBorderShift)) | (border << kGraphAxisBorderShift);
  }
  int method = kContractRaw;
  double q = 0.05;
  if (rule.contract) {
    // CONTRACT goes before DATA. A view that does not read contraction skips this and keeps
    // kContractRaw, even if the option was given.
    std::string value = options.Value("CONTRACT");
    if (value.empty()) value = options.Value("DATA");
    method = contraction_method(value, &q);
    if (method < 0) {
      SetError(kErrContraction);
      return 0;
    }
  }
  if (rule.rotate && options.Has("ROTATE")) w |= kGraphRotated;

  std::string acrossText, withinText;
  if (rule.layers != Layers::None || rule.factors) {
    StatLayerList fit(StatLayerList::kFit), dist(StatLayerList::kDistribution), quant(StatLayerList::kQuantile);
    int added = 0;
    for (const std::string& word : split_graph_words(words.rest)) {
      // An error already pending, or raised while handling the previous word, ends the parse.
      if (ErrorCode()) return 0;
      std::string name;
      std::vector<std::string> args;
      split_word_arguments(word, &name, &args);
      const std::string upperName = upper_ascii(name);
      // Factor words are only collected here, because ACROSS and WITHIN may be typed in any order
      // but must be parsed across first.
      if (rule.factors && (upperName == "ACROSS" || upperName == "WITHIN")) {
        std::string& text = upperName == "ACROSS" ? acrossText : withinText;
        // With a single series, @SERIES moves to the front of its group: ACROSS(REGION)
        // ACROSS(@SERIES) is parsed as @SERIES, then REGION, giving category 0 instead of 1.
        if (n < 2 && !args.empty() && upper_ascii(args[0]) == kSeriesPseudoFactor) {
          text = word + " " + text;
        } else {
          text += word + " ";
        }
        continue;
      }
      StatLayerList* list = rule.layers == Layers::Fit            ? &fit
                            : rule.layers == Layers::Distribution ? &dist
                            : rule.layers == Layers::Quantile     ? &quant
                                                                  : nullptr;
      if (!list) continue;  // factor graphs ignore other words
      const size_t before = list->layers.size();
      if (!add_layer_word(*list, word, name, args, n)) return 0;
      // Counted by size, since a quantile word can be skipped and still return true.
      added += static_cast<int>(list->layers.size() - before);
    }
    // Without an accepted layer word, a distribution graph gets kind 0, HIST, and a quantile graph
    // gets THEORY. Fit views get no default layer. A lone EMPIRICAL on one series is skipped and
    // so also ends up as THEORY.
    if (added == 0) {
      dist.layers = {StatLayer{0, {}}};
      quant.layers = {StatLayer{StatLayerList::kTheory, {}}};
    }
    if (rule.layers == Layers::Distribution) {
      settings.layers = std::make_unique<StatLayerList>(dist);
    } else if (rule.layers == Layers::Quantile) {
      settings.layers = std::make_unique<StatLayerList>(quant);
      const int kind = quant.QuantileListKind();
      // Only these kinds keep the matrix bits 40 and 41, and only above two series. For two series
      // the base 0x3001020000000 becomes 0x3000020000001: the low bit is set and the multiple bit
      // goes. The other kinds drop the matrix bits but keep multiple.
      if (kind == 2 || kind == 4) {
        w |= 1;
        if (n <= 2) w &= ~(kGraphMultiple | (3ULL << 40));
      } else {
        w &= ~(3ULL << 40);
      }
    } else if (rule.layers == Layers::Fit && !fit.layers.empty()) {
      w = (w & ~(3ULL << kGraphStatLayerShift)) | (1ULL << kGraphStatLayerShift);
      settings.layers = std::make_unique<StatLayerList>(fit);
    }
  }

  settings.contractMethod = method;
  // A quantile such as .29 is stored as 2900, not one below it.
  settings.contractArg = static_cast<int>(std::trunc(q * 10000 + 1e-7));

  // kGraphContracted is set only on this path; with factors, the contraction is carried by
  // contractMethod alone.
  if (acrossText.empty() && withinText.empty()) {
    if (method != kContractRaw) w |= kGraphContracted;
    settings.typeWord = w;
    return w;
  }
  auto spec = std::make_unique<ByCreateOpt>();
  bool seen = false;
  int count = 0;
  for (const std::string& word : split_graph_words(acrossText)) parse_factor_word(word, &seen, &count, *spec, true);
  for (const std::string& word : split_graph_words(withinText)) parse_factor_word(word, &seen, &count, *spec, false);
  // An unnamed @SERIES becomes the first across factor, in the place that parse_factor_word keeps
  // free: ACROSS(REGION) yields @SERIES, REGION and an acrossCount of 2. If no factor word could
  // be used, @SERIES stands alone and the graph is still categorical.
  if (!seen) {
    GraphFactor series;
    series.value = kSeriesPseudoFactor;
    series.flags |= kFactorSeriesFlags;
    series.binMethod = 0;
    spec->factors.insert(spec->factors.begin(), series);
    ++spec->acrossCount;
    spec->seriesCategory = 0;
  }
  w |= kGraphCategorical;
  if (options.Has("FAVORLEGEND")) spec->legend = 1;
  if (method != kContractRaw) {
    bool ok = false;
    // The row split is read only with a contraction. ROWWITHIN goes before its other name
    // ELEMUNIQUE and must lie within 0 and withinCount; otherwise the automatic -1 stays.
    std::string v = options.Value("ROWWITHIN");
    if (v.empty()) v = options.Value("ELEMUNIQUE");
    int k = integer_value(v, &ok);
    if (ok && k >= 0 && k <= spec->withinCount) spec->rowWithinInit = static_cast<std::int8_t>(k);
    // ELEMCOMMON counts from the other end, so with three within factors a value of 1 stores 2.
    // Being read last, it overrides ROWWITHIN.
    k = integer_value(options.Value("ELEMCOMMON"), &ok);
    if (ok && spec->withinCount - k >= 0) spec->rowWithinInit = static_cast<std::int8_t>(spec->withinCount - k);
  }
  settings.factors = std::move(spec);
  settings.typeWord = w;
  return w;
}
