#pragma once
// The system information over the run's configuration: each player's block from the settings
// record of the player's folder, the virtual pad of the current profile, and the whole text.
#include <string>
#include <vector>

#include "system/SystemInfo.h"
#include "system/SystemInfoSources.h"

namespace vlm {

class GameConfig;
struct ProfileSettings;

// What a player's block shows of a settings record: every environment value as (key, stored
// word) in key order, and the window settings.
PlayerConfigView PlayerConfigOf(const ProfileSettings& record);
// Record 0..10 of the configuration (anything else reads record 10).
PlayerConfigSource ConfigRecordsOf(const GameConfig& config);
// The profile list and the current profile's virtual pad; pads and OneDrive status as given.
LauncherSideInfo LauncherSideOf(const GameConfig& config, std::vector<std::u16string> padNames,
                                std::u16string oneDriveStatus);

// The lines of the system information: reads every profile after the first of the profile list
// again from its files, then composes the holder's entries, the support id, the pads, the
// launcher settings and one block per registered player.
std::vector<InfoLine> BuildSystemInfoLines(const SystemInfo& holder, GameConfig& config,
                                           const PlayerListManager& players, std::vector<std::u16string> padNames,
                                           std::u16string oneDriveStatus);

}  // namespace vlm
