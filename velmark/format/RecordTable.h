// Record tables as a text listing.
//
// Record table entry, little-endian, no entry header:
//   0   u16      record count N
//   2   u16      record size M (at most MaxRecordSize)
//   4   N * M    the records, back to back
//
// Listing, every line ended by CR LF:
//   File contains N records each M bytes
//   Record <index>: <hex bytes joined by ","> : <bytes up to the first zero>
// The index is zero-filled to the number of digits of N; the character part
// keeps control bytes and bytes from 128 up exactly as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The longest record a table may have.
constexpr std::size_t MaxRecordSize = 2000;

constexpr std::size_t RecordTableHeaderSize = 4;

struct TRecordTableHeader {
  std::uint16_t RecordCount = 0;
  std::uint16_t RecordSize = 0;
};

TRecordTableHeader DecodeRecordTableHeader(std::span<const std::uint8_t> Bytes);

// The whole listing, built once. A record size above MaxRecordSize raises
// ELBXException; records missing from the bytes, "Stream read error".
std::string ListRecordTable(std::span<const std::uint8_t> Bytes);
