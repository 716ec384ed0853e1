/*
 * Adapts the run's GameConfig to the system-information sources. PlayerConfigOf flattens a
 * settings record, and ConfigRecordsOf wraps the records as a callback. LauncherSideOf takes the
 * profile list and the current virtual pad. BuildSystemInfoLines reloads the profiles first, then
 * hands everything to GatherSystemInfoSources and ComposeSystemInfo.
 */
#include "system/SystemInfoConfig.h"

#include <utility>

#include "base/Utf.h"
#include "config/GameConfig.h"

namespace vlm {
PlayerConfigView PlayerConfigOf(const ProfileSettings& record) {
  PlayerConfigView view;
  for (int key = 0; key < kEnvKeyCount; ++key)
    view.environment.emplace_back(AsciiToU16(kEnvKeyNames[size_t(key)]), AsciiToU16(VocabularyWord(record.environment[size_t(key)])));
  for (int i = 0; i < kWindowSettingCount; ++i) view.window[size_t(i)] = record.window[size_t(i)];
  return view;
}

PlayerConfigSource ConfigRecordsOf(const GameConfig& config) {
  // The callback holds a reference, so config must outlive every call to it.
  return [&config](int record) {
    // Any record outside 0..kProfileRecords-1 reads the launcher-wide record; -1 and 11 both land
    // there.
    if (record < 0 || record >= kProfileRecords) record = kLauncherWideRecord;
    return PlayerConfigOf(config.records[size_t(record)]);
  };
}

LauncherSideInfo LauncherSideOf(const GameConfig& config, std::vector<std::u16string> padNames,
                                std::u16string oneDriveStatus) {
  LauncherSideInfo info;
  info.profileList = config.profileList;
  const VirtualPadSettings& pad = config.Current().virtualPad;
  info.virtualPad = {pad[vpad::isEnable], pad[vpad::Size], pad[vpad::UseTouchChar]};
  info.padNames = std::move(padNames);
  info.oneDriveStatus = std::move(oneDriveStatus);
  return info;
}

std::vector<InfoLine> BuildSystemInfoLines(const SystemInfo& holder, GameConfig& config,
                                           const PlayerListManager& players, std::vector<std::u16string> padNames,
                                           std::u16string oneDriveStatus) {
  // The game may have changed the players' settings since start-up.
  config.LoadAllProfiles();
  const LauncherSideInfo launcher = LauncherSideOf(config, std::move(padNames), std::move(oneDriveStatus));
  return ComposeSystemInfo(GatherSystemInfoSources(holder, players, launcher, ConfigRecordsOf(config)));
}

}  // namespace vlm
