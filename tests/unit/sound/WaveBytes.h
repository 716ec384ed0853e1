#pragma once
// Builds RIFF/WAVE bytes for the sound tests.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace vlm::test {

inline std::string Le32(uint32_t v) {
  return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}
inline std::string Le16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }

// A chunk with its pad byte when the body is odd; declared overrides the size field.
inline std::string Chunk(const std::string& id, const std::string& body, int64_t declared = -1) {
  std::string c = id + Le32(declared < 0 ? uint32_t(body.size()) : uint32_t(declared)) + body;
  if (declared < 0 && body.size() % 2) c += '\0';
  return c;
}

inline std::string Riff(std::initializer_list<std::string> chunks, const std::string& form = "WAVE") {
  std::string body = form;
  for (const auto& c : chunks) body += c;
  return Chunk("RIFF", body);
}

// PCM stereo 16-bit, 16-byte format chunk body.
inline std::string PcmFormat(uint16_t channels = 2, uint32_t rate = 44100, uint16_t bits = 16) {
  const uint16_t block = uint16_t(channels * bits / 8);
  return Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) + Le16(bits);
}

inline std::string SamplerBody(uint32_t start, uint32_t end, uint32_t count) {
  std::string header = Le32(0) + Le32(0) + Le32(22675) + Le32(60) + Le32(0) + Le32(0) + Le32(0) + Le32(1) + Le32(0);
  return header + Le32(7) + Le32(0) + Le32(start) + Le32(end) + Le32(0) + Le32(count);
}

inline const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace vlm::test
