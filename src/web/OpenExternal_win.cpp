#include <windows.h>
#include <shellapi.h>

#include <string>

#include "web/OpenExternal.h"

namespace vlm {
namespace {

class ShellOpener final : public ExternalOpener {
 public:
  bool Open(std::u16string_view url) override {
    const std::wstring text(url.begin(), url.end());
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOW));
    return result > 32;  // values up to 32 are the shell's error codes
  }
};

}  // namespace

ExternalOpener& SystemExternalOpener() {
  static ShellOpener opener;
  return opener;
}

}  // namespace vlm
