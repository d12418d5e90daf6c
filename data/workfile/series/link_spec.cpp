/*
 * Turns the text of a link definition and its option words into a LinkSpecFields, and maps
 * contraction keywords, codes and long names to one another. The text is cut into words: the first
 * names page and series, the rest name an indicator or identifier pairs. The method word then
 * decides between a conversion by date and a matched merge, a choice that also depends on whether
 * identifiers were given. Failures go to the shared error state, and parsing works on a copy of
 * the caller's fields that is assigned back at the very end.
 */
#include "data/workfile/series/link_spec.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series_conversion.h"
#include "platform/tabrixcommon/na.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::starts_with_ignoring_case;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

// Counts the words after the source; words past this limit are dropped without an error before the
// pairs are counted.
constexpr int kMaxSpecWords = 20;
// Counts source and destination names together without their markers, so 16 means eight pairs.
constexpr int kMaxIdWords = 16;

struct ContractionWord {
  const char* word;
  int code;
};
// Synonyms share a code, and the order matters: link_contraction_keyword returns the first entry
// of a code, so 1 gives MED and not MEDIAN.
constexpr ContractionWord kContractionWords[] = {
    {"MEAN", 0}, {"MED", 1},       {"MEDIAN", 1},  {"MAX", 2},       {"MIN", 3},    {"SUM", 4},
    {"SUMSQ", 5}, {"VAR", 6},      {"SD", 7},      {"SKEW", 8},      {"SKEWNESS", 8}, {"KURT", 9},
    {"KURTOSIS", 9}, {"QUANT", 10}, {"QUANTILE", 10}, {"OBS", 11},   {"NAS", 12},   {"FIRST", 13},
    {"LAST", 14}, {"UNIQUE", 15},  {"NONE", 16},
};

// Removes one enclosing pair of quotes; a single quote character alone stays, as it cannot be a
// pair.
std::string unquote(std::string s) {
  s = trim_white_space(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// Blank-separated words; a double-quoted stretch stays in its word.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text) {
    // The quote characters stay in the word, so callers pass each word through unquote. A quote
    // left open takes in the rest of the text.
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == ',')) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A number option: NA when absent.
double number_option(const CommandOptions& options, const char* name) {
  // Absence must stay distinct from 0: rho is stored as NA when not given, while a missing split
  // index becomes 0.
  const std::string text = options.Value(name);
  return text.empty() ? dNA : std::strtod(text.c_str(), nullptr);
}

std::string join(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return out;
}

}  // namespace

// The comparison is exact, so the caller must pass the word in upper case.
int link_contraction_code(const std::string& upperWord) {
  for (const ContractionWord& w : kContractionWords)
    if (upperWord == w.word) return w.code;
  return -1;
}

const char* link_contraction_keyword(int code) {
  for (const ContractionWord& w : kContractionWords)
    if (w.code == code) return w.word;
  return "";
}

const char* link_contraction_name(int code) {
  static constexpr const char* kNames[] = {"Mean",          "Median",         "Maximum",
                                           "Minimum",       "Sum",            "Sum of Squares",
                                           "Variance (population)", "Std. Deviation (sample)", "Skewness",
                                           "Kurtosis",      "Quantile",       "Number of obs",
                                           "Number of NAs", "First",          "Last",
                                           "Unique values", "No contractions allowed"};
  return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : "";
}

int link_contraction_of_conversion(int code) {
  static constexpr int kByMethod[] = {17, 0, 4, 13, 14, 2, 3, 16, 19, 20};
  // Masking drops the NA propagation bit and the low-to-high bits: 0x82 leaves 2, which selects 4,
  // the sum.
  const int low = code & 0x0F;
  if (low < static_cast<int>(std::size(kByMethod))) return kByMethod[low];
  SetError(kErrBadMergeContraction);
  return kLinkContractDefault;
}

