#pragma once
// Gathers what the system information text is made of from the run's objects: the collected
// holder, the player list and (through a callback) each player's configuration record.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "system/SystemInfo.h"

namespace vlm {

class PlayerListManager;

// The part of a configuration record (ProfileSettings) that a player's block shows.
struct PlayerConfigView {
  // Every environment value in key order as (key, vocabulary word).
  std::vector<std::pair<std::u16string, std::u16string>> environment;
  std::array<int32_t, kWindowSettingCount> window{};
};
// The view of record 0..10 of the configuration.
using PlayerConfigSource = std::function<PlayerConfigView(int record)>;

struct LauncherSideInfo {
  std::vector<int> profileList;  // the configuration's profile list (folder numbers)
  VirtualPadState virtualPad;    // of the current profile
  std::vector<std::u16string> padNames;
  std::u16string oneDriveStatus;
};

SystemInfoSources GatherSystemInfoSources(const SystemInfo& holder, const PlayerListManager& players,
                                          const LauncherSideInfo& launcher, const PlayerConfigSource& config);

}  // namespace vlm
