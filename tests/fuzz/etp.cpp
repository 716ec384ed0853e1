// Arbitrary bytes as an ETP message pack.
#include <cstddef>
#include <cstdint>

#include "core/Etp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vlm::EtpResourceUtil reader;
  reader.ReadPack(data, size);
  for (const auto& entry : reader.Texts()) (void)reader.Find(entry.first);
  return 0;
}
