#pragma once
// What the player data needs from the application layer, which builds on this library and so
// cannot be called from it directly. The application sets both at start-up:
//   PlayerDataHooks() = {&GameDocumentsFolder, &IsSilentMode};
#include <string>

namespace vlm {

struct PlayerDataHookSet {
  // The per-user game folder ("…/My Games/<title>/", ending with "/"). While it is not set the
  // player list and the save data are neither read nor written.
  std::string (*gameFolder)() = nullptr;
  // True while the launcher's message boxes are suppressed (silent mode). Unset: never silent.
  bool (*isSilent)() = nullptr;
};

PlayerDataHookSet& PlayerDataHooks();

}  // namespace vlm
