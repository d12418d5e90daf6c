/*
 * Produces uniform random numbers by three families of recurrences and derives normal deviates
 * from them. The Knuth and Mersenne kinds compute a batch, hand it out one value at a time and
 * refill when it is used up; within a family the kinds differ in how a seed is expanded into the
 * state. Those kinds seed themselves with a default at the first draw if nobody has, while the
 * L'Ecuyer kind is seeded on construction. Seeding also drops the cached normal deviate, so old
 * and new sequences do not mix. Draws change the state without locking, so threads sharing a
 * generator must synchronise.
 */
#include "libs/common/random/random_generators.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

namespace tabrix::common {

namespace {

// The lags of the recurrence are 100 and 37. The member arrays in the header are sized 100 and
// 1009 by literal, so these constants and those sizes must change together.
constexpr int kKK = 100;
constexpr int kLL = 37;
constexpr int kQuality = 1009;
constexpr int kTT = 70;
// The seeding produces multiples of this unit below 1, whose sums a double holds exactly.
constexpr double kUlp = 1.0 / 4503599627370496.0;  // 2^-52

// Addition modulo 1 for operands in [0, 1): the sum is below 2, so the cast removes 0 or 1, as in
// 0.75 + 0.5 = 1.25, giving 0.25.
inline double mod_sum(double x, double y) {
  const double s = x + y;
  return s - static_cast<int>(s);
}

// The state of Knuth's ranf_start before its final copy into ran_u: the bootstrap of u.
void knuth_bootstrap(double* u, int32_t seed) {
  // Only the low 30 bits of the seed count, so seeds differing only above them give the same
  // state. Adding 2 keeps the start above zero: seed 0 gives 4 units of kUlp.
  double ss = 2.0 * kUlp * ((seed & 0x3FFFFFFF) + 2);
  for (int j = 0; j < kKK; j++) {
    u[j] = ss;
    ss += ss;
    // Wraps the bit that reached 1.0 round to the low end, making the doubling a cyclic shift; a
    // value of exactly 1.0 becomes 2 units.
    if (ss >= 1.0) ss -= 1.0 - 2 * kUlp;
  }
  // Makes u[1] the single odd multiple of kUlp; the other entries are even.
  u[1] += kUlp;
}

void knuth_store(double* ran_u, const double* u) {
  // Stores the state rotated: u[0..36] go to positions 63..99 and u[37..99] to 0..62.
  int j = 0;
  for (; j < kLL; j++) ran_u[j + kKK - kLL] = u[j];
  for (; j < kKK; j++) ran_u[j - kLL] = u[j];
}

}  // namespace

// Both are negative so that the test in Uniform fails and control passes to Cycle. Their
// addresses, not their values, tell an unseeded generator from a seeded one.
const double RndGenKnuthBase::kUnseeded = -1.0;
const double RndGenKnuthBase::kSeeded = -1.0;

// ---------------------------------------------------------------------------------------------
// Knuth

RndGenKnuthBase::RndGenKnuthBase() : pos_(&kUnseeded) {
  std::memset(ran_u_, 0, sizeof ran_u_);
  std::memset(buf_, 0, sizeof buf_);
}

// A plain copy of pos_ would point into the other object's buffer, so a position inside it is
// carried over as an offset: 7 values into the other buffer becomes 7 into this one.
RndGenKnuthBase::RndGenKnuthBase(const RndGenKnuthBase& other) : RndGen(other) {
  std::memcpy(ran_u_, other.ran_u_, sizeof ran_u_);
  std::memcpy(buf_, other.buf_, sizeof buf_);
  const std::less<const double*> before;  // a total order also for the sentinels' addresses
  if (!before(other.pos_, other.buf_) && before(other.pos_, other.buf_ + kQuality))
    pos_ = buf_ + (other.pos_ - other.buf_);
  else
    pos_ = other.pos_;  // a sentinel stays that sentinel
}

// Fills a with the next n values and leaves the 100 after them in ran_u_, where the next call
// continues. Since n is raised to at least 100, a must have room for that many.
void RndGenKnuthBase::RanfArray(double* a, int n) {
  if (n <= kKK) n = kKK;
  int i, j;
  for (j = 0; j < kKK; j++) a[j] = ran_u_[j];
  for (; j < n; j++) a[j] = mod_sum(a[j - kKK], a[j - kLL]);
  for (i = 0; i < kLL; i++, j++) ran_u_[i] = mod_sum(a[j - kKK], a[j - kLL]);
  // From i = 37 on, the nearer operand lies past the end of a and is found among the values just
  // stored in ran_u_.
  for (; i < kKK; i++, j++) ran_u_[i] = mod_sum(a[j - kKK], ran_u_[i - kLL]);
}

double RndGenKnuthBase::Cycle() {
  // Calls Start and not Seed, so an unseeded generator skips the discarded draws and begins at a
  // different point from one given Seed(314159).
  if (pos_ == &kUnseeded) Start(314159);
  RanfArray(buf_, kQuality);
  // The negative mark ends the batch after buf_[0..99]; the other values of the 1009 are never
  // handed out. The first is returned here, so pos_ starts at the second.
  buf_[kKK] = -1.0;
  pos_ = buf_ + 1;
  return buf_[0];
}

void RndGenKnuthBase::FinishSeeding() {
  // Needed for SeedFrom, which fills ran_u_ itself: with pos_ still at kUnseeded, Cycle would
  // overwrite that state with the default seed.
  pos_ = &kSeeded;
  Cycle();
  // With the value dropped by Cycle this discards 253 draws, two batches of 100 and 53 of the
  // third.
  for (int i = 0; i < 252; i++) Uniform();
  needNormal = 1;
}

void RndGenKnuthBase::Seed(int32_t seed) {
  Start(seed);
  FinishSeeding();
}

// The 2002 ranf_start.
void RndGenKnuth02::Start(int32_t seed) {
  double u[kKK + kKK - 1];
  std::memset(u, 0, sizeof u);
  knuth_bootstrap(u, seed);
  int32_t s = seed & 0x3FFFFFFF;
  int t = kTT - 1;
  while (t) {
    // Spreads the entries to the even positions up to 198 and clears the odd ones, which is why u
    // needs 199 places.
    for (int j = kKK - 1; j > 0; j--) {
      u[j + j] = u[j];
      u[j + j - 1] = 0.0;
    }
    // Folds positions 198..100 back into the first 100. It must run downwards, because folding 198
    // changes 135, which is itself folded later.
    for (int j = kKK + kKK - 2; j >= kKK; j--) {
      u[j - (kKK - kLL)] = mod_sum(u[j - (kKK - kLL)], u[j]);
      u[j - kKK] = mod_sum(u[j - kKK], u[j]);
    }
    if (s & 1) {
      for (int j = kKK; j > 0; j--) u[j] = u[j - 1];
      u[0] = u[kKK];
      u[kLL] = mod_sum(u[kLL], u[kKK]);
    }
    // The bits of the seed are used up first, then t counts 69 further rounds: seed 5 takes 3 + 69
    // = 72.
    if (s)
      s >>= 1;
    else
      t--;
  }
  knuth_store(ran_u_, u);
  // Warm-up: the output in u is thrown away, and only the advance of ran_u_ matters.
  for (int j = 0; j < 10; j++) RanfArray(u, kKK + kKK - 1);
  pos_ = &kSeeded;
}

// The earlier ranf_start, which tracks the odd bits in a second array and has no warm-up.
void RndGenKnuth::Start(int32_t seed) {
  double u[kKK + kKK - 1], ul[kKK + kKK - 1];
  std::memset(u, 0, sizeof u);
  std::memset(ul, 0, sizeof ul);
  knuth_bootstrap(u, seed);
  // ul[j] is kUlp where u[j] is an odd multiple of kUlp and 0 where it is even; at the start only
  // u[1] is odd.
  ul[1] = kUlp;
  int32_t s = seed & 0x3FFFFFFF;
  int t = kTT - 1;
  while (t) {
    for (int j = kKK - 1; j > 0; j--) {
      ul[j + j] = ul[j];
      u[j + j] = u[j];
    }
    for (int j = kKK + kKK - 2; j > kKK - kLL; j -= 2) {
      // The odd positions receive the entries from the top with their low bit removed, so they are
      // even by construction.
      ul[kKK + kKK - 1 - j] = 0.0;
      u[kKK + kKK - 1 - j] = u[j] - ul[j];
    }
    for (int j = kKK + kKK - 2; j >= kKK; j--) {
      if (ul[j] != 0.0) {
        // Subtracting from kUlp flips the mark between 0 and kUlp, matching the change of parity
        // when an odd value is added.
        ul[j - (kKK - kLL)] = kUlp - ul[j - (kKK - kLL)];
        u[j - (kKK - kLL)] = mod_sum(u[j - (kKK - kLL)], u[j]);
        ul[j - kKK] = kUlp - ul[j - kKK];
        u[j - kKK] = mod_sum(u[j - kKK], u[j]);
      }
    }
    if (s & 1) {
      for (int j = kKK; j > 0; j--) {
        ul[j] = ul[j - 1];
        u[j] = u[j - 1];
      }
      ul[0] = ul[kKK];
      u[0] = u[kKK];
      if (ul[kKK] != 0.0) {
        ul[kLL] = kUlp - ul[kLL];
        u[kLL] = mod_sum(u[kLL], u[kKK]);
      }
    }
    if (s)
      s >>= 1;
    else
      t--;
  }
  knuth_store(ran_u_, u);
  pos_ = &kSeeded;
}

void RndGenKnuth::SeedFrom(RndGen& other) {
  // Takes 100 draws, which advance the other generator, and fills from the top index down; a
  // different order would give another sequence.
  for (int i = kKK - 1; i >= 0; i--) ran_u_[i] = other.Uniform();
  FinishSeeding();
}

// ---------------------------------------------------------------------------------------------
// Mersenne twister

namespace {
constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

void RndGenMTwisterBase::Generate() {
  static const uint32_t mag01[2] = {0u, kMatrixA};
  int kk = 0;
  uint32_t y;
  // Renews the state in place, split into loops so that no index needs a modulo. From kk = 227 on,
  // the distant word is one already renewed in this pass, so the order is part of the algorithm.
  for (; kk < kN - kM; kk++) {
    y = (mt_[kk] & kUpperMask) | (mt_[kk + 1] & kLowerMask);
    mt_[kk] = mt_[kk + kM] ^ (y >> 1) ^ mag01[y & 1u];
  }
  for (; kk < kN - 1; kk++) {
    y = (mt_[kk] & kUpperMask) | (mt_[kk + 1] & kLowerMask);
    mt_[kk] = mt_[kk + (kM - kN)] ^ (y >> 1) ^ mag01[y & 1u];
  }
  y = (mt_[kN - 1] & kUpperMask) | (mt_[0] & kLowerMask);
  mt_[kN - 1] = mt_[kM - 1] ^ (y >> 1) ^ mag01[y & 1u];
  index_ = 0;
}

double RndGenMTwisterBase::Uniform() {
  if (index_ >= kN) {
    // 625 means never seeded and 624 means used up; Init leaves 624, so Generate follows in both
    // cases.
    if (index_ == kN + 1) Init(DefaultSeed());
    Generate();
  }
  uint32_t y = mt_[index_++];
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= (y >> 18);
  // Scales by 2^-32; the largest word gives 4294967295/4294967296, still below 1.
  return static_cast<double>(y) * (1.0 / 4294967296.0);
}

void RndGenMTwisterBase::Seed(int32_t seed) {
  Init(static_cast<uint32_t>(seed));
  needNormal = 1;
}

void RndGenMTwister::Init(uint32_t x) {
  for (int i = 0; i < kN; i++) {
    // Each word uses two steps of the congruential generator, the upper half of the first value
    // and the upper half of the second.
    const uint32_t next = 69069u * x + 1u;
    mt_[i] = (x & 0xFFFF0000u) | (next >> 16);
    x = 69069u * next + 1u;
  }
  index_ = kN;
}

void RndGenMTwisterBase::SeedByArray(const uint32_t* key, int length) {
  // Written out instead of calling the virtual Init, so both Mersenne kinds reach the same state
  // from the same key.
  mt_[0] = 19650218u;
  for (int k = 1; k < kN; k++) mt_[k] = 1812433253u * (mt_[k - 1] ^ (mt_[k - 1] >> 30)) + static_cast<uint32_t>(k);
  int i = 1, j = 0;
  // Runs for the longer of state and key, so each key word is used and a short key repeats. The
  // key must have at least one word, since key[0] is read before the length is tested.
  for (int k = kN > length ? kN : length; k; k--) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525u)) + key[j] + static_cast<uint32_t>(j);
    i++;
    j++;
    if (i >= kN) {
      mt_[0] = mt_[kN - 1];
      i = 1;
    }
    if (j >= length) j = 0;
  }
  for (int k = kN - 1; k; k--) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
    i++;
    if (i >= kN) {
      mt_[0] = mt_[kN - 1];
      i = 1;
    }
  }
  // Only the top bit of this word enters the recurrence; setting it rules out the all-zero state,
  // which would yield zeros for ever.
  mt_[0] = 0x80000000u;
  index_ = kN;
  needNormal = 1;
}

