// Arbitrary bytes as the launcher's command line (UTF-16 code units), split and checked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line;
  for (size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const auto args = vlm::SplitCommandLine(line);
  vlm::CommandLineValues values;
  const int result = vlm::CheckCommandLine(args, values, size ? data[0] * 1000u : 0u);
  if (result != 0 && result != 2 && result != 3) __builtin_trap();
  return 0;
}
