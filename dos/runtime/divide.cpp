// The 64-bit division helpers the compiler calls for 32-bit code; the ones of
// the system's libgcc are built for protected mode and cannot run here. A
// divisor that fits in 32 bits takes two divisions by the processor (the
// converter's progress line divides by 10 for every event); others go bit by bit.
#include <cstdint>

namespace {

// (high * 2^32 + low) / divisor, with high < divisor so that the quotient fits.
std::uint32_t divide_step(std::uint32_t high, std::uint32_t low, std::uint32_t divisor, std::uint32_t& rest) {
  std::uint32_t quotient;
  asm("divl %4" : "=a"(quotient), "=d"(rest) : "a"(low), "d"(high), "rm"(divisor) : "cc");
  return quotient;
}

}  // namespace

extern "C" std::uint64_t __udivmoddi4(std::uint64_t dividend, std::uint64_t divisor, std::uint64_t* remainder) {
  std::uint64_t quotient = 0, rest = 0;
  if (divisor == 0) {
    __builtin_trap();
  } else if (divisor >> 32 == 0) {
    std::uint32_t d = static_cast<std::uint32_t>(divisor), r;
    std::uint32_t high = static_cast<std::uint32_t>(dividend >> 32);
    std::uint32_t upper = divide_step(0, high, d, r);
    std::uint32_t lower = divide_step(r, static_cast<std::uint32_t>(dividend), d, r);
    quotient = static_cast<std::uint64_t>(upper) << 32 | lower;
    rest = r;
  } else {
    for (int bit = 63; bit >= 0; --bit) {
      rest = rest << 1 | (dividend >> bit & 1);
      if (rest >= divisor) {
        rest -= divisor;
        quotient |= std::uint64_t{1} << bit;
      }
    }
  }
  if (remainder != nullptr) *remainder = rest;
  return quotient;
}

extern "C" std::uint64_t __udivdi3(std::uint64_t dividend, std::uint64_t divisor) {
  return __udivmoddi4(dividend, divisor, nullptr);
}

extern "C" std::uint64_t __umoddi3(std::uint64_t dividend, std::uint64_t divisor) {
  std::uint64_t rest;
  __udivmoddi4(dividend, divisor, &rest);
  return rest;
}

namespace {
std::uint64_t magnitude(std::int64_t value) { return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value); }
}  // namespace

extern "C" std::int64_t __divdi3(std::int64_t dividend, std::int64_t divisor) {
  std::uint64_t quotient = __udivmoddi4(magnitude(dividend), magnitude(divisor), nullptr);
  return static_cast<std::int64_t>((dividend < 0) != (divisor < 0) ? 0 - quotient : quotient);
}

extern "C" std::int64_t __moddi3(std::int64_t dividend, std::int64_t divisor) {
  std::uint64_t rest;
  __udivmoddi4(magnitude(dividend), magnitude(divisor), &rest);
  return static_cast<std::int64_t>(dividend < 0 ? 0 - rest : rest);
}
