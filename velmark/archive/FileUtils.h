#pragma once

#include <cstdint>

#include "platform/Streams.h"

// Size of the one buffer through which CopyStream moves its bytes.
constexpr std::int64_t CopyChunkSize = 262144;

// Copies ByteCount bytes from Source's position to Dest's position, chunk by
// chunk through one buffer (between two files the system may copy them itself
// when Source holds them all); nothing for a count of 0 or below. A short read
// or write fails with the stream's error, leaving earlier chunks written.
void CopyStream(TStream& Source, TStream& Dest, std::int64_t ByteCount);
