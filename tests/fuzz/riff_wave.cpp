// The sound files' RIFF/WAVE reading: any bytes, scrambled or not, give a layout that lies inside
// the file (or none), and the loop derived from it lies inside the samples.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config/Scramble.h"
#include "sound/Wave.h"

namespace {

void Check(const uint8_t* data, size_t size) {
  const auto wave = vlm::ReadWave(data, size);
  if (!wave) return;
  if (wave->format.size() < 18u || wave->format.size() < 18u + wave->ExtraSize()) std::abort();
  if (wave->dataOffset > size || wave->dataSize > size - wave->dataOffset) std::abort();
  volatile uint8_t sink = 0;
  for (size_t i = 0; i < wave->dataSize; i += 4096) sink = sink + data[wave->dataOffset + i];
  const vlm::LoopSection loop = vlm::LoopFromSampler(wave->loop, wave->BlockAlign(), wave->dataSize);
  if (loop.Loops() && (loop.end >= wave->dataSize || loop.start >= wave->dataSize)) std::abort();
  int32_t remaining = loop.remaining;
  for (int i = 0; i < 4; ++i) vlm::TakeLoopRepetition(remaining);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  // The launcher reads the stored files unscrambled first.
  std::vector<uint8_t> plain(data, data + size);
  vlm::ScrambleBytes(plain.data(), plain.data(), plain.size());
  Check(plain.data(), plain.size());
  return 0;
}
