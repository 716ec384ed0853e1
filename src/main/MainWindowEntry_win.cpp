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

GameStartHooks MakeGameStartHooks(GameConfig& config, const GameSelection& selection) {
  GameStartHooks hooks;
  hooks.prepareSelectedConfiguration = [&config, folder = selection.ConfigFolder()] {
    // The selected player's configuration becomes the launcher-wide one; the guest's when it
    // cannot be copied.
    if (!config.CopyProfileConfToLauncherWide(folder)) config.CopyProfileConfToLauncherWide(10);
    LauncherConfiguration(config).ReloadLauncherWideEnvironmentOption();
  };
  hooks.describeSelection = [selection](GameArguments& args) { DescribeSelection(selection, args); };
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
  hooks.startGame = [&config](int initialData, const GameSelection& selection) {
    StartGame(MakeGameStartHooks(config, selection), initialData);
  };
  hooks.startOffline = [&config](const GameSelection& selection) {
    StartOffline(MakeGameStartHooks(config, selection));
  };
  hooks.config = &config;
  hooks.savePlayerList = [] { PlayerListManager::Instance().Save(); };
  auto bgmLevel = [&config] { return static_cast<int>(config.Current().window[win::BGMLevel]); };
  RunMainWindow(start, hooks, bgmLevel);
  return StartupEnd::DialogEnded;
}

}  // namespace vlm
