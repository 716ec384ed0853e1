#pragma once
// The ids derived from the PC's network adapters: the device id that the easy-play login sends,
// and the machine id ("SYSID") of the system information.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/SystemPorts.h"

namespace vlm {

// Twelve lower-case hex digits of the adapter's six address bytes.
std::string AdapterAddressHex(const NetworkAdapter& adapter);

// The adapter's id: SHA-1 hex of (SHA-1 hex of the address digits, then the salt).
std::string AdapterId(const NetworkAdapter& adapter, std::string_view salt);

// How much an adapter looks like the PC's own fixed network card (higher is better).
int AdapterScore(const NetworkAdapter& adapter);

// The id of the best-scoring adapter; among equal scores the greatest id byte-wise, so the result
// does not depend on the order the system lists the adapters in. Empty without adapters.
std::string DeviceIdOf(const std::vector<NetworkAdapter>& adapters, std::string_view salt);
bool IsKnownDeviceIdOf(const std::vector<NetworkAdapter>& adapters, std::string_view salt, std::string_view id);

// The same over this PC's adapters (SysPorts().adapters) and the program's salt.
std::string DeviceId();
bool IsKnownDeviceId(std::string_view id);

// "SYSID": the first 24 hex digits of the MD5 of the first adapter's address digits; "Unknown"
// when there is no adapter list.
std::string MachineIdOf(const std::optional<std::vector<NetworkAdapter>>& adapters);
std::string MachineId();

}  // namespace vlm
