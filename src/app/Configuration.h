#pragma once
// The game configuration and the player list as start-up and the game start use them.
#include <cstdint>

#include "app/MainPhase.h"
#include "config/GameConfig.h"

namespace vlm {

// Sets the hooks through which the player data reaches the launcher's folders and silent mode.
void InstallPlayerDataHooks();

class LauncherConfiguration final : public ConfigurationPort {
 public:
  explicit LauncherConfiguration(GameConfig& config) : config_(config) {}
  uint32_t LoadAll() override;
  bool HasLauncherWideEnvironmentOption() override { return config_.HasLauncherWideEnvironmentOption(); }
  bool OpeningMovieEnabled() override;
  void ReloadLauncherWideEnvironmentOption() override;
  void WriteGraphicsIni() override { config_.WriteGraphicsIni(); }
  int OpeningMovieType() override;

 private:
  GameConfig& config_;
};

// The environment word of the launcher-wide record for a key ("Enable", "2nd_OPMovie", ...).
std::string LauncherWideWord(const GameConfig& config, EnvKey key);

// The main window's first check once its login page shows: the launcher-wide environment option
// file read again, then the screen size and virtual full screen checks.
void FirstMainWindowCheck(GameConfig& config);

}  // namespace vlm