void RndGenMTwisterBase::LoadState(const uint32_t* words) {
  std::copy(words, words + kN, mt_);
  // Marks the words as used up, so the first draw comes from the batch generated after them.
  index_ = kN;
}

void RndGenMTwister02::Init(uint32_t seed) {
  mt_[0] = seed;
  for (int i = 1; i < kN; i++)
    mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<uint32_t>(i);
  index_ = kN;
}

// ---------------------------------------------------------------------------------------------
// L'Ecuyer MRG32k5a

namespace {
constexpr double kM1 = 4294949027.0;
constexpr double kM2 = 4294934327.0;
constexpr double kA12 = 1154721.0;
constexpr double kA14 = 1739991.0;
constexpr double kA15n = 1108499.0;
constexpr double kA21 = 1776413.0;
constexpr double kA23 = 865203.0;
constexpr double kA25n = 1641052.0;
constexpr double kNorm = 2.3283163396834614e-10;
}  // namespace

RndGenLecuyer::RndGenLecuyer() { Seed(static_cast<int32_t>(0x98761234u)); }

void RndGenLecuyer::Seed(int32_t seed) {
  uint32_t x = static_cast<uint32_t>(seed);
  for (int k = 0; k < 5; k++) {
    x = 1664525u * x + 1013904223u;
    // The remainders keep each component's state below its modulus, as the recurrence requires.
    s1_[k] = static_cast<double>(x % 4294949027u);
  }
  for (int k = 0; k < 5; k++) {
    x = 1664525u * x + 1013904223u;
    s2_[k] = static_cast<double>(x % 4294934327u);
  }
  needNormal = 1;
}

