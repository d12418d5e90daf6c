#pragma once
// The creation options a graph command leaves in the attribute record of the graphed object:
// the categorical factor specification (ByCreateOpt) and the list of statistical layers of
// distribution, quantile-quantile and scatter graphs (StatLayerList).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/graph/attributes/gr_attributes.h"

// Factor flags.
inline constexpr std::uint32_t kFactorDescending = 0x1;
inline constexpr std::uint32_t kFactorDropNA = 0x200;
inline constexpr std::uint32_t kFactorTotals = 0x400;
inline constexpr std::uint32_t kFactorLabelBoth = 0x10000;
inline constexpr std::uint32_t kFactorLabelValue = 0x20000;
inline constexpr std::uint32_t kFactorLabelMask = 0x30000;
inline constexpr std::uint32_t kFactorDisplayName = 0x40000;
inline constexpr std::uint32_t kFactorNameCaseMask = 0x700000;   // upper, lower, title: 0x100000 << k
inline constexpr std::uint32_t kFactorValueCaseMask = 0x3800000;  // upper, lower, title: 0x800000 << k
inline constexpr std::uint32_t kFactorOwnXScale = 0x4000000;
inline constexpr std::uint32_t kFactorOwnYScale = 0x8000000;
inline constexpr std::uint32_t kFactorSeriesFlags = 0xC000000;

inline constexpr const char* kSeriesPseudoFactor = "@SERIES";

struct GraphFactor {
  std::string value;  // the factor series name, or @SERIES
  std::uint32_t flags = kFactorDropNA;
  std::uint8_t binMethod = 0;  // 0 automatic, 1 quantile bins, 2 value bins, 3 none
  std::int8_t binCount = 5;
  bool operator==(const GraphFactor&) const = default;
};

class ByCreateOpt final : public GrCreateOpt {
 public:
  static constexpr int kMaxFactors = 20;
  static constexpr std::uint64_t kKind = 51;

  std::unique_ptr<GrCreateOpt> Clone() const override { return std::make_unique<ByCreateOpt>(*this); }
  std::uint64_t Kind() const override { return kKind; }

  // Across factors first (positions 0 .. acrossCount - 1), then within factors.
  std::vector<GraphFactor> factors;
  std::int8_t withinCount = 0;
  std::int8_t acrossCount = 0;
  std::int8_t rowWithinInit = -1;  // -1 automatic
  std::uint8_t legend = 0;
  // Where @SERIES stands: 0 first across factor, 1 later across, 2 first within, 3 later within,
  // 4 none.
  std::uint32_t seriesCategory = 0;
};

// One statistical layer named by a trailing word of a graph command, with its option words.
struct StatLayer {
  int kind = 0;
  std::vector<std::string> options;
  bool operator==(const StatLayer&) const = default;
};

class StatLayerList final : public GrCreateOpt {
 public:
  enum ListKind { kFit = 0, kDistribution = 1, kQuantile = 2 };
  enum QuantileKind { kTheory = 0, kSymmetry = 1, kEmpirical = 2 };

  explicit StatLayerList(ListKind listKind) : listKind(listKind) {}
  std::unique_ptr<GrCreateOpt> Clone() const override { return std::make_unique<StatLayerList>(*this); }
  std::uint64_t Kind() const override { return 100 + listKind; }

  // The kind number of a layer word of this list, or -1.
  int KindOfWord(const std::string& upperWord) const;
  // Quantile lists: -1 empty, the layer's kind for one layer, 3 several theoretical layers, 4
  // several of one other kind, 5 a mixture.
  int QuantileListKind() const;

  ListKind listKind;
  std::vector<StatLayer> layers;
};
