// Input ticks to output ticks, in integers: the same result on every system,
// with or without a floating-point unit. Factors go in and out as the bits of
// their single-precision value (std::bit_cast), so that no float passes
// through the processor's floating-point registers on the way.
#pragma once

#include <cstdint>

namespace seqconv {

// The factor a tempo sets: 2000000 / tempo, rounded to the nearest single
// precision value (ties to even), for tempos from 1 to 2^32 - 1.
std::uint32_t tempo_factor(std::uint32_t tempo);

// ticks * factor + 0.5, truncated, its low 32 bits: what the arithmetic in
// extended precision (a 64-bit mantissa) gives, for every 32-bit tick count and
// every positive finite factor whose product stays below 2^63.
std::uint32_t scale_ticks(std::uint32_t ticks, std::uint32_t factor);

}  // namespace seqconv
