/*
 * Sys builds the process-wide Platform once, through InstallDefaultPlatform.
 */
#include "platform/Platform.h"

namespace vlm {

Platform& Sys() {
  static Platform platform = [] {
    Platform p;
    InstallDefaultPlatform(p);
    return p;
  }();
  return platform;
}

}  // namespace vlm
