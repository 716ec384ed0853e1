/*
 * Writes one catalogue pack in the layout ReadPack reads. An "EVTX" header and a "CMNH" summary
 * come first, then a "BLJA" block holding an "INDX" chunk of (number, offset) pairs and a "TEXT"
 * chunk of NUL-terminated strings. Every header is four 32-bit words, every chunk is closed by a
 * "FOOT", and the chunk bodies are padded to 16 bytes.
 */
#include "core/Etp.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vlm {

std::vector<uint8_t> BuildEtpPack(const std::vector<std::pair<uint32_t, std::string>>& entries, bool bigEndian) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    if (bigEndian)
      for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    else
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto putTag = [&](const char* tag) {
    // Big-endian packs store the tag reversed, so the reader's big-endian read yields the same
    // number as a little-endian one.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[bigEndian ? 3 - i : i]));
  };
  auto header = [&](const char* tag, uint32_t content, uint32_t extra) {
    putTag(tag);
    put32(16);
    put32(content);
    put32(extra);
  };
  auto round16 = [](size_t n) { return (n + 15) / 16 * 16; };

  std::string textBytes;
  std::vector<std::pair<uint32_t, uint32_t>> index;
  for (const auto& [number, text] : entries) {
    index.emplace_back(number, static_cast<uint32_t>(textBytes.size()));
    textBytes += text;
    textBytes.push_back('\0');
  }
  // Example: three entries take 24 index bytes, which round16 makes 32.
  const size_t indexSize = round16(index.size() * 8);
  const size_t textSize = round16(textBytes.size());
  const size_t bljaContent = 16 + indexSize + 16 + 16 + textSize + 16;
  const size_t evtxContent = 16 + 16 + 16 + 16 + bljaContent + 16;

  uint32_t lowest = entries.empty() ? 0 : entries.front().first;
  uint32_t highest = entries.empty() ? 0 : entries.back().first;
  // ReadPack takes this extra word's top byte, 2, as the format version.
  header("EVTX", static_cast<uint32_t>(evtxContent), 0x02000001);
  header("CMNH", 16, 0);
  put32(100);
  put32(static_cast<uint32_t>(entries.size()));
  put32(lowest);
  put32(highest);
  header("FOOT", 0, 0);
  header("BLJA", static_cast<uint32_t>(bljaContent), 1);
  header("INDX", static_cast<uint32_t>(indexSize), 0);
  for (const auto& [number, offset] : index) {
    put32(number);
    put32(offset);
  }
  while (out.size() % 16) out.push_back(0);
  header("FOOT", 0, 0);
  header("TEXT", static_cast<uint32_t>(textSize), 0);
  out.insert(out.end(), textBytes.begin(), textBytes.end());
  while (out.size() % 16) out.push_back(0);
  header("FOOT", 0, 0);
  // These two footers close the BLJA block and then the pack, bringing the reader's depth counts
  // back down.
  header("FOOT", 0, 0);
  header("FOOT", 0, 0);
  return out;
}

}  // namespace vlm