namespace {
// One component of the recurrence: p = a x[first] + b x[middle] - c x[0] (mod m), computed in
// doubles as published: b m is taken off a positive partial sum before b x[middle] is added.
double mrg_component(double* x, double a, int first, double b, int middle, double c, double m) {
  // Doubles are exact up to 2^53, about 9.0e15. Both positive products together could reach about
  // 1.24e16, so b m is subtracted before the second one is added.
  double p = a * x[first] - c * x[0];
  if (p > 0.0) p -= b * m;
  p += b * x[middle];
  // The cast truncates towards zero, which can leave a negative remainder; the next line lifts it
  // into 0..m-1.
  p -= static_cast<double>(static_cast<int64_t>(p / m)) * m;
  if (p < 0.0) p += m;
  x[0] = x[1];
  x[1] = x[2];
  x[2] = x[3];
  x[3] = x[4];
  x[4] = p;
  return p;
}
}  // namespace

double RndGenLecuyer::Uniform() {
  const double p1 = mrg_component(s1_, kA12, 3, kA14, 1, kA15n, kM1);
  const double p2 = mrg_component(s2_, kA21, 4, kA23, 2, kA25n, kM2);
  // Adding kM1 also when the two are equal keeps the result above 0, and kM1 * kNorm is just below
  // 1.
  if (p1 <= p2) return (p1 - p2 + kM1) * kNorm;
  return (p1 - p2) * kNorm;
}

