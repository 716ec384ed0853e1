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
#include "net/ServiceHttp.h"

namespace vlm {

// The maintenance reply (ANSI text): the status is the text between the last "\":\"" and the last
// "\"}", read as a leading decimal number; the message runs from index 9 up to the first "\",".
// True only when both markers are there.
bool ReadServerState(std::string_view reply, std::string& text, int32_t& status);

// The value of key K: after the first occurrence of "K": (and the value's opening quote) up to the
// next double quote. Empty when the key or the closing quote is missing.
std::string ReadReplyKey(std::string_view reply, std::string_view key);

// The banner is taken only as a PNG (signature and header) of at most the area the main window
// gives it; other formats are refused.
inline constexpr uint32_t kBannerMaxWidth = 652;
inline constexpr uint32_t kBannerMaxHeight = 197;
bool IsAcceptableBanner(std::string_view bytes);

// Both checks run their requests on a worker thread and wait for them (RequestRunner.h).
class ServerStateChecker {
 public:
  explicit ServerStateChecker(HttpTransport& transport = DefaultHttpTransport()) : transport_(transport) {}
  virtual ~ServerStateChecker() = default;

  // idHash: the text of "player.ini" (may be empty: the check is then a GET without a body).
  bool Check(const std::string& idHash) {
    Start(idHash);
    return Finish();
  }
  // The same in two halves, so the caller can do other work while the request is in flight:
  // Start sends it from its worker, Finish waits for it and reads the reply.
  void Start(const std::string& idHash);
  bool Finish();

  std::string text;   // after a successful check: the message (ANSI)
  int32_t status = 0;  // after a successful check: 1 = maintenance

 private:
  HttpTransport& transport_;
  std::unique_ptr<BackgroundRequest<ServiceReply>> pending_;
};

// What the special-information work hands back from its worker: the link and the banner's bytes.
struct FetchedSpecialInformation {
  bool infoOk = false;  // the information had a domain and a path
  std::string link;
  bool imageOk = false;
  std::string image;
};

class SpecialInformation {
 public:
  explicit SpecialInformation(HttpTransport& transport = DefaultHttpTransport()) : transport_(transport) {}

  // Reads domain, path and rel from the special information, then downloads the banner from
  // https://domain/path in the same session. An image of 1024 bytes or less, one over 1 MiB, and
  // one that IsAcceptableBanner refuses are not taken.
  bool Fetch() {
    Start();
    return Finish();
  }
  // Fetch in two halves (see ServerStateChecker::Start); a started fetch that is never finished
  // is simply let go.
  void Start();
  bool Finish();
  void ReleaseImage();

  ImageBlock* image() { return image_.get(); }
  int32_t imageSize = -1;  // -1 when no image is held
  std::string link;        // the value of rel
  uint8_t valid = 0;       // 1 after a fully successful fetch

 private:
  HttpTransport& transport_;
  std::unique_ptr<ImageBlock> image_;
  std::unique_ptr<BackgroundRequest<FetchedSpecialInformation>> pending_;
};

}  // namespace vlm
