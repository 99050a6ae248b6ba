// Bytes as text in the manifest: hexadecimal for short fixed fields, base64
// for runs of any length. The readers name What (the field) when they refuse.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

std::string ToHex(std::span<const std::uint8_t> Bytes);
std::vector<std::uint8_t> FromHex(const std::string& Text, const std::string& What);
std::string ToBase64(std::span<const std::uint8_t> Bytes);
std::vector<std::uint8_t> FromBase64(const std::string& Text, const std::string& What);
