/*
 * Computes the checksum one byte at a time with a 256-entry table built at compile time. Each
 * entry is its byte placed in the top eight bits and run through eight shift-and-XOR steps.
 */
#include "base/Crc32.h"

#include <array>

namespace vlm {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i << 24;
    for (int bit = 0; bit < 8; ++bit) v = (v & 0x80000000u) ? (v << 1) ^ 0x04C11DB7u : (v << 1);
    table[i] = v;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32Msb(const void* data, size_t size, uint32_t initial) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t crc = initial;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ kTable[((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}

}  // namespace vlm
