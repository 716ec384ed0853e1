// The x-nrvlauth element reader (Internet Explorer) with arbitrary attribute values: the input is
// split at zero bytes into the values of the thirteen names, in order (a missing part is a
// missing attribute).
#include <cstdint>
#include <map>
#include <string>

#include "base/Utf.h"
#include "web/LoginPageReader.h"

namespace {
struct Quiet final : vlm::LoginNotifier {
  void OnLoginResult(const vlm::LoginResult&) override {}
  void OnMakeCharacter() override {}
  void OnServerMessage(std::u16string_view) override {}
};
struct Element final : vlm::LoginAttributeSource {
  std::map<std::u16string, std::u16string> values;
  std::optional<std::u16string> StringAttribute(std::u16string_view name) override {
    auto it = values.find(std::u16string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  Element e;
  size_t pos = 0;
  for (std::u16string_view name : vlm::kLoginAttributeNames) {
    if (pos > in.size()) break;
    size_t end = in.find('\0', pos);
    if (end == std::string_view::npos) end = in.size();
    const std::string_view part = in.substr(pos, end - pos);
    if (!(part.size() == 1 && part[0] == '-')) e.values[std::u16string(name)] = vlm::Utf8ToUtf16(part);
    pos = end + 1;
  }
  static vlm::LoginAttributeReader reader;  // one record for the component's life
  Quiet q;
  reader.Read(u"https://localhost:44300/account/app/svc/bridgelogingate", &e, q);
  return 0;
}
