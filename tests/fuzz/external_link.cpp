// Text page script hands to the launcher (host object "user", window.external.user): the
// arguments are split from the input, joined, the link taken out and checked; whatever passes
// must be an absolute http or https address without blanks or control characters.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "web/BrowserRules.h"
#include "web/OpenExternal.h"

namespace {
struct Checking final : vlm::ExternalOpener {
  bool Open(std::u16string_view url) override {
    std::u16string lower(url.substr(0, 8));
    for (auto& c : lower) {
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    }
    const size_t host = lower.rfind(u"https://", 0) == 0 ? 8 : lower.rfind(u"http://", 0) == 0 ? 7 : 0;
    if (host == 0 || host >= url.size() || url[host] == u'/') std::abort();
    for (char16_t c : url) {
      if (c <= 0x20 || c == 0x7F) std::abort();
    }
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // UTF-16 code units from byte pairs; 0xFFFF separates arguments, 0xFFFE marks a non-string one.
  std::vector<std::optional<std::u16string>> arguments(1, std::u16string());
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = char16_t(data[i] | (data[i + 1] << 8));
    if (c == 0xFFFF) {
      arguments.emplace_back(std::u16string());
    } else if (c == 0xFFFE) {
      arguments.back().reset();
    } else if (arguments.back()) {
      arguments.back()->push_back(c);
    }
  }
  const auto text = vlm::JoinScriptArguments(arguments);
  if (!text) return 0;
  Checking opener;
  if (const auto target = vlm::ExternalLinkTarget(*text)) vlm::OpenExternalUrl(*target, opener);
  vlm::OpenExternalUrl(*text, opener);
  return 0;
}
