#include "sound/Wave.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vlm {
namespace {

constexpr size_t kFormatMinimum = 18;     // sizeof a packed WAVEFORMATEX
constexpr size_t kSamplerHeader = 36;
constexpr size_t kSamplerLoopRecord = 24;

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Chunk {
  size_t body;        // offset of the chunk's data
  uint64_t declared;  // size from its header, not yet checked against anything
};

// Walks the chunks between from and end (a chunk list), as the multimedia library does: each
// header is 8 bytes, an odd-sized chunk is followed by one pad byte.
std::optional<Chunk> FindChunk(const uint8_t* bytes, size_t from, size_t end, const char id[4]) {
  uint64_t pos = from;
  while (pos + 8 <= end) {
    const uint8_t* header = bytes + pos;
    const uint64_t declared = Le32(header + 4);
    if (std::memcmp(header, id, 4) == 0) return Chunk{static_cast<size_t>(pos + 8), declared};
    pos += 8 + declared + (declared & 1);
  }
  return std::nullopt;
}

// The RIFF chunk of form "WAVE": the range of its sub-chunks, cut to the file.
std::optional<std::pair<size_t, size_t>> FindWaveForm(const uint8_t* bytes, size_t size) {
  uint64_t pos = 0;
  while (pos + 12 <= size) {
    const uint8_t* header = bytes + pos;
    const uint64_t declared = Le32(header + 4);
    if (std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0) {
      if (declared < 4) return std::nullopt;
      const uint64_t end = std::min<uint64_t>(pos + 8 + declared, size);
      return std::make_pair(static_cast<size_t>(pos + 12), static_cast<size_t>(end));
    }
    pos += 8 + declared + (declared & 1);
  }
  return std::nullopt;
}

}  // namespace

uint16_t WaveLayout::Field16(size_t at) const {
  if (at + 2 > format.size()) return 0;
  return static_cast<uint16_t>(format[at] | format[at + 1] << 8);
}

uint32_t WaveLayout::SamplesPerSecond() const { return format.size() >= 8 ? Le32(format.data() + 4) : 0; }

std::optional<WaveLayout> ReadWave(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr) return std::nullopt;
  const auto form = FindWaveForm(bytes, size);
  if (!form) return std::nullopt;
  const auto [first, end] = *form;

  const auto fmt = FindChunk(bytes, first, end, "fmt ");
  if (!fmt || fmt->declared > end - fmt->body) return std::nullopt;  // the format must be whole
  const size_t fmtSize = static_cast<size_t>(fmt->declared);
  WaveLayout wave;
  wave.format.assign(std::max(fmtSize, kFormatMinimum), 0);
  std::memcpy(wave.format.data(), bytes + fmt->body, fmtSize);
  // cbSize counts extra bytes after the 18; a format that claims more than the chunk holds gets
  // zeros there instead of the sound library reading past our copy.
  const size_t extra = wave.ExtraSize();
  if (wave.format.size() < kFormatMinimum + extra) wave.format.resize(kFormatMinimum + extra, 0);

  // "data" and "smpl" are looked for after the format chunk, as the chunks are walked in order.
  const uint64_t afterFmt = uint64_t(fmt->body) + fmtSize + (fmtSize & 1);
  if (afterFmt > end) return std::nullopt;
  const auto data = FindChunk(bytes, static_cast<size_t>(afterFmt), end, "data");
  if (!data) return std::nullopt;
  wave.dataOffset = data->body;
  wave.dataSize = static_cast<size_t>(std::min<uint64_t>(data->declared, end - data->body));

  const auto smpl = FindChunk(bytes, static_cast<size_t>(afterFmt), end, "smpl");
  if (smpl && smpl->declared >= kSamplerHeader + kSamplerLoopRecord &&
      end - smpl->body >= kSamplerHeader + kSamplerLoopRecord) {
    const uint8_t* record = bytes + smpl->body + kSamplerHeader;
    wave.hasSampler = true;
    wave.loop.startSample = Le32(record + 8);
    wave.loop.endSample = Le32(record + 12);
    wave.loop.playCount = Le32(record + 20);
  }
  return wave;
}

LoopSection LoopFromSampler(const SamplerLoop& loop, uint16_t blockAlign, size_t bufferSize) {
  const uint64_t start = uint64_t(loop.startSample) * blockAlign;
  const uint64_t end = uint64_t(loop.endSample) * blockAlign;
  LoopSection section;
  // A notification can only sit inside the buffer; a start past it cannot be played from.
  if (end >= bufferSize || start >= bufferSize) return section;
  section.start = static_cast<uint32_t>(start);
  section.end = static_cast<uint32_t>(end);
  section.remaining = loop.playCount == 0 ? -1 : static_cast<int32_t>(loop.playCount);
  if (!section.Loops()) section = LoopSection{};
  return section;
}

bool TakeLoopRepetition(int32_t& remaining) {
  if (remaining == 0) return false;
  if (remaining > 0) --remaining;
  return true;
}

}  // namespace vlm
