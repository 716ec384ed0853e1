#include "app/Configuration.h"

#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "config/Xml.h"
#include "playerdata/PlayerDataHooks.h"
#include "playerdata/PlayerList.h"

namespace vlm {

void InstallPlayerDataHooks() { PlayerDataHooks() = {&GameDocumentsFolder, &IsSilentMode}; }

std::string LauncherWideWord(const GameConfig& config, EnvKey key) {
  return std::string(VocabularyWord(config.records[kLauncherWideRecord][key]));
}

uint32_t LauncherConfiguration::LoadAll() {
  EnsureFolder(PlayerFolder(kLauncherWideFolder) + "save/Conf/");
  EnsureFolder(PlayerFolder(kLauncherWideFolder) + "save/OfflineConf/");
  InstallPlayerDataHooks();
  auto& players = PlayerListManager::Instance();
  players.Load();
  std::vector<int> folders;
  for (int row = 0; row < players.Count(); ++row) folders.push_back(players.Slot(row));
  // Input lists, presets, every profile with migration, pad configurations; the change flags.
  const uint32_t flags = config_.LoadAtStartup(folders);
  XmlReleaseKeptBlocks();  // the start-up's run of large files is over
  return flags;
}

bool LauncherConfiguration::OpeningMovieEnabled() { return LauncherWideWord(config_, kOpeningMovie) == "Enable"; }

void LauncherConfiguration::ReloadLauncherWideEnvironmentOption() {
  CurrentPositionScope launcherWide(config_, kLauncherWideFolder);
  config_.LoadEnvironmentOption();
}

void FirstMainWindowCheck(GameConfig& config) {
  // The screen size check reads the launcher-wide environment option file itself and ends with
  // the virtual full screen check: one read and one run of each.
  CurrentPositionScope launcherWide(config, kLauncherWideFolder);
  CheckScreenSizeOnStart(config);
}

int LauncherConfiguration::OpeningMovieType() { return MovieTypeOfWord(LauncherWideWord(config_, kOPMovieToPlay)); }

}  // namespace vlm
