/*
 * Derives ids from network adapters. Each adapter gets a salted double SHA-1 of its address hex,
 * and AdapterScore ranks the adapters. DeviceIdOf picks the top-ranked id, while IsKnownDeviceIdOf
 * accepts the id of any adapter. MachineIdOf instead hashes the first listed adapter's address
 * with MD5. The wrappers without arguments read the adapter list from SysPorts() on each call and
 * treat a failed lookup as no id.
 */
#include "system/DeviceId.h"

#include <algorithm>
#include <utility>

#include "base/Hex.h"
#include "base/Md5.h"
#include "base/Sha1.h"
#include "vlm_deploy.h"

namespace vlm {
namespace {

constexpr uint32_t kIfTypeEthernet = 6;
constexpr uint32_t kIfTypeWireless = 71;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::string AdapterAddressHex(const NetworkAdapter& adapter) {
  return LowerHex(adapter.address);
}

std::string AdapterId(const NetworkAdapter& adapter, std::string_view salt) {
  std::string b = Sha1::HexOf(AdapterAddressHex(adapter));
  b += salt;
  return Sha1::HexOf(b);
}

int AdapterScore(const NetworkAdapter& adapter) {
  int score = 0;
  if (adapter.firstIpAddress != "0.0.0.0") score += 1;
  if (adapter.type == kIfTypeEthernet) {
    score += 3;
  } else if (adapter.type == kIfTypeWireless) {
    score += 1;
  }
  if (!Contains(adapter.description, "USB")) score += 1;
  if (!Contains(adapter.description, "Virtual") && !Contains(adapter.description, "virtual") &&
      !Contains(adapter.description, "VIRTUAL")) {
    score += 1;
  }
  return score;
}

std::string DeviceIdOf(const std::vector<NetworkAdapter>& adapters, std::string_view salt) {
  std::vector<std::pair<int, std::string>> scored;
  scored.reserve(adapters.size());
  for (const NetworkAdapter& a : adapters) scored.emplace_back(AdapterScore(a), AdapterId(a, salt));
  if (scored.empty()) return {};
  // std::string compares char_traits<char>, which is byte-wise unsigned: the ids are hex anyway.
  std::sort(scored.begin(), scored.end());
  // Sorting the pairs ascending, by score and then by id, puts the highest score last, and among
  // equal scores the greatest id.
  return scored.back().second;
}

bool IsKnownDeviceIdOf(const std::vector<NetworkAdapter>& adapters, std::string_view salt, std::string_view id) {
  for (const NetworkAdapter& a : adapters) {
    if (AdapterId(a, salt) == id) return true;
  }
  return false;
}

std::string DeviceId() {
  auto adapters = SysPorts().adapters->Adapters();
  if (!adapters) return {};
  return DeviceIdOf(*adapters, deploy::kDeviceIdSalt);
}

bool IsKnownDeviceId(std::string_view id) {
  auto adapters = SysPorts().adapters->Adapters();
  if (!adapters) return false;
  return IsKnownDeviceIdOf(*adapters, deploy::kDeviceIdSalt, id);
}

std::string MachineIdOf(const std::optional<std::vector<NetworkAdapter>>& adapters) {
  if (!adapters || adapters->empty()) return "Unknown";
  return Md5::HexOf(AdapterAddressHex(adapters->front())).substr(0, 24);
}

std::string MachineId() { return MachineIdOf(SysPorts().adapters->Adapters()); }

}  // namespace vlm
