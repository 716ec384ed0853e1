// Connects the main window to the rest of the launcher: the configuration checks of its first
// tick, the game and offline starts, and the music level.
#include <windows.h>

#include "MainWindowEntry.h"
#include "app/ChildProcess.h"
#include "app/Configuration.h"
#include "config/KeyConfig.h"
#include "playerdata/PlayerList.h"
#include "ui/main_window/MainWindow.h"

namespace vlm {

namespace {

GameStartHooks MakeGameStartHooks(GameConfig& config) {
  GameStartHooks hooks;
  hooks.prepareSelectedConfiguration = [&config] {
    // The guest configuration until the player list panel chooses a player.
    config.CopyProfileConfToLauncherWide(10);
    LauncherConfiguration(config).ReloadLauncherWideEnvironmentOption();
  };
  hooks.updateConfigurationFiles = [&config] {
    const int saved = config.currentPosition;
    config.currentPosition = -1;
    if (config.HasKeyConfigFile(false) && config.HasKeyConfigFile(true))
      config.EnsureKeyConfigCurrent();
    else
      config.SaveKeyConfig();
    config.LoadEnvironmentOption();
    config.WriteGraphicsIni();
    const bool tsf = LauncherWideWord(config, kUseTSF) == "Enable";
    config.currentPosition = saved;
    return tsf;
  };
  hooks.endLauncherWindow = [] { ::PostQuitMessage(0); };
  return hooks;
}

}  // namespace

StartupEnd RunLauncherMainWindow(const MainWindowStart& start, GameConfig& config) {
  MainWindowHooks hooks;
  hooks.firstCheck = [&config] {
    LauncherConfiguration(config).ReloadLauncherWideEnvironmentOption();
    CheckScreenSizeOnStart(config);
    CheckVirtualFullScreenUIScale(config);
  };
  hooks.registeredPlayers = [] { return PlayerListManager::Instance().Count(); };
  hooks.startGame = [&config](int initialData) { StartGame(MakeGameStartHooks(config), initialData); };
  hooks.startOffline = [&config] { StartOffline(MakeGameStartHooks(config)); };
  hooks.savePlayerList = [] { PlayerListManager::Instance().Save(); };
  auto bgmLevel = [&config] { return static_cast<int>(config.Current().window[win::BGMLevel]); };
  RunMainWindow(start, hooks, bgmLevel);
  return StartupEnd::DialogEnded;
}

}  // namespace vlm
