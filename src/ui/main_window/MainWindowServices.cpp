/*
 * Binds the run's configuration and a player selection into the GameStartHooks that a game or
 * offline start calls. One hook makes the selected profile's configuration the launcher-wide one,
 * one copies row, slot and session id into the game arguments, and one brings the key
 * configuration and graphics ini up to date and reports whether UseTSF is "Enable".
 */
#include "ui/main_window/MainWindowServices.h"

#include "app/Configuration.h"
#include "config/GameConfig.h"

namespace vlm {

void DescribeSelection(const GameSelection& selection, GameArguments& args) {
  args.row = selection.row;
  args.slot = selection.slot;
  args.sessionId = selection.sessionId;
}

GameStartHooks GameStartFor(GameConfig& config, const GameSelection& selection) {
  GameStartHooks hooks;
  // The folder is captured by value when the hooks are built, while config is captured by
  // reference and must outlive the hooks.
  hooks.prepareSelectedConfiguration = [&config, folder = selection.ConfigFolder()] {
    // The selected player's configuration becomes the launcher-wide one; the guest's when it
    // cannot be copied.
    if (!config.CopyProfileConfToLauncherWide(folder)) config.CopyProfileConfToLauncherWide(10);
    LauncherConfiguration(config).ReloadLauncherWideEnvironmentOption();
  };
  hooks.describeSelection = [selection](GameArguments& args) { DescribeSelection(selection, args); };
  hooks.updateConfigurationFiles = [&config] {
    CurrentPositionScope launcherWide(config, kLauncherWideFolder);
    if (config.HasKeyConfigFile(false) && config.HasKeyConfigFile(true))
      config.EnsureKeyConfigCurrent();
    else
      config.SaveKeyConfig();
    config.LoadEnvironmentOption();
    config.WriteGraphicsIni();
    return LauncherWideWord(config, kUseTSF) == "Enable";
  };
  return hooks;
}

}  // namespace vlm
