// A single-precision factor is an integer mantissa m below 2^24 times a power
// of two, so ticks * factor is the integer ticks * m (below 2^56) shifted:
// exact in a 64-bit integer. Adding 0.5 in extended precision is exact as well
// whenever the result is of a size a 64-bit conversion can take, so rounding
// half up and shifting gives the extended-precision result bit for bit, where
// a machine that computes in doubles (53 bits) may round the sum and be one off.
#include "ticks.h"

namespace seqconv {

namespace {

constexpr int mantissa_bits = 23;
constexpr int exponent_bias = 127;

int bit_length(std::uint64_t value) {
  int bits = 0;
  while (value != 0) {
    value >>= 1;
    ++bits;
  }
  return bits;
}

}  // namespace

std::uint32_t tempo_factor(std::uint32_t tempo) {
  constexpr std::uint64_t scale = 2000000;
  if (tempo == 0) return 0;
  // The quotient lies in [2^e, 2^(e+1)); its 24 leading bits are (scale << shift) / tempo.
  int e = bit_length(scale) - bit_length(tempo);
  if ((e >= 0 ? scale : scale << -e) < (e >= 0 ? std::uint64_t{tempo} << e : std::uint64_t{tempo})) --e;
  int shift = mantissa_bits - e;  // from 3 up to 35: scale << shift stays below 2^57
  std::uint64_t numerator = scale << shift;
  std::uint64_t mantissa = numerator / tempo;
  std::uint64_t rest = numerator % tempo;
  if (2 * rest > tempo || (2 * rest == tempo && (mantissa & 1) != 0)) ++mantissa;
  if (mantissa >> (mantissa_bits + 1) != 0) {  // rounded up to the next power of two
    mantissa >>= 1;
    ++e;
  }
  return static_cast<std::uint32_t>(e + exponent_bias) << mantissa_bits |
         static_cast<std::uint32_t>(mantissa & ((1u << mantissa_bits) - 1));
}

std::uint32_t scale_ticks(std::uint32_t ticks, std::uint32_t bits) {
  int exponent = static_cast<int>(bits >> mantissa_bits & 0xFF);
  std::uint64_t mantissa = bits & ((1u << mantissa_bits) - 1);
  if (exponent != 0) {
    mantissa |= 1u << mantissa_bits;
  } else {
    exponent = 1;  // a subnormal factor: no hidden bit
  }
  // factor = mantissa / 2^shift
  int shift = exponent_bias + mantissa_bits - exponent;
  std::uint64_t product = ticks * mantissa;
  if (shift <= 0) return static_cast<std::uint32_t>(product << -shift);
  if (shift >= 64) return 0;  // below 2^-8 in all, plus one half
  return static_cast<std::uint32_t>((product + (std::uint64_t{1} << (shift - 1))) >> shift);
}

}  // namespace seqconv
