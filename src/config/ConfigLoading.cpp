// The start-up loading of the configuration: input lists, presets, the profile table with its
// defaults, the launcher-wide profile, the player profiles and the pad configurations. Migration
// runs inside the reads (Migration.cpp) and leaves its marks in changeFlags.
#include "config/GameConfig.h"

namespace vlm {

uint32_t GameConfig::LoadAtStartup(const std::vector<int>& registeredFolders) {
  LoadInputCommonList(inputCommonListResource);
  LoadInputIgnoreList(inputIgnoreListResource);
  LoadKeyboardPresets();
  LoadPadPresets();
  LoadMousePresets();
  BuildProfileList(registeredFolders);

  // Every record starts from the defaults. They only depend on the preset lists, so the
  // launcher-wide record is filled once and handed to the others.
  currentPosition = -1;
  SetEnvironmentDefaults();
  SetKeyConfigDefaults();
  for (int r = 0; r < kProfileRecords; ++r)
    if (r != kLauncherWideRecord) records[r] = records[kLauncherWideRecord];

  LoadLauncherWideProfile();
  LoadAllProfiles();
  LoadPadConfigs();
  return changeFlags;
}

void GameConfig::LoadLauncherWideProfile() {
  CurrentPositionScope launcherWide(*this, kLauncherWideFolder);
  if (!LoadEnvironmentOption()) SetEnvironmentDefaults();
  if (!LoadKeyConfig()) SetKeyConfigDefaults();
  if (!LoadButtonCaptions()) {
    Current().window[win::ButtonCaptionType] = 0;
    Current().captions = IdentityCaptionMaps();
  }
}

bool GameConfig::LoadProfile(int position) {
  if (position < 0 || static_cast<size_t>(position) >= profileList.size()) return false;
  CurrentPositionScope profile(*this, position);
  // All three are read even when one fails: each may upgrade its own file.
  const bool environment = LoadEnvironmentOption();
  const bool keys = LoadKeyConfig();
  const bool captions = LoadButtonCaptions();
  const bool loaded = environment && keys && captions;
  // Folders 10 and 11 share the launcher-wide record: nothing to hand over there.
  if (!loaded && &Current() != &records[kLauncherWideRecord]) Current() = records[kLauncherWideRecord];
  return loaded;
}

bool GameConfig::LoadAllProfiles() {
  bool all = true;
  for (size_t position = 1; position < profileList.size(); ++position)
    all = LoadProfile(static_cast<int>(position)) && all;
  return all;
}

}  // namespace vlm
