// sysinfo, deviceid, onedrive: the system information as support sees it.
#include <cctype>
#include <cstdio>
#include <string>

#include "Command.h"
#include "base/Utf.h"
#include "system/DeviceId.h"
#include "system/GamepadMonitor.h"
#include "system/OneDrive.h"
#include "system/SystemInfo.h"
#include "vlm_deploy.h"

namespace vlmtool {
namespace {

// The system information of this PC (hardware part, pads and OneDrive status; no players).
int SysInfo(const Args& args) {
  // "--pads" is listed as a switch, so it takes no value, while "--work" consumes the next
  // argument; any positional argument at all means the command was misused.
  auto o = ParseOptions(args, {"--pads"});
  if (!o.positional.empty()) return Usage("sysinfo");
  vlm::SystemInfo info;
  vlm::CollectSystemInfo(info);
  vlm::SystemInfoSources s;
  s.hardware = info.entries;
  if (o.Has("--pads")) s.padNames = vlm::ConnectedPadNames(0);
  // The OneDrive check runs on the work folder, which defaults to the current folder "." when
  // "--work" is absent.
  s.oneDriveStatus = vlm::OneDriveUsageStatus(o.Get("--work", "."));
  std::printf("%s", vlm::Utf16ToUtf8(vlm::SystemInfoText(vlm::ComposeSystemInfo(s))).c_str());
  // The report is printed before the gamepad monitor is torn down, and it is printed even when WMI
  // failed; only the exit code and the stderr note tell the failure apart.
  vlm::DestroyGamepadMonitor();
  if (info.failed) std::fprintf(stderr, "vlmtool: WMI failed; the launcher would show its warning\n");
  return info.failed ? 1 : 0;
}

// Strips ':' and '-' wherever they appear, so "02-00:00aabbcc" is accepted as well as
// "02:00:00:aa:bb:cc". It then requires exactly 12 hex digits; any other character rejects the
// text. On rejection the adapter's address is left untouched.
bool ParseMac(const std::string& text, vlm::NetworkAdapter& a) {
  std::string digits;
  for (char c : text) {
    if (c == ':' || c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    digits += c;
  }
  if (digits.size() != 12) return false;
  // Each pair of digits becomes one byte, so "020000aabbcc" gives 0x02 0x00 0x00 0xaa 0xbb 0xcc.
  // stoul cannot throw here because every digit was checked above.
  for (size_t i = 0; i < 6; ++i) a.address[i] = uint8_t(std::stoul(digits.substr(i * 2, 2), nullptr, 16));
  return true;
}

// Without --mac: this PC's device id and machine id. With "--mac ADDR" (repeatable, each optionally
// followed by --type, --desc and --ip for that adapter): the ids those adapters give.
int DeviceIdCmd(const Args& args) {
  auto o = ParseOptions(args);
  if (!o.positional.empty()) return Usage("deviceid");
  std::string salt = o.Get("--salt", vlm::deploy::kDeviceIdSalt);
  // The salt is checked before anything else, so it applies to both the local ids and the ids
  // built from "--mac" adapters.
  if (salt.size() != 3) return Fail("the salt has three characters");
  if (!o.Has("--mac")) {
    std::printf("DeviceId %s\nSYSID    %s\n", vlm::DeviceId().c_str(), vlm::MachineId().c_str());
    return 0;
  }
  std::vector<vlm::NetworkAdapter> adapters;
  for (const auto& [key, value] : o.named) {
    if (key == "--mac") {
      adapters.emplace_back();
      adapters.back().type = 6;
      adapters.back().firstIpAddress = "0.0.0.0";
      if (!ParseMac(value, adapters.back())) return Fail("bad address " + value + " (12 hex digits)");
    } else if (adapters.empty() && (key == "--type" || key == "--desc" || key == "--ip")) {
      return Fail(key + " belongs after a --mac");
    } else if (key == "--type") {
      adapters.back().type = uint32_t(vlm::AtoiLike(value));
    } else if (key == "--desc") {
      adapters.back().description = value;
    } else if (key == "--ip") {
      adapters.back().firstIpAddress = value;
    }
  }
  for (const auto& a : adapters) {
    std::printf("%s score %d id %s\n", vlm::AdapterAddressHex(a).c_str(), vlm::AdapterScore(a),
                vlm::AdapterId(a, salt).c_str());
  }
  // The combined ids are derived from the whole list, not from any single adapter printed above.
  std::printf("DeviceId %s\nSYSID    %s\n", vlm::DeviceIdOf(adapters, salt).c_str(), vlm::MachineIdOf(adapters).c_str());
  return 0;
}

int OneDrive(const Args& args) {
  auto o = ParseOptions(args);
  // Exactly one positional argument is required: the work folder.
  if (o.positional.size() != 1) return Usage("onedrive");
  std::printf("%s\n", vlm::Utf16ToUtf8(vlm::OneDriveUsageStatus(o.positional[0])).c_str());
  return 0;
}

Registration regSysInfo("sysinfo", "sysinfo [--pads] [--work FOLDER]", &SysInfo);
Registration regDeviceId("deviceid",
                         "deviceid [--salt XYZ] [--mac 02:00:00:aa:bb:cc [--type 6] [--desc TEXT] [--ip A.B.C.D]]...",
                         &DeviceIdCmd);
Registration regOneDrive("onedrive", "onedrive WORKFOLDER", &OneDrive);

}  // namespace
}  // namespace vlmtool
