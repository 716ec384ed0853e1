/*
 * Copies the holder's entries and the launcher data into one SystemInfoSources. It then builds a
 * PlayerSection per player-list row, taking the character name from the list and the settings from
 * the config callback.
 */
#include "system/SystemInfoSources.h"

#include "platform/Platform.h"
#include "playerdata/PlayerList.h"

namespace vlm {

SystemInfoSources GatherSystemInfoSources(const SystemInfo& holder, const PlayerListManager& players,
                                          const LauncherSideInfo& launcher, const PlayerConfigSource& config) {
  SystemInfoSources s;
  s.hardware = holder.entries;
  // The trial code is converted from the ANSI code page; an empty code leaves supportId empty.
  if (!players.TrialCode().empty()) s.supportId = Sys().codePage->ToWide(players.TrialCode());
  s.padNames = launcher.padNames;
  s.virtualPad = launcher.virtualPad;
  s.oneDriveStatus = launcher.oneDriveStatus;
  for (int row = 0; row < players.Count(); ++row) {
    PlayerSection p;
    p.playerName = players.CharacterName(row);
    // Without a callback a player keeps only the name: no environment lines, and all window values
    // zero.
    if (config) {
      // PlayerRecordIndex looks at profileList[row + 1], so row 0 uses the list's second number.
      PlayerConfigView view = config(PlayerRecordIndex(launcher.profileList, row));
      p.environment = std::move(view.environment);
      p.window = view.window;
    }
    s.players.push_back(std::move(p));
  }
  return s;
}

}  // namespace vlm
