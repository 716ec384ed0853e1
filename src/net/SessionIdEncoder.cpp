/*
 * Builds a 64-character encoded session id. The deployment's 8-character tag and the 56-digit id
 * form the plain text. Each of its bytes is shifted by a byte of the MD5 digest of the minute
 * number followed by the deployment salt. An invalid id leaves every buffer zeroed, so Encoded()
 * returns an empty string.
 */
#include "net/SessionIdEncoder.h"

#include <chrono>
#include <cstring>
#include <string>

#include "base/Md5.h"
#include "vlm_deploy.h"

namespace TSL::cis {
namespace {
constexpr size_t kTagLength = 8;
constexpr size_t kSaltLength = 12;
constexpr size_t kSessionLength = 56;
static_assert(sizeof(vlm::deploy::kSessionIdCoderTag) - 1 == kTagLength, "the session id tag has 8 characters");
static_assert(sizeof(vlm::deploy::kSessionIdCoderSalt) - 1 == kSaltLength, "the session id salt has 12 characters");

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

SessionIdEncoder::SessionIdEncoder(std::string_view sessionId) { Encode(sessionId, CurrentMinute()); }

SessionIdEncoder::SessionIdEncoder(std::string_view sessionId, int64_t minute) { Encode(sessionId, minute); }

int64_t SessionIdEncoder::CurrentMinute() {
  using namespace std::chrono;
  // Whole minutes by truncating division: 119 seconds give minute 1, 120 give 2.
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() / 60;
}

void SessionIdEncoder::Encode(std::string_view sessionId, int64_t minute) {
  // Rejection happens before anything is written, so output_ stays all zero.
  if (sessionId.size() != kSessionLength) return;
  for (char c : sessionId) {
    if (!IsHexDigit(c)) return;
  }
  std::memcpy(plain_, vlm::deploy::kSessionIdCoderTag, kTagLength);
  std::memcpy(plain_ + kTagLength, sessionId.data(), kSessionLength);

  const vlm::Md5::Digest d = vlm::Md5::Of(std::to_string(minute) + vlm::deploy::kSessionIdCoderSalt);
  std::memcpy(digest_, d.data(), sizeof digest_);
  for (int i = 0; i < 64; ++i) {
    const int c = static_cast<unsigned char>(plain_[i]);
    // The 16 digest bytes repeat every 16 positions. For a hex digit the result lies in 48..125:
    // '0' with digest byte 5 gives (48+5-48)%78+48 = 53, '5'.
    output_[i] = static_cast<char>((c + digest_[i % 16] - 48) % 78 + 48);
  }
  output_[64] = '\0';
}

}  // namespace TSL::cis
