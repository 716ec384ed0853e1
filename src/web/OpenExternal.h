#pragma once
// Opening an address in the user's default browser (the shell's "open" verb). Page script, server
// replies and the special-information link all reach this, so only absolute http and https
// addresses are handed to the shell; a path, a program, "file:" or any other scheme is refused.
#include <string_view>

namespace vlm {

// The shell side: ShellExecuteW(null, "open", url, null, null, SW_SHOW) on Windows.
class ExternalOpener {
 public:
  virtual ~ExternalOpener() = default;
  virtual bool Open(std::u16string_view url) = 0;  // true when the shell took it
};

// The platform's opener (the shell on Windows; on the host one that opens nothing).
ExternalOpener& SystemExternalOpener();

// "http://" or "https://" (any letter case) with a host, and no blank or control character.
bool IsExternalAddress(std::u16string_view url);

// Refuses what IsExternalAddress refuses; else hands the address to the opener unchanged.
bool OpenExternalUrl(std::u16string_view url, ExternalOpener& opener = SystemExternalOpener());

}  // namespace vlm