// ---------------------------------------------------------------------------------------------
// Free functions

RndGen* rndgen_create(int kind) {
  // The caller owns the returned object and must delete it.
  switch (kind) {
    case kRndKnuth: return new RndGenKnuth();
    case kRndMTwister: return new RndGenMTwister();
    case kRndLecuyer: return new RndGenLecuyer();
    case kRndKnuth02: return new RndGenKnuth02();
    case kRndMTwister02: return new RndGenMTwister02();
    default: return nullptr;
  }
}

double rndgen_normal(RndGen& gen) {
  if (gen.needNormal == 0) {
    gen.needNormal = 1;
    return gen.cachedNormal;
  }
  gen.needNormal = 0;
  double u1, u2, s;
  // Draws points in the square until one falls inside the unit circle, then turns it into two
  // deviates. For u1 = 0.5 and u2 = -0.5, s is 0.5 and f about 1.665, so 0.833 is returned and
  // -0.833 kept for the next call.
  do {
    u1 = 2.0 * gen.Uniform() - 1.0;
    u2 = 2.0 * gen.Uniform() - 1.0;
    s = u1 * u1 + u2 * u2;
  } while (s >= 1.0 || s == 0.0);  // s = 0 would divide by zero
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  gen.cachedNormal = f * u2;
  return f * u1;
}

