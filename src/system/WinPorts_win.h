#pragma once
// The Windows implementations of the system room's ports (SystemPorts_win.cpp installs them).
#include <windows.h>
#include <unknwn.h>

#include "platform/Handles_win.h"
#include "system/SystemPorts.h"

namespace vlm::win {

WmiPort& WmiCollector();   // Wmi_win.cpp
GamepadPort& Gamepads();   // Gamepads_win.cpp

}  // namespace vlm::win
