// The wave reader at the exact ends of its chunks: a field that ends where the chunk or the file
// ends is read, one byte less is not, and nothing is read past the bytes it was given.
#include <gtest/gtest.h>

#include <vector>

#include "WaveBytes.h"
#include "sound/Wave.h"

namespace vlm::test {
namespace {

const std::string kSamples = "\x01\x02\x03\x04\x05\x06\x07\x08";

// Reads from a heap copy of exactly the file's size, so a read one byte past it is an error.
std::optional<WaveLayout> ReadExact(const std::string& file) {
  std::vector<uint8_t> bytes(file.begin(), file.end());
  return ReadWave(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

// A RIFF header that declares `declared` bytes whatever follows.
std::string RiffDeclaring(uint32_t declared, const std::string& body) { return "RIFF" + Le32(declared) + "WAVE" + body; }

TEST(WaveEnds, LoopRecordEndingAtTheEndOfFileOrChunk) {
  const std::string head = Chunk("fmt ", PcmFormat()) + Chunk("data", kSamples);
  const std::string smpl = Chunk("smpl", SamplerBody(4, 6, 1));  // 8 + 36 + 24 bytes
  struct Case {
    const char* what;
    std::string file;
    bool sampler;
  };
  const std::string whole = RiffDeclaring(uint32_t(4 + head.size() + smpl.size()), head + smpl);
  const Case cases[] = {
      {"record ends at the end of the file and the RIFF", whole, true},
      {"file one byte short of the record's end", whole.substr(0, whole.size() - 1), false},
      {"RIFF declares one byte less than the record needs",
       RiffDeclaring(uint32_t(4 + head.size() + smpl.size() - 1), head + smpl), false},
      {"chunk declares one byte less than header and record",
       RiffDeclaring(uint32_t(4 + head.size() + smpl.size()), head + "smpl" + Le32(59) + SamplerBody(4, 6, 1)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto w = ReadExact(c.file);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->hasSampler, c.sampler);
    EXPECT_EQ(w->loop.endSample, c.sampler ? 6u : 0u);
    EXPECT_EQ(w->loop.playCount, c.sampler ? 1u : 0u);
  }
}

TEST(WaveEnds, ChunksAtTheEndOfTheFormList) {
  const std::string fmt = Chunk("fmt ", PcmFormat());
  struct Case {
    const char* what;
    std::string file;
    bool ok;
    size_t dataSize;
  };
  const std::string data = Chunk("data", kSamples);
  const Case cases[] = {
      {"data body ends at the end", Riff({fmt, data}), true, kSamples.size()},
      {"data body one byte short of what it declares", Riff({fmt, data}).substr(0, 12 + fmt.size() + data.size() - 1),
       true, kSamples.size() - 1},
      {"empty data chunk whose header ends at the end", Riff({fmt, Chunk("data", "")}), true, 0},
      {"data header cut by one byte", Riff({fmt, Chunk("data", "")}).substr(0, 12 + fmt.size() + 7), false, 0},
      // The form list declares the data chunk out of itself; the bytes after it are not its.
      {"RIFF ends before the data header", RiffDeclaring(uint32_t(4 + fmt.size() + 7), fmt + data), false, 0},
      {"RIFF ends one byte into the samples", RiffDeclaring(uint32_t(4 + fmt.size() + 8 + 1), fmt + data), true, 1},
      {"format chunk ends exactly at the file's end", Riff({fmt}), false, 0},
      {"format chunk one byte longer than the file", Riff({fmt}).substr(0, 12 + fmt.size() - 1), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto w = ReadExact(c.file);
    ASSERT_EQ(w.has_value(), c.ok);
    if (w) {
      EXPECT_EQ(w->dataSize, c.dataSize);
      EXPECT_LE(w->dataOffset + w->dataSize, c.file.size());
    }
  }
}

TEST(WaveEnds, EveryCutOfAWholeFileStaysInsideIt) {
  const std::string file = Riff({Chunk("fmt ", PcmFormat()), Chunk("LIST", "abc"), Chunk("data", kSamples),
                                 Chunk("smpl", SamplerBody(1, 2, 0))});
  for (size_t n = 0; n <= file.size(); ++n) {
    const auto w = ReadExact(file.substr(0, n));
    if (w) {
      EXPECT_LE(w->dataOffset + w->dataSize, n) << n;
      EXPECT_EQ(w->hasSampler, n == file.size()) << n;
    }
  }
}

}  // namespace
}  // namespace vlm::test
