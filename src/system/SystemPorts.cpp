/*
 * Builds the process-wide port table once, on first use, with the platform's defaults.
 */
#include "system/SystemPorts.h"

namespace vlm {

SystemPorts& SysPorts() {
  static SystemPorts* ports = [] {
    auto* p = new SystemPorts;
    InstallDefaultSystemPorts(*p);
    return p;
  }();
  return *ports;
}

}  // namespace vlm
