#pragma once
// The maintenance check and the special information of the game API server. Their replies are
// small JSON-like texts read with fixed text searches; the searches are what the server was
// written against, so they stay exactly as they are.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/HttpTransport.h"
#include "net/ImageBlock.h"

namespace vlm {

// The maintenance reply (ANSI text): the status is the text between the last "\":\"" and the last
// "\"}", read as a leading decimal number; the message runs from index 9 up to the first "\",".
// True only when both markers are there.
bool ReadServerState(std::string_view reply, std::string& text, int32_t& status);

// The value of key K: after the first occurrence of "K": (and the value's opening quote) up to the
// next double quote. Empty when the key or the closing quote is missing.
std::string ReadReplyKey(std::string_view reply, std::string_view key);

class ServerStateChecker {
 public:
  explicit ServerStateChecker(HttpTransport& transport = DefaultHttpTransport()) : transport_(transport) {}
  virtual ~ServerStateChecker() = default;

  // idHash: the text of "player.ini" (may be empty: the check is then a GET without a body).
  bool Check(const std::string& idHash);

  std::string text;   // after a successful check: the message (ANSI)
  int32_t status = 0;  // after a successful check: 1 = maintenance

 private:
  HttpTransport& transport_;
};

class SpecialInformation {
 public:
  explicit SpecialInformation(HttpTransport& transport = DefaultHttpTransport()) : transport_(transport) {}

  // Reads domain, path and rel from the special information, then downloads the banner from
  // https://domain/path in the same session. An image of 1024 bytes or less is refused.
  bool Fetch();
  void ReleaseImage();

  ImageBlock* image() { return image_.get(); }
  int32_t imageSize = -1;  // -1 when no image is held
  std::string link;        // the value of rel
  uint8_t valid = 0;       // 1 after a fully successful fetch

 private:
  HttpTransport& transport_;
  std::unique_ptr<ImageBlock> image_;
};

}  // namespace vlm
