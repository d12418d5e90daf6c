#pragma once
// Uniform random number generators behind one interface, shared by the program and the libraries.
//
// Kinds: Knuth's lagged-Fibonacci ranf_array with the earlier seeding (0, "KN4") and the 2002
// seeding (3, "KN"), L'Ecuyer's MRG32k5a (2, "LE"), and MT19937 with the 1998 (1, "MT4") and the
// 2002 (4, "MT") initialisation. Normal deviates come from the polar method, one cached per
// generator.
#include <cstdint>
#include <string_view>

namespace tabrix::common {

inline constexpr int kRndKnuth = 0;
inline constexpr int kRndMTwister = 1;
inline constexpr int kRndLecuyer = 2;
inline constexpr int kRndKnuth02 = 3;
inline constexpr int kRndMTwister02 = 4;

class RndGen {
public:
  RndGen() = default;
  RndGen(const RndGen&) = default;
  RndGen& operator=(const RndGen&) = delete;

  virtual RndGen* Clone() const = 0;
  virtual ~RndGen() = default;
  virtual int TypeCode() const = 0;
  // Seeds from draws of another generator; only the earlier Knuth kind does anything.
  virtual void SeedFrom(RndGen& other) {}
  virtual void Seed(int32_t seed) = 0;
  // A double in [0, 1).
  virtual double Uniform() = 0;

  uint8_t needNormal = 1;  // 1 when no cached normal deviate is held
  double cachedNormal = 0.0;
};

// Knuth's ranf_array generator (KK = 100, LL = 37, batches of 1009 of which 100 are used).
class RndGenKnuthBase : public RndGen {
public:
  RndGenKnuthBase();
  RndGenKnuthBase(const RndGenKnuthBase& other);
  void Seed(int32_t seed) override;
  double Uniform() override {
    if (*pos_ >= 0.0) return *pos_++;
    return Cycle();
  }

protected:
  virtual void Start(int32_t seed) = 0;  // the kind's ranf_start
  void FinishSeeding();                  // one cycle and 252 discarded draws
  void RanfArray(double* a, int n);
  double Cycle();

  double ran_u_[100];
  double buf_[1009];
  const double* pos_;
  // The draw position of an unseeded or a freshly seeded generator points at one of these.
  static const double kUnseeded;
  static const double kSeeded;
};

class RndGenKnuth : public RndGenKnuthBase {
public:
  RndGen* Clone() const override { return new RndGenKnuth(*this); }
  int TypeCode() const override { return kRndKnuth; }
  void SeedFrom(RndGen& other) override;

protected:
  void Start(int32_t seed) override;
};

class RndGenKnuth02 : public RndGenKnuthBase {
public:
  RndGen* Clone() const override { return new RndGenKnuth02(*this); }
  int TypeCode() const override { return kRndKnuth02; }

protected:
  void Start(int32_t seed) override;
};

// MT19937; the two kinds differ only in the initialisation of the state.
class RndGenMTwisterBase : public RndGen {
public:
  void Seed(int32_t seed) override;
  double Uniform() override;
  // init_by_array of the 2002 reference code.
  void SeedByArray(const uint32_t* key, int length);
  // Loads a raw state of 624 words.
  void LoadState(const uint32_t* words);

protected:
  virtual void Init(uint32_t seed) = 0;
  virtual uint32_t DefaultSeed() const = 0;
  void Generate();

  uint32_t mt_[624] = {};
  int32_t index_ = 625;  // 625: never seeded
};

class RndGenMTwister : public RndGenMTwisterBase {
public:
  RndGen* Clone() const override { return new RndGenMTwister(*this); }
  int TypeCode() const override { return kRndMTwister; }

protected:
  void Init(uint32_t seed) override;
  uint32_t DefaultSeed() const override { return 4357; }
};

class RndGenMTwister02 : public RndGenMTwisterBase {
public:
  RndGen* Clone() const override { return new RndGenMTwister02(*this); }
  int TypeCode() const override { return kRndMTwister02; }

protected:
  void Init(uint32_t seed) override;
  uint32_t DefaultSeed() const override { return 5489; }
};

// L'Ecuyer's MRG32k5a in double arithmetic.
class RndGenLecuyer : public RndGen {
public:
  RndGenLecuyer();
  RndGen* Clone() const override { return new RndGenLecuyer(*this); }
  int TypeCode() const override { return kRndLecuyer; }
  void Seed(int32_t seed) override;
  double Uniform() override;

private:
  double s1_[5];
  double s2_[5];
};

// A new unseeded generator of the kind, or null for a code outside 0..4.
RndGen* rndgen_create(int kind);
// A standard normal deviate by Marsaglia's polar method.
double rndgen_normal(RndGen& gen);
// A seed from the clock.
uint32_t rndgen_clock_seed();
// "KN4", "KN", "MT4", "MT", "LE" (any case, white space around); false for anything else.
bool rndgen_parse_name(std::string_view text, int& kind);
// A new generator of the named kind, or null for any other text.
RndGen* rndgen_create_by_name(std::string_view text);

// The library-wide generator (Knuth 2002 until replaced). Each shared library that carries this
// code has its own.
RndGen& rndgen_global();
// Replaces the library-wide generator by a new one of the kind; null (nothing replaced) for a kind
// outside 0..4.
RndGen* rndgen_set_global(int kind);

}  // namespace tabrix::common
