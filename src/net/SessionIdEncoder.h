#pragma once
// The session id that goes on the game's command line, encoded with the digest of the current
// minute so that a copied command line stops working soon after.
#include <cstdint>
#include <string_view>

namespace TSL::cis {

class SessionIdCoder {
 public:
  virtual ~SessionIdCoder() = default;
};

class SessionIdEncoder : public SessionIdCoder {
 public:
  // Encodes at once with the current minute. The session id must be 56 hexadecimal digits;
  // anything else leaves the output empty.
  explicit SessionIdEncoder(std::string_view sessionId);
  // The same with a given minute (minutes since 1970-01-01 UTC).
  SessionIdEncoder(std::string_view sessionId, int64_t minute);

  const char* Encoded() const { return output_; }  // 64 characters, or empty

  static int64_t CurrentMinute();

 private:
  void Encode(std::string_view sessionId, int64_t minute);
  char reserved_[57] = {};
  char plain_[65] = {};
  char output_[65] = {};
  uint8_t digest_[16] = {};
};

}  // namespace TSL::cis
