// The device id of the easy-play login and the machine id of the system information.
#include <gtest/gtest.h>

#include <algorithm>

#include "SystemFakes.h"
#include "system/DeviceId.h"
#include "vlm_deploy.h"

namespace vlm {
namespace {

using test::Adapter;

// kMacA prints as "020000aabbcc" through AdapterAddressHex; each address yields one id below, and
// their string order (kIdC greatest, kIdA least) decides the ties further down.
constexpr std::array<uint8_t, 6> kMacA = {0x02, 0x00, 0x00, 0xaa, 0xbb, 0xcc};
constexpr std::array<uint8_t, 6> kMacB = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr std::array<uint8_t, 6> kMacC = {0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
// SHA-1(SHA-1("<12 hex digits>") + "Lq7"), worked out independently.
constexpr char kIdA[] = "0a74b6b6b25b6c5b485110c9ae7b8b77398135f6";
constexpr char kIdB[] = "5ad8bb72d38cc33cc668bad6d7c8e9262b33f403";
constexpr char kIdC[] = "a4639f9021c40adad84c49fa7d298dd8035a195d";

TEST(DeviceId, AdapterIdIsTheSaltedSha1Chain) {
  NetworkAdapter a = Adapter(kMacA, 6, "Intel(R) Ethernet");
  EXPECT_EQ(AdapterAddressHex(a), "020000aabbcc");
  EXPECT_EQ(AdapterId(a, "Lq7"), kIdA);
  EXPECT_EQ(AdapterId(Adapter(kMacB, 6, ""), "Lq7"), kIdB);
  EXPECT_NE(AdapterId(a, "Lq8"), kIdA);
}

TEST(DeviceId, Scores) {
  struct Case {
    uint32_t type;
    const char* description;
    const char* ip;
    int score;
  } cases[] = {
      {6, "Realtek PCIe GbE", "192.168.0.2", 6},
      {6, "Realtek PCIe GbE", "0.0.0.0", 5},
      {71, "Intel Wireless-AC", "10.0.0.5", 4},
      {6, "ASIX USB Ethernet", "10.0.0.5", 5},
      {6, "Hyper-V Virtual Ethernet Adapter", "10.0.0.5", 5},
      {6, "vmware virtual nic", "10.0.0.5", 5},
      {6, "VIRTUAL USB adapter", "0.0.0.0", 3},
      {24, "Loopback", "127.0.0.1", 3},
      {6, "Usb virtuaL", "1.2.3.4", 6},  // the words are matched in the three spellings only
  };
  for (const Case& c : cases) {
    // Every case shares kMacA, so only type, description and address move the score; the streamed
    // text names the failing case.
    EXPECT_EQ(AdapterScore(Adapter(kMacA, c.type, c.description, c.ip)), c.score) << c.description << " " << c.ip;
  }
}

TEST(DeviceId, HighestScoreWinsWhateverTheOrder) {
  std::vector<NetworkAdapter> adapters = {
      Adapter(kMacC, 71, "Wireless"),                 // 4, greatest id
      Adapter(kMacA, 6, "Onboard Ethernet"),          // 6
      Adapter(kMacB, 6, "Hyper-V Virtual Ethernet"),  // 5
  };
  // Three rotations put each adapter first once, so the result cannot depend on list position: the
  // wired kMacA adapter wins on score 6 although kMacC has the greatest id.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(DeviceIdOf(adapters, "Lq7"), kIdA);
    std::rotate(adapters.begin(), adapters.begin() + 1, adapters.end());
  }
}

TEST(DeviceId, EqualScoresTakeTheGreaterIdWhateverTheOrder) {
  std::vector<NetworkAdapter> adapters = {Adapter(kMacB, 6, "LAN 1"), Adapter(kMacC, 6, "LAN 2"),
                                          Adapter(kMacA, 71, "Wireless")};
  // LAN 1 and LAN 2 both score 6 with the default address, so the tie goes to kIdC, which sorts
  // above kIdB; the wireless kMacA adapter scores lower.
  EXPECT_EQ(DeviceIdOf(adapters, "Lq7"), kIdC);
  std::swap(adapters[0], adapters[1]);
  EXPECT_EQ(DeviceIdOf(adapters, "Lq7"), kIdC);
}

TEST(DeviceId, KnownIdIsAnyAdaptersId) {
  std::vector<NetworkAdapter> adapters = {Adapter(kMacA, 6, "LAN"), Adapter(kMacB, 71, "Wireless USB")};
  EXPECT_TRUE(IsKnownDeviceIdOf(adapters, "Lq7", kIdA));
  EXPECT_TRUE(IsKnownDeviceIdOf(adapters, "Lq7", kIdB));  // not the chosen one, still this PC's
  EXPECT_FALSE(IsKnownDeviceIdOf(adapters, "Lq7", kIdC));
  // An empty id matches nothing, and with no adapters no id is known.
  EXPECT_FALSE(IsKnownDeviceIdOf(adapters, "Lq7", ""));
  EXPECT_FALSE(IsKnownDeviceIdOf({}, "Lq7", kIdA));
}

TEST(DeviceId, ThroughThePortsWithTheDeploymentSalt) {
  test::FakeSystemPorts ports;
  ports.adapters.list = std::vector<NetworkAdapter>{Adapter(kMacB, 71, "Wireless"), Adapter(kMacA, 6, "LAN")};
  // FakeSystemPorts routes DeviceId() to this list, so it must equal the pure choice made with the
  // deployment salt; the 40 characters are the hex digits of a 20-byte SHA-1.
  EXPECT_EQ(DeviceId(), DeviceIdOf(*ports.adapters.list, deploy::kDeviceIdSalt));
  EXPECT_EQ(DeviceId().size(), 40u);
  EXPECT_TRUE(IsKnownDeviceId(DeviceId()));
  // The machine id follows the first adapter in the list, not the best one.
  EXPECT_EQ(MachineId(), "572e74cdf761d0e403850991");

  // With kMacA alone the machine id equals the SYSID value the collection tests expect.
  ports.adapters.list = std::vector<NetworkAdapter>{Adapter(kMacA, 6, "LAN")};
  EXPECT_EQ(MachineId(), "240cd1e768354760c5747c7a");

  ports.adapters.list = std::nullopt;  // no adapters: the system answers "no data"
  EXPECT_EQ(DeviceId(), "");
  EXPECT_FALSE(IsKnownDeviceId(kIdA));
  EXPECT_EQ(MachineId(), "Unknown");

  // An empty list and an unreadable one give the same empty id and "Unknown" machine id.
  ports.adapters.list = std::vector<NetworkAdapter>{};
  EXPECT_EQ(DeviceId(), "");
  EXPECT_EQ(MachineId(), "Unknown");
}

}  // namespace
}  // namespace vlm
