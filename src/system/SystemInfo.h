#pragma once
// The system information for support requests: the hardware part collected through WMI, and the
// text (list rows and clipboard text) composed from it, the gamepads, the launcher settings and
// each registered player's configuration.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "system/PadSettings.h"

namespace vlm {

struct SystemInfoEntry {
  std::u16string key, value;
  bool operator==(const SystemInfoEntry&) const = default;
};

// One per process. The collecting thread owns it until it reports that it has finished; the
// user-interface thread reads it only after that.
struct SystemInfo {
  std::vector<SystemInfoEntry> entries;  // in collection order
  bool failed = false;                   // WMI could not be reached or a query failed
};

// Clears the holder, runs the WMI queries (product, operating system, processor, graphics
// adapter, sound device) through SysPorts().wmi and appends the machine id ("SYSID"). A failure
// of WMI stops the queries and sets the failed flag; the entries gathered so far stay.
void CollectSystemInfo(SystemInfo& holder);

// Whether the button has to collect (again) before it can show anything: nothing collected yet,
// or the last collection failed.
bool NeedsCollection(const SystemInfo& holder);

// What one registered player contributes.
struct PlayerSection {
  std::u16string playerName;  // the character name of the player's slot
  // Every environment value of the player's record in key order: (key, vocabulary word).
  std::vector<std::pair<std::u16string, std::u16string>> environment;
  std::array<int32_t, kWindowSettingCount> window{};
};

struct SystemInfoSources {
  std::vector<SystemInfoEntry> hardware;  // the holder's entries
  std::u16string supportId;               // the easy-play account's trial code
  std::vector<std::u16string> padNames;   // connected gamepads' product names, in list order
  VirtualPadState virtualPad;             // of the current profile
  std::u16string oneDriveStatus;
  std::vector<PlayerSection> players;     // in player list order
};

// A line of the text; a line without key is an empty line (and no row of the list).
struct InfoLine {
  std::u16string key, value;
  bool IsBlank() const { return key.empty(); }
  bool operator==(const InfoLine&) const = default;
};

std::vector<InfoLine> ComposeSystemInfo(const SystemInfoSources& sources);

// Each line: the key padded with spaces to 30 characters, "= ", the value, a line feed; an empty
// line is a line feed alone.
std::u16string SystemInfoText(const std::vector<InfoLine>& lines);

// The clipboard bytes: the text in the ANSI code page (lines end with a line feed only). Empty
// for an empty text.
std::string SystemInfoClipboardBytes(const std::u16string& text);

// Whether an environment key stays out of a player's block.
bool IsExcludedEnvironmentKey(std::u16string_view key);

}  // namespace vlm
