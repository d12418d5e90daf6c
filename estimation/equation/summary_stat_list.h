#pragma once
// The ordered list of scalar statistics an estimation leaves (R-squared, S.E. of regression,
// log likelihood, ...), each with a display label id and a display mode, and the fixed table of
// statistic descriptors (label, number format, shown flag) and data-member keywords.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kStatSameLabel = 411;  // a label id meaning "the statistic's own"
inline constexpr int kStatNotFound = 410;

struct SummaryStat {
  int16_t id = 0;
  int16_t labelId = 0;
  uint8_t display = 0;  // 0 shown when its descriptor is and the value is not NA; 1 always; else never
  double value = 0;

  // Whether the statistic block prints it; the value, number format and label when it does.
  bool GetDisplay(double& valueOut, float& formatOut, std::string& labelOut, int digits) const;
};

struct StatDescriptor {
  int id;
  int kind;   // 0 significant digits, 1 fixed decimals, 2 whole number
  int shown;  // 1: printed under display mode 0
  const char* label;
};

const StatDescriptor* FindStatDescriptor(int id);
// The float-coded table number format of a descriptor's values at d digits.
float StatDisplayFormat(const StatDescriptor& d, int digits);
// The data-member keyword of a statistic ("@R2"); null when it has none.
const char* StatKeywordForId(int id);
// The statistic id of a data-member keyword (any case); -1 when it is none.
int StatIdForKeyword(const std::string& keyword);
// The id whose label this is (searched from id 9 on); kStatNotFound when none.
int StatIdFromLabel(const std::string& label);

class SummaryStatList {
public:
  double Get(int id) const;
  int IndexOf(int id) const;
  // NA with a display other than 1 removes the id; an existing id is overwritten in place.
  int Set(double value, int id, int labelId = kStatSameLabel, int display = 0);
  void Remove(int id);
  // Ids 0 to 18 first in id order, the others after them in their order.
  void Normalize();
  void Clear() { records_.clear(); }
  int Count() const { return static_cast<int>(records_.size()); }
  const SummaryStat& At(int i) const { return records_[static_cast<size_t>(i)]; }
  void Append(const SummaryStat& s) { records_.push_back(s); }

private:
  std::vector<SummaryStat> records_;
};
