/*
 * Tests ReadWave, which walks RIFF bytes built by the WaveBytes helpers to the first WAVE form and
 * returns a WaveLayout. The layout holds the format chunk copied into at least the 18 bytes of a
 * WAVEFORMATEX, the offset and size of the sample data cut to the file, and the first loop of a
 * sampler chunk found after the data. LoopFromSampler then turns that loop into a byte section of
 * the data buffer with a repetition count, which TakeLoopRepetition spends one play at a time. The
 * last test generates the installation sound files with a script and reads them back after
 * unscrambling.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "FakePorts.h"
#include "WaveBytes.h"
#include "config/Scramble.h"
#include "sound/Wave.h"

namespace vlm::test {
namespace {

// Twelve bytes, which is three whole blocks at the block alignment of 4 used below.
const std::string kSamples = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";

std::optional<WaveLayout> Read(const std::string& file) { return ReadWave(Bytes(file), file.size()); }

// dataOffset counts from the start of the bytes passed to ReadWave.
std::string DataOf(const std::string& file, const WaveLayout& w) { return file.substr(w.dataOffset, w.dataSize); }

TEST(ReadWave, FindsFormatSamplesAndFirstLoopOfTheSamplerChunk) {
  // Only the first of the two loop records is reported.
  const std::string file = Riff({Chunk("fmt ", PcmFormat()), Chunk("data", kSamples),
                                 Chunk("smpl", SamplerBody(1000, 5000, 2) + SamplerBody(1, 2, 3))});
  const auto w = Read(file);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->format.size(), 18u);  // a 16-byte chunk gets the 18 bytes of a WAVEFORMATEX
  EXPECT_EQ(w->FormatTag(), 1);
  EXPECT_EQ(w->Channels(), 2);
  EXPECT_EQ(w->SamplesPerSecond(), 44100u);
  EXPECT_EQ(w->BlockAlign(), 4);
  EXPECT_EQ(w->BitsPerSample(), 16);
  EXPECT_EQ(w->ExtraSize(), 0);
  EXPECT_EQ(DataOf(file, *w), kSamples);
  EXPECT_TRUE(w->hasSampler);
  EXPECT_EQ(w->loop.startSample, 1000u);
  EXPECT_EQ(w->loop.endSample, 5000u);
  EXPECT_EQ(w->loop.playCount, 2u);
}

TEST(ReadWave, SkipsOtherChunksIncludingPadBytesOfOddSizes) {
  // Without the pad byte after the 3-byte "LIST" the walk would land one byte short of "data".
  const std::string file = Riff({Chunk("fmt ", PcmFormat()), Chunk("LIST", "abc"), Chunk("JUNK", "12345"),
                                 Chunk("data", kSamples), Chunk("cue ", "x"), Chunk("smpl", SamplerBody(4, 8, 0))});
  // Chunk pads the 3-byte LIST, 5-byte JUNK and 1-byte cue bodies to even sizes.
  const auto w = Read(file);
  ASSERT_TRUE(w);
  EXPECT_EQ(DataOf(file, *w), kSamples);
  EXPECT_EQ(w->loop.endSample, 8u);
}

TEST(ReadWave, FindsTheWaveFormAfterOtherTopLevelChunks) {
  // The leading JUNK chunk and the RIFF of form AVI are skipped, even though the AVI form holds a
  // data chunk.
  const std::string file =
      Chunk("JUNK", "zz") + Riff({Chunk("data", "no")}, "AVI ") + Riff({Chunk("fmt ", PcmFormat()), Chunk("data", kSamples)});
  const auto w = Read(file);
  ASSERT_TRUE(w);
  EXPECT_EQ(DataOf(file, *w), kSamples);
}

TEST(ReadWave, WithoutUsableSamplerChunkTheLoopIsZero) {
  // The third file stops 50 bytes into the sampler body (after 12 RIFF header, 8 + 16 format and 8
  // + 12 data bytes, plus the 8-byte smpl header), which is 10 bytes short of the 36-byte header
  // plus the 24-byte loop record.
  const std::vector<std::string> files = {
      Riff({Chunk("fmt ", PcmFormat()), Chunk("data", kSamples)}),
      // A sampler header without a loop record: the next chunk's bytes are not taken as a loop.
      Riff({Chunk("fmt ", PcmFormat()), Chunk("data", kSamples), Chunk("smpl", SamplerBody(0, 0, 0).substr(0, 36)),
            Chunk("JUNK", std::string(24, '\x7f'))}),
      // The file ends inside the loop record while the RIFF and the sampler chunk declare it whole.
      Riff({Chunk("fmt ", PcmFormat()), Chunk("data", kSamples), Chunk("smpl", SamplerBody(9, 9, 9))})
          .substr(0, 12 + 8 + 16 + 8 + kSamples.size() + 8 + 50),
  };
  for (const auto& file : files) {
    const auto w = Read(file);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->hasSampler);
    EXPECT_EQ(w->loop.startSample, 0u);
    EXPECT_EQ(w->loop.endSample, 0u);
    // A zero loop gives no loop section, so the sound plays once.
    EXPECT_FALSE(LoopFromSampler(w->loop, w->BlockAlign(), w->dataSize).Loops());
  }
}

TEST(ReadWave, ShortFormatChunkIsZeroFilledAndCbSizeIsHonoured) {
  // A 14-byte WAVEFORMAT (no bits per sample, no cbSize).
  auto w = Read(Riff({Chunk("fmt ", PcmFormat().substr(0, 14)), Chunk("data", kSamples)}));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->format.size(), 18u);
  // The 14 bytes end before bits per sample, so that field reads the zero fill, while BlockAlign
  // lies inside the 14 bytes and stays 4.
  EXPECT_EQ(w->BitsPerSample(), 0);
  EXPECT_EQ(w->BlockAlign(), 4);

  // An extensible format that announces 22 extra bytes in an 18-byte chunk: the copy is long
  // enough for all of them (zeros), so the device never reads past it.
  const std::string extensible = Le16(0xFFFE) + PcmFormat().substr(2) + Le16(22);
  w = Read(Riff({Chunk("fmt ", extensible), Chunk("data", kSamples)}));
  ASSERT_TRUE(w);
  // The 18 bytes of the chunk plus the 22 announced by cbSize.
  EXPECT_EQ(w->format.size(), 40u);
  EXPECT_EQ(w->format[39], 0);
}

TEST(ReadWave, DataChunkLongerThanTheFileIsCutToTheFile) {
  // Declares 100000 body bytes, but only 12 follow.
  const std::string file = Riff({Chunk("fmt ", PcmFormat()), Chunk("data", kSamples, 100000)});
  const auto w = Read(file);
  ASSERT_TRUE(w);
  EXPECT_EQ(DataOf(file, *w), kSamples);
  EXPECT_EQ(w->dataSize, kSamples.size());
}

TEST(ReadWave, RejectsFilesWithoutFormatOrSamples) {
  const std::string fmt = Chunk("fmt ", PcmFormat());
  const std::string data = Chunk("data", kSamples);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The RIFF size of 2 cannot hold even the 4-byte form, and the JUNK size 0xFFFFFFFF cannot be
  // added to an offset within 32 bits.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"only a header", "RIFF"},
      {"not RIFF", "RIFX" + Le32(40) + "WAVE" + fmt + data},
      {"other form", Riff({fmt, data}, "AVI ")},
      {"no format", Riff({data})},
      {"no data", Riff({fmt, Chunk("smpl", SamplerBody(1, 2, 0))})},
      {"data only before the format", Riff({data, fmt})},
      {"format runs past the file", Riff({Chunk("fmt ", PcmFormat(), 400)})},
      {"RIFF size too small for its form", "RIFF" + Le32(2) + "WAVE" + fmt + data},
      {"size field wraps", Riff({Chunk("JUNK", "", 0xFFFFFFFF), fmt, data})},
  };
  for (const auto& c : cases) EXPECT_FALSE(Read(c.bytes)) << c.what;
  // A null pointer with zero length is rejected as well.
  EXPECT_FALSE(ReadWave(nullptr, 0));
}

TEST(LoopFromSampler, SamplesTimesBlockAlignAndCountZeroIsEndless) {
  struct Case {
    SamplerLoop loop;
    uint16_t blockAlign;
    size_t bufferSize;
    uint32_t start, end;
    int32_t remaining;
  };
  // Byte positions are sample positions times the block alignment, so 100 × 4 = 400 and 200 × 4 =
  // 800; a count of 0 gives remaining -1, and any other count is kept as it is.
  const Case cases[] = {
      {{100, 200, 0}, 4, 1000, 400, 800, -1},
      {{100, 200, 2}, 4, 1000, 400, 800, 2},
      {{100, 200, 1}, 2, 1000, 200, 400, 1},
      {{0, 200, 2}, 4, 1000, 0, 0, 0},        // no start: plays once
      {{100, 0, 2}, 4, 1000, 0, 0, 0},        // no end: plays once
      {{100, 200, 2}, 0, 1000, 0, 0, 0},      // no block alignment
      {{100, 250, 2}, 4, 1000, 0, 0, 0},      // end at the buffer's end: no notification there
      {{0x40000000, 0x40000001, 2}, 4, 1000, 0, 0, 0},  // would wrap in 32 bits
  };
  for (const auto& c : cases) {
    const LoopSection s = LoopFromSampler(c.loop, c.blockAlign, c.bufferSize);
    EXPECT_EQ(s.start, c.start) << c.loop.startSample << " " << c.loop.endSample;
    EXPECT_EQ(s.end, c.end);
    EXPECT_EQ(s.remaining, c.remaining);
  }
}

TEST(LoopFromSampler, PlayCountTwoPlaysTheSectionThreeTimes) {
  // A remaining of 2 allows two repetitions after the first play, so the section plays three times
  // and remaining ends at 0.
  int32_t remaining = LoopFromSampler({100, 200, 2}, 4, 1000).remaining;
  int plays = 1;
  while (TakeLoopRepetition(remaining)) ++plays;
  EXPECT_EQ(plays, 3);
  EXPECT_EQ(remaining, 0);

  // -1 is never spent, so the repetitions never run out.
  remaining = LoopFromSampler({100, 200, 0}, 4, 1000).remaining;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(TakeLoopRepetition(remaining));
  EXPECT_EQ(remaining, -1);
}

TEST(DemoSounds, GeneratedInstallationFilesReadBackWithTheirLoop) {
  TempDir dir;
  // Needs python3 on the path and the script in the source tree; the script writes the files under
  // the temporary directory.
  const std::string cmd = "python3 " + SourceDir() + "/testing/sounds/make_sounds.py install " + dir.path();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char* name : {"Bin/etc0000.bin", "Bin/etc0001.bin"}) {
    std::ifstream in(dir.File(name), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 1000u) << name;
    // The raw file does not read as a wave until ScrambleBytes has run over it in place.
    EXPECT_FALSE(ReadWave(bytes.data(), bytes.size())) << name << " is stored scrambled";
    ScrambleBytes(bytes.data(), bytes.data(), bytes.size());
    const auto w = ReadWave(bytes.data(), bytes.size());
    ASSERT_TRUE(w) << name;
    EXPECT_EQ(w->SamplesPerSecond(), 44100u);
    EXPECT_EQ(w->BlockAlign(), 4);
    const LoopSection loop = LoopFromSampler(w->loop, w->BlockAlign(), w->dataSize);
    // etc0000.bin, the file BackgroundMusic loads as its music, loops endlessly over a non-empty
    // section; etc0001.bin, the jingle, has no sampler chunk.
    if (std::string(name) == "Bin/etc0000.bin") {
      EXPECT_TRUE(loop.Loops());
      EXPECT_EQ(loop.remaining, -1);
      EXPECT_LT(loop.start, loop.end);
    } else {
      EXPECT_FALSE(w->hasSampler);
    }
  }
}

}  // namespace
}  // namespace vlm::test
