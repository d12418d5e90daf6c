/*
 * Encodes or decodes a text by XOR with a number stream started from the field key, the host's
 * secret and a check character. Encoding derives the check from the plain text and appends it;
 * decoding takes it off the end first, because it is needed to start the same stream.
 */
#include "libs/common/escapes/field_scramble.h"

#include <cstdint>
#include <string>

#include "libs/common/messages/host_channel.h"

namespace tabrix::common {
namespace {

// Park-Miller minimal standard step by Schrage's method: x * 16807 mod (2^31 - 1) without overflow.
int32_t step(int32_t x) {
  constexpr int32_t a = 16807, m = 2147483647, q = m / a, r = m % a;
  const uint32_t ux = static_cast<uint32_t>(x);
  int32_t t = static_cast<int32_t>(ux % static_cast<uint32_t>(m));
  if (t == 0) t = 1;  // zero is the step's fixed point
  // With m = a*q + r (q = 127773, r = 2836) both products stay below m, so their difference fits
  // in 32 bits; a negative one is brought back into range by adding m.
  t = a * (t % q) - r * (t / q);
  return t <= 0 ? t + m : t;
}

uint32_t text_hash(std::string_view text, uint32_t seed) {
  uint32_t h = seed;
  for (unsigned char c : text) h = h * 31u + c;
  return h;
}

}  // namespace

work_string field_scramble(const work_string& text, const work_string& key, int mode) {
  if (text.length() == 0) return text;
  const std::string secret = get_scramble_key();
  // The hash of the secret seeds the hash of the field key, so both influence the stream.
  const uint32_t k = text_hash(key.view(), text_hash(secret, 0x811C9DC5u));
  const std::string_view in = text.view();
  std::string_view body = in;
  int32_t check;
  if (mode == 1) {
    check = static_cast<int32_t>(static_cast<uint32_t>(step(static_cast<int32_t>(text_hash(in, 0x811C9DC5u) | 1u))) % 127u);
  } else {
    check = static_cast<signed char>(in.back());
    body = in.substr(0, in.size() - 1);
  }
  int32_t x = check + step(static_cast<int32_t>(k | 1u));
  std::string out;
  out.reserve(body.size() + 1);
  for (char c : body) {
    x = step(x);
    // The mask leaves the top bit of each byte unchanged, and repeating the same XOR restores the
    // byte.
    out.push_back(static_cast<char>(c ^ (x & 0x7F)));
  }
  if (mode == 1) out.push_back(static_cast<char>(check));
  return work_string(std::string_view(out));
}

}  // namespace tabrix::common
