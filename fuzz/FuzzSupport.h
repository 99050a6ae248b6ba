// What the fuzz entry points share: the decoders' own errors are the expected
// answer to bad input; anything else (a crash, a sanitizer report, another
// exception) is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Exception.h"

template <typename TBody>
int FuzzDecoder(const std::uint8_t* data, std::size_t size, TBody body) {
  try {
    body(std::span<const std::uint8_t>(data, size));
  } catch (const Exception&) {
    // a message for the user: the decoder refused the input cleanly
  }
  return 0;
}