uint32_t rndgen_clock_seed() {
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0) {
    const uint64_t ticks = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull +
                           static_cast<uint64_t>(ts.tv_nsec);
    const uint32_t low = static_cast<uint32_t>(ticks);
    return (low * 4256657u) ^ static_cast<uint32_t>(time(nullptr));
  }
  // Fallback without the monotonic clock: the state kept between calls makes calls within the same
  // second differ.
  static uint32_t state = 0xA6A6A6A6u;
  const uint32_t x = (state + static_cast<uint32_t>(time(nullptr)) -
                      static_cast<uint32_t>(clock())) * 4256657u;
  // Equals x plus x mod 1021, in 32-bit arithmetic: 2000 gives 4000 - 1021 = 2979.
  const uint32_t result = 2u * x - (x / 1021u) * 1021u;
  state ^= result;
  return result;
}

bool rndgen_parse_name(std::string_view text, int& kind) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) i++;
  if (text.size() - i < 2) return false;
  const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  i += 2;
  const bool four = i < text.size() && text[i] == '4';
  int k;
  if (a == 'K' && b == 'N') {
    k = four ? kRndKnuth : kRndKnuth02;
  } else if (a == 'M' && b == 'T') {
    k = four ? kRndMTwister : kRndMTwister02;
  } else if (a == 'L' && b == 'E') {
    k = kRndLecuyer;
  } else {
    return false;
  }
  // The digit is consumed only for the kinds that have an earlier variant, so "LE4" is refused by
  // the loop below, just like "KN5".
  if (four && k != kRndLecuyer) i++;
  for (; i < text.size(); i++)
    if (!std::isspace(static_cast<unsigned char>(text[i]))) return false;
  // Written only on success; on failure the caller's value is untouched.
  kind = k;
  return true;
}

RndGen* rndgen_create_by_name(std::string_view text) {
  int kind = 0;
  return rndgen_parse_name(text, kind) ? rndgen_create(kind) : nullptr;
}

namespace {
std::unique_ptr<RndGen>& global_generator() {
  // Built on first use, so it is ready even for static initialisers in other source files.
  static std::unique_ptr<RndGen> generator(rndgen_create(kRndKnuth02));
  return generator;
}
}  // namespace

RndGen& rndgen_global() { return *global_generator(); }

// Creates before replacing, so an unknown kind leaves the old generator in place. A replacement
// destroys the old one, ending references from rndgen_global; the returned pointer stays owned
// here and must not be deleted.
RndGen* rndgen_set_global(int kind) {
  RndGen* fresh = rndgen_create(kind);
  if (!fresh) return nullptr;
  global_generator().reset(fresh);
  return fresh;
}

}  // namespace tabrix::common
