/*
 * Collects hardware facts through WMI and turns them, with the launcher and player data, into
 * display lines and text. CollectSystemInfo connects once and runs the product, operating-system,
 * processor, graphics and sound queries in that order. Each query adds entries from the first
 * object it returns. It then appends the machine id. ComposeSystemInfo lays out the hardware
 * entries, the support id, the numbered pads, the launcher settings and one block per player as
 * InfoLines. SystemInfoText pads each key into an aligned text, and SystemInfoClipboardBytes
 * converts that text to the ANSI code page for the clipboard.
 */
#include "system/SystemInfo.h"

#include <string_view>

#include "base/Utf.h"
#include "platform/Platform.h"
#include "system/DeviceId.h"
#include "system/SystemPorts.h"

namespace vlm {
namespace {

// A property of a query and the key it is shown under. The key "KB" keeps the property name as
// key and puts "KB" after the value.
struct Property {
  // Used twice: as the property requested from WMI and as the lookup key into each returned
  // object.
  const char16_t* name;
  const char16_t* key;  // null: the property name
};

// A WQL statement and the properties taken, in order, from its first result object.
struct SimpleQuery {
  const char16_t* wql;
  std::vector<Property> properties;
};

const SimpleQuery kProductQuery = {u"Select * from Win32_ComputerSystemProduct",
                                   {{u"Vendor", nullptr}, {u"Name", u"ComputerSystemProductName"}}};

// A "KB" key keeps the WMI name and appends the unit to the value, so FreePhysicalMemory "123456"
// becomes the entry ("FreePhysicalMemory", "123456KB").
const SimpleQuery kOsQuery = {u"Select * from Win32_OperatingSystem",
                              {{u"Name", u"OSName"},
                               {u"OSArchitecture", nullptr},
                               {u"BuildNumber", nullptr},
                               {u"ServicePackMajorVersion", nullptr},
                               {u"ServicePackMinorVersion", nullptr},
                               {u"OSLanguage", nullptr},
                               {u"CurrentTimeZone", nullptr},
                               {u"FreePhysicalMemory", u"KB"},
                               {u"FreeSpaceInPagingFiles", u"KB"},
                               {u"FreeVirtualMemory", u"KB"},
                               {u"TotalVirtualMemorySize", u"KB"},
                               {u"TotalVisibleMemorySize", u"KB"},
                               {u"SystemDirectory", nullptr}}};

const SimpleQuery kProcessorQuery = {u"Select * from Win32_Processor",
                                     {{u"Name", u"CPUName"},
                                      {u"Description", nullptr},
                                      {u"CurrentClockSpeed", nullptr},
                                      {u"MaxClockSpeed", nullptr},
                                      {u"NumberOfCores", nullptr},
                                      {u"NumberOfLogicalProcessors", nullptr}}};

const SimpleQuery kSoundQuery = {u"Select * from Win32_SoundDevice", {{u"Name", u"SoundName"}}};

// The graphics adapter's properties: property, key, unit suffix, and whether the registry's
// adapter memory size replaces the value (WMI's AdapterRAM is a 32-bit number and wraps at 4 GB).
struct VideoProperty {
  const char16_t* name;
  const char16_t* key;
  const char16_t* unit;
  bool memoryFromRegistry;
};

// Only AdapterRAM takes its value from the registry; every other row copies the WMI text under its
// key, or under its own name when the key is null.
const VideoProperty kVideoProperties[] = {
    {u"Name", u"GPUName", nullptr, false},           {u"VideoProcessor", nullptr, nullptr, false},
    {u"AdapterRAM", nullptr, nullptr, true},         {u"VideoModeDescription", nullptr, nullptr, false},
    {u"CurrentBitsPerPixel", nullptr, nullptr, false}, {u"CurrentRefreshRate", nullptr, nullptr, false},
    {u"CurrentScanMode", nullptr, nullptr, false},   {u"DriverDate", nullptr, nullptr, false},
    {u"DriverVersion", nullptr, nullptr, false},
};

// Returns false only when the query itself fails. Only the first object counts, and a property it
// lacks is skipped without an entry, so entries can be fewer than properties.
bool RunSimpleQuery(WmiSession& wmi, const SimpleQuery& q, std::vector<SystemInfoEntry>& out) {
  std::vector<std::u16string> names;
  for (const Property& p : q.properties) names.emplace_back(p.name);
  auto objects = wmi.Query(q.wql, names);
  if (!objects) return false;
  // A class with no instances is not a failure: nothing is added and the later queries still run.
  if (objects->empty()) return true;
  const WmiObject& first = objects->front();
  for (const Property& p : q.properties) {
    auto it = first.find(p.name);
    if (it == first.end()) continue;
    // Compared by content, not pointer, so any "KB" literal matches.
    if (p.key && std::u16string_view(p.key) == u"KB") {
      out.push_back({p.name, it->second + u"KB"});
    } else {
      out.push_back({p.key ? p.key : p.name, it->second});
    }
  }
  return true;
}

// Returns true even when no adapter qualifies; in that case it adds no entries at all.
bool RunVideoQuery(WmiSession& wmi, std::vector<SystemInfoEntry>& out) {
  std::vector<std::u16string> names;
  for (const VideoProperty& p : kVideoProperties) names.emplace_back(p.name);
  auto adapters = wmi.Query(u"Select * from Win32_VideoController", names);
  if (!adapters) return false;
  // A PC with a second, idle adapter (or a remote-display driver) often lists first one that
  // reports no memory or colour depth: take the first that reports both.
  for (const WmiObject& adapter : *adapters) {
    // Both properties must be present for an adapter to count; the first one that qualifies is the
    // only one reported.
    if (!adapter.count(u"AdapterRAM") || !adapter.count(u"CurrentBitsPerPixel")) continue;
    for (const VideoProperty& p : kVideoProperties) {
      auto it = adapter.find(p.name);
      if (it == adapter.end()) continue;
      // The registry size replaces the value only when WMI reported AdapterRAM at all, because a
      // missing property is skipped before this point.
      std::u16string value = p.memoryFromRegistry
                                 ? AsciiToU16(std::to_string(SysPorts().videoMemory->AdapterMemorySize()))
                                 : it->second;
      if (p.unit) value += p.unit;
      out.push_back({p.key ? p.key : p.name, std::move(value)});
    }
    break;
  }
  return true;
}

// The && chain stops at the first failing query. Entries from earlier queries stay in out, and the
// later ones are never run.
bool RunQueries(std::vector<SystemInfoEntry>& out) {
  std::unique_ptr<WmiSession> wmi = SysPorts().wmi->Connect();
  if (!wmi) return false;
  return RunSimpleQuery(*wmi, kProductQuery, out) && RunSimpleQuery(*wmi, kOsQuery, out) &&
         RunSimpleQuery(*wmi, kProcessorQuery, out) && RunVideoQuery(*wmi, out) &&
         RunSimpleQuery(*wmi, kSoundQuery, out);
}

// Exact, case-sensitive matches against a player's environment keys.
constexpr std::u16string_view kExcludedEnvironmentKeys[] = {
    u"Monitor",       u"OpeningMovie",       u"OPMovieToPlay", u"EndLauncherToGameStart", u"UIScaleValue",
    u"UIScalePartyValue", u"KeyboardPresetType", u"PadPresetType", u"MousePresetType"};

// Pads the key to 30 characters: "SYSID" (5) gets 25 spaces. A key of 30 or more characters gets
// none, so "= " follows it directly.
void PadKey(std::u16string& out, const std::u16string& key) {
  out += key;
  if (key.size() < 30) out.append(30 - key.size(), u' ');
}

}  // namespace

// SYSID is appended even after a failure. Entries are therefore never empty after a collection,
// and NeedsCollection depends on the failed flag to trigger another attempt.
void CollectSystemInfo(SystemInfo& holder) {
  holder.entries.clear();
  holder.failed = false;
  if (!RunQueries(holder.entries)) holder.failed = true;
  holder.entries.push_back({u"SYSID", AsciiToU16(MachineId())});
}

bool NeedsCollection(const SystemInfo& holder) { return holder.entries.empty() || holder.failed; }

bool IsExcludedEnvironmentKey(std::u16string_view key) {
  for (std::u16string_view k : kExcludedEnvironmentKeys) {
    if (k == key) return true;
  }
  return false;
}

// Hardware entries come first, then SUPID only when a support id exists, then the pads, a blank
// line, the launcher settings, and per player two blank lines and the block.
std::vector<InfoLine> ComposeSystemInfo(const SystemInfoSources& s) {
  std::vector<InfoLine> lines;
  for (const SystemInfoEntry& e : s.hardware) lines.push_back({e.key, e.value});
  if (!s.supportId.empty()) lines.push_back({u"SUPID", s.supportId});
  for (size_t i = 0; i < s.padNames.size(); ++i) {
    std::string number = std::to_string(i + 1);
    // Numbers get at least two digits: pad 1 gives "ConnectedPad01", pad 12 gives
    // "ConnectedPad12", pad 100 gives "ConnectedPad100".
    if (number.size() < 2) number.insert(0, 1, '0');
    lines.push_back({AsciiToU16("ConnectedPad" + number), s.padNames[i]});
  }
  // A default InfoLine has an empty key, so it renders as a lone line feed and adds no list row.
  lines.push_back({});
  lines.push_back({u"VirtualPad", VirtualPadText(s.virtualPad)});
  lines.push_back({u"TouchCharacter", TouchCharacterText(s.virtualPad)});
  lines.push_back({u"OneDriveUsageStatus", s.oneDriveStatus});
  for (const PlayerSection& p : s.players) {
    lines.push_back({});
    lines.push_back({});
    lines.push_back({u"PlayerName", p.playerName});
    for (const auto& [key, word] : p.environment) {
      // An empty key would make a blank line, so it is dropped along with the excluded keys.
      if (key.empty() || IsExcludedEnvironmentKey(key)) continue;
      lines.push_back({key, word});
    }
    // Window settings follow in index order 0..kWindowSettingCount-1, keeping only those
    // IsListedWindowSetting accepts.
    for (int i = 0; i < kWindowSettingCount; ++i) {
      if (!IsListedWindowSetting(i)) continue;
      lines.push_back({AsciiToU16(WindowSettingKey(i)), WindowSettingValueText(i, p.window[size_t(i)])});
    }
    lines.push_back({u"SelectedPad", SelectedPadText(p.window)});
  }
  return lines;
}

std::u16string SystemInfoText(const std::vector<InfoLine>& lines) {
  std::u16string text;
  for (const InfoLine& line : lines) {
    // Blank lines contribute only the line feed below.
    if (!line.IsBlank()) {
      PadKey(text, line.key);
      text += u"= ";
      text += line.value;
    }
    text += u'\n';
  }
  return text;
}

std::string SystemInfoClipboardBytes(const std::u16string& text) {
  // Empty text returns early without calling the code-page converter.
  if (text.empty()) return {};
  return Sys().codePage->ToAnsi(text);
}

}  // namespace vlm
