// The login page-text reader with arbitrary page bytes; short pages are also checked against the
// ECMAScript expressions the reader stands for.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "web/LoginPageReader.h"

namespace {
// Each abort turns a broken promise of the reader into a fuzzer crash: a result with an empty sid,
// or a server message longer than kMaxPageAttributeChars.
struct Quiet final : vlm::LoginNotifier {
  void OnLoginResult(const vlm::LoginResult& r) override {
    if (r.sid.empty()) std::abort();  // a result always has a session
  }
  void OnMakeCharacter() override {}
  void OnServerMessage(std::u16string_view t) override {
    if (t.size() > vlm::kMaxPageAttributeChars) std::abort();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  Quiet q;
  vlm::ReadLoginResultFromPageText(u"https://localhost:44300/oauth/sp/sso/vlmwin/login", page, q);

  // Only short pages are compared, which keeps the std::regex work small for each input.
  if (size <= 200) {
    // In ECMAScript '.' stops at line breaks, so the greedy group runs to the last '>' on the
    // element's line, and FindLoginElementText must return exactly that text.
    static const std::regex element("<x-nrvlauth (.*)>");
    static const std::regex attribute("([^ ]+)=\"([^\"]+)\"");
    std::smatch m;
    const bool found = std::regex_search(page, m, element);
    const auto ours = vlm::FindLoginElementText(page);
    if (found != ours.has_value()) std::abort();
    if (found) {
      const std::string group = m[1].str();
      if (group != *ours) std::abort();
      size_t pos = 0;
      vlm::PageAttribute a;
      // For each regex match, NextPageAttribute must yield the same name and value in order,
      // advancing pos. For example, a="1" b="2" gives (a,1) then (b,2).
      for (auto it = std::sregex_iterator(group.begin(), group.end(), attribute); it != std::sregex_iterator(); ++it) {
        if (!vlm::NextPageAttribute(*ours, pos, a)) std::abort();
        if ((*it)[1].str() != a.name || (*it)[2].str() != a.value) std::abort();
      }
      // Once the regex matches run out, the reader must find nothing more, so both find the same
      // number of attributes.
      if (vlm::NextPageAttribute(*ours, pos, a)) std::abort();
    }
  }
  return 0;
}