bool parse_link_spec(const vstring& text, const CommandOptions& options, LinkSpecFields& out) {
  // An error already pending stops the parse, so the first message is not replaced by a later one.
  if (ErrorCode()) return false;
  std::vector<std::string> words = split_words(text.isNull() ? std::string() : text.str());
  if (words.empty()) {
    SetError(kErrNoLinkSource);
    return false;
  }
  // 1. The source: page and series joined by "::" or a backslash.
  LinkSpecFields f = out;
  const std::string source = unquote(words[0]);
  // The double colon is looked for first; a backslash counts as separator only in a source without
  // one. Annual::gdp gives page Annual and series gdp, and the series name is put in upper case
  // when stored.
  size_t sep = source.find("::");
  size_t sepLength = 2;
  if (sep == std::string::npos) {
    sep = source.find('\\');
    sepLength = 1;
  }
  const std::string pageName = sep == std::string::npos ? std::string() : trim_white_space(source.substr(0, sep));
  const std::string seriesName = sep == std::string::npos ? std::string() : trim_white_space(source.substr(sep + sepLength));
  if (pageName.empty() || seriesName.empty()) {
    SetErrorText(kErrBadLinkSource, vstring(), vstring(source));
    return false;
  }
  // 2. At most 20 further words.
  std::vector<std::string> rest(words.begin() + 1, words.begin() + std::min<size_t>(words.size(), kMaxSpecWords + 1));
  std::vector<std::string> srcIds, destIds;
  // The indicator, the contraction and the quantile start from the caller's present values and
  // keep them when the text and options do not set them. The other fields are written afresh on
  // success.
  vstring indicator = f.indicator;
  if (!rest.empty() && starts_with_ignoring_case(rest[0], "@INDICATOR")) {
    // 3. The indicator form names no identifiers.
    indicator = rest.size() > 1 ? vstring(unquote(rest[1])) : vstring();
  } else if (!rest.empty()) {
    // 4 to 6. Identifier pairs, optionally marked @SRC ... @DEST or @DEST ... @SRC.
    if (rest.size() % 2 != 0) {
      SetError(kErrBadLinkIds);
      return false;
    }
    // Both halves have equal length, so the second marker must stand exactly at n. In "@SRC a b
    // @DEST c d" there are six words, n is 3 and word 3 is @DEST.
    const size_t n = rest.size() / 2;
    bool swap = false;
    bool marked = false;
    if (starts_with_ignoring_case(rest[0], "@SRC")) {
      if (!starts_with_ignoring_case(rest[n], "@DEST")) {
        SetError(kErrBadLinkIds);
        return false;
      }
      marked = true;
    } else if (starts_with_ignoring_case(rest[0], "@DEST")) {
      if (!starts_with_ignoring_case(rest[n], "@SRC")) {
        SetError(kErrBadLinkIds);
        return false;
      }
      marked = true;
      swap = true;
    }
    std::vector<std::string> first(rest.begin() + (marked ? 1 : 0), rest.begin() + n);
    std::vector<std::string> second(rest.begin() + n + (marked ? 1 : 0), rest.end());
    // The first list is empty when the markers stand without names, as in "@SRC @DEST".
    if (first.empty() || first.size() + second.size() > kMaxIdWords) {
      SetError(kErrBadLinkIds);
      return false;
    }
    // From here on the first list holds the source identifiers, whichever marker came first.
    if (swap) std::swap(first, second);
    for (auto& w : first) srcIds.push_back(upper_ascii(unquote(w)));
    for (auto& w : second) destIds.push_back(upper_ascii(unquote(w)));
  }
  const bool haveIds = !srcIds.empty();

  // 7. The method word and the other options.
  std::string method;
  // The first option with a nonblank value wins, in this order; the others are then ignored.
  for (const char* key : {"contract", "convert", "c"}) {
    method = trim_white_space(options.Value(key));
    if (!method.empty()) break;
  }
  if (!method.empty() && method[0] == '@') method = method.substr(1);
  method = upper_ascii(method);
  const vstring smpl(options.Value("smpl"));
  const bool naCategory = options.Has("nacat");
  const bool propagate = options.Has("propnas");
  const double split = number_option(options, "indexes");
  const double quant = number_option(options, "quant");
  const double rho = number_option(options, "rho");

  int conversion = 0;
  int contraction = f.contraction;
  bool contractionKeyword = false;
  bool automatic = false;
  double quantile = f.quantile;
  // SD is excluded because it is a contraction keyword despite its two letters. Thus c=s is read
  // as a conversion method, while c=sum is a contraction.
  if (!method.empty() && method.size() <= 2 && method != "SD") {
    // 8. A short word is a frequency-conversion method.
    conversion = parse_freq_method(vstring(method), 0);
    if (conversion == 0) {
      SetErrorText(kErrFreqConvOption, vstring(), vstring(method));
      return false;
    }
    // With identifiers the short method also selects the contraction. This call can set an error
    // without returning one, which the check after the method branches catches.
    if (haveIds) contraction = link_contraction_of_conversion(conversion);
  } else if (method.empty()) {
    // 9. SMPL alone: a merge by date whose contraction follows the source's conversion method.
    if (!smpl.isNull() && !trim_white_space(smpl.str()).empty() && !haveIds) automatic = true;
  } else {
    // 10. A contraction keyword, else (without identifiers) a frequency-conversion word.
    const int code = link_contraction_code(method);
    if (code >= 0) {
      contraction = code;
      contractionKeyword = true;
      // Without a quant option the quantile the link already had remains.
      if (code == kLinkContractQuantile && !IsNA(quant)) quantile = quant;
    } else if (haveIds) {
      SetErrorText(kErrBadLinkContraction, vstring(), vstring(method));
      return false;
    } else {
      conversion = parse_freq_method(vstring(method), 0);
      if (conversion == 0) {
        SetErrorText(kErrFreqConvOption, vstring(), vstring(method));
        return false;
      }
    }
  }
  if (ErrorCode()) return false;
  // 11. A contraction without identifiers matches the two pages by their dates.
  if (!haveIds && (contractionKeyword || automatic)) {
    // Both sides get the same single name, which makes the link a matched one below. So c=sum
    // without identifiers becomes a match on @DATE with contraction 4.
    srcIds = {"@DATE"};
    destIds = {"@DATE"};
  }

  // 12. Every check passed: the fields change in one step.
  f.linkType = srcIds.empty() ? kLinkByDate : kLinkByMatch;
  // Bit 0x80 lies outside the low four bits, so it does not disturb the method code kept there.
  f.conversion = conversion | (propagate ? 0x80 : 0);
  f.splitIndex = IsNA(split) ? 0 : static_cast<int>(split);
  f.contraction = contraction;
  f.sourceIds = vstring(join(srcIds, 0, srcIds.size()));
  f.destinationIds = vstring(join(destIds, 0, destIds.size()));
  f.sourcePage = vstring(pageName);
  f.sourceSeries = vstring(upper_ascii(seriesName));
  f.naCategory = naCategory;
  f.sampleText = smpl.isNull() || trim_white_space(smpl.str()).empty() ? vstring("@ALL") : vstring(trim_white_space(smpl.str()));
  f.quantile = quantile;
  f.conversionArgument = rho;
  f.indicator = indicator;
  // The contraction stored above is then provisional, as the real one depends on the source
  // series.
  f.contractionFromSource = automatic;
  out = f;
  return true;
}
