#pragma once
// CRC-32 with the generator polynomial 0x04C11DB7 processed most-significant bit first (the table
// of the MPEG-2 and POSIX checksums), without reflection and without a final XOR. The caller
// chooses the initial value: 0 for the per-user key, 0xFFFFFFFF gives CRC-32/MPEG-2.
#include <cstddef>
#include <cstdint>

namespace vlm {

uint32_t Crc32Msb(const void* data, size_t size, uint32_t initial = 0);

}  // namespace vlm
