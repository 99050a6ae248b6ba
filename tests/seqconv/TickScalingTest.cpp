// The tick scaling in integers against the arithmetic it stands for: the
// tempo's factor as 2000000 / tempo in extended precision rounded to single
// precision, and ticks * factor + 0.5 in extended precision, truncated.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "ticks.h"

namespace {

float ExtendedFactor(std::uint32_t tempo) { return static_cast<float>(2000000.0L / tempo); }

std::uint32_t Bits(float factor) { return std::bit_cast<std::uint32_t>(factor); }

std::uint32_t ExtendedScale(std::uint32_t ticks, std::uint32_t factor) {
  long double scaled = static_cast<long double>(ticks) * std::bit_cast<float>(factor) + 0.5L;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(scaled));
}

static_assert(sizeof(long double) > sizeof(double), "the reference needs extended precision");

TEST(TickScaling, EveryTempoGivesTheExtendedPrecisionFactorAndScaling) {
  std::mt19937 random(28);
  for (std::uint32_t tempo = 1; tempo < (1u << 24); ++tempo) {
    const std::uint32_t factor = seqconv::tempo_factor(tempo);
    ASSERT_EQ(factor, Bits(ExtendedFactor(tempo))) << tempo;
    for (std::uint32_t ticks : {static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random() >> (tempo % 32)),
                                0xFFFFFFFFu}) {
      ASSERT_EQ(seqconv::scale_ticks(ticks, factor), ExtendedScale(ticks, factor)) << ticks << " at tempo " << tempo;
    }
  }
}

TEST(TickScaling, RandomTicksAndFactorsMatchExtendedPrecision) {
  std::mt19937 random(2028);
  for (int i = 0; i < 5000000; ++i) {
    const std::uint32_t ticks = static_cast<std::uint32_t>(random()) >> (random() % 32);
    // Factors from 2^-30 to 2^30 with any mantissa: products stay below 2^62.
    const std::uint32_t exponent = 127 - 30 + random() % 61;
    const std::uint32_t factor = exponent << 23 | (static_cast<std::uint32_t>(random()) & 0x7FFFFF);
    ASSERT_EQ(seqconv::scale_ticks(ticks, factor), ExtendedScale(ticks, factor))
        << ticks << " * " << std::bit_cast<float>(factor);
  }
}

// Computed in doubles, the sum is rounded to 53 bits and comes out one higher.
TEST(TickScaling, ProductBeyondDoublePrecisionIsNotRoundedUp) {
  const std::uint32_t factor = 0x3F555555u;  // 0x1.aaaaaap-1, the factor of tempo 2400000
  EXPECT_EQ(seqconv::tempo_factor(2400000), factor);
  EXPECT_EQ(seqconv::scale_ticks(1988100102u, factor), 1656750045u);
  EXPECT_EQ(static_cast<std::uint32_t>(static_cast<double>(1988100102u) * std::bit_cast<float>(factor) + 0.5), 1656750046u);
}

TEST(TickScaling, UnitFactorAndHalvesRoundUp) {
  for (std::uint32_t ticks : {0u, 1u, 127u, 0x0FFFFFFFu, 0xFFFFFFFFu}) EXPECT_EQ(seqconv::scale_ticks(ticks, Bits(1.0f)), ticks);
  EXPECT_EQ(seqconv::scale_ticks(1, Bits(0.5f)), 1u);
  EXPECT_EQ(seqconv::scale_ticks(3, Bits(0.5f)), 2u);
  EXPECT_EQ(seqconv::scale_ticks(30, seqconv::tempo_factor(500000)), 120u);
}

}  // namespace
