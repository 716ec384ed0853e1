/*
 * Holds the single hook set, created on first use, that the application fills in.
 */
#include "playerdata/PlayerDataHooks.h"

namespace vlm {

PlayerDataHookSet& PlayerDataHooks() {
  static PlayerDataHookSet hooks;
  return hooks;
}

}  // namespace vlm
