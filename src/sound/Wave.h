#pragma once
// The RIFF/WAVE reading behind SoundPlayer::LoadWave: where the samples are, the format to create
// the sound buffer with, and the loop of the sampler chunk. Works on the unscrambled bytes of the
// whole file and never reads outside them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vlm {

// The first loop record of a "smpl" chunk (all zero when the file has none).
struct SamplerLoop {
  uint32_t startSample = 0;
  uint32_t endSample = 0;
  uint32_t playCount = 0;  // 0: endless
};

struct WaveLayout {
  // The "fmt " chunk as a WAVEFORMATEX: at least 18 bytes, zero-filled past the chunk, and long
  // enough for the extra bytes its cbSize announces, so the sound library never reads past it.
  std::vector<uint8_t> format;
  size_t dataOffset = 0;  // of the samples within the file
  size_t dataSize = 0;    // bytes of samples (cut to what the file holds)
  bool hasSampler = false;
  SamplerLoop loop;

  uint16_t FormatTag() const { return Field16(0); }
  uint16_t Channels() const { return Field16(2); }
  uint32_t SamplesPerSecond() const;
  uint16_t BlockAlign() const { return Field16(12); }
  uint16_t BitsPerSample() const { return Field16(14); }
  uint16_t ExtraSize() const { return Field16(16); }  // cbSize

 private:
  uint16_t Field16(size_t at) const;
};

// Finds the RIFF chunk of form "WAVE", its "fmt " chunk, and after that chunk the "data" chunk and
// an optional "smpl" chunk; other chunks are skipped (an odd-sized chunk is followed by one pad
// byte). Empty when there is no such RIFF chunk, no complete "fmt " chunk or no "data" chunk.
std::optional<WaveLayout> ReadWave(const uint8_t* bytes, size_t size);

// The loop section in byte offsets of the sound buffer.
struct LoopSection {
  uint32_t start = 0;      // byte offset where a repetition begins
  uint32_t end = 0;        // byte offset of the loop event
  int32_t remaining = 0;   // repetitions still to come; -1 endless
  bool Loops() const { return start != 0 && end != 0; }
};

// Start and end samples times the block alignment; play count 0 repeats endlessly. A loop whose
// end lies outside the buffer (where no position notification can be placed) does not loop.
LoopSection LoopFromSampler(const SamplerLoop& loop, uint16_t blockAlign, size_t bufferSize);

// What the loop thread does when playback passes the loop end: true when the section is to be
// played again (from its start); counts a finite number of repetitions down.
bool TakeLoopRepetition(int32_t& remaining);

}  // namespace vlm
