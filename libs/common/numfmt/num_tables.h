#pragma once
// Constant tables of the number engine, built once (thread-safe static initialisation).
namespace tabrix::common::numfmt_detail {

struct NumTables {
  double pow10[309];   // 10^0 .. 10^308, each the correctly rounded double
  double binary[5];    // 1e16, 1e32, 1e64, 1e128, 1e256
  double e308;
  int digits32[37];    // base-b digits of 2^32 - 1
  int digits64[37];    // base-b digits of 2^64 - 1
  int chunk[37];       // largest k with b^k <= 2^32
  NumTables();
};

const NumTables& tables();

inline constexpr char kDigitChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace tabrix::common::numfmt_detail
