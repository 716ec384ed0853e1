#pragma once
// The configuration object of the run: one settings record per profile folder, the list of
// known profiles and the current one, and the input preset lists. Each configuration file adds
// its own section to ProfileSettings and its own operations to GameConfig (in its own source
// file); the records stay plain so a whole record can be copied.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/EnvironmentOption.h"
#include "config/GraphicsIni.h"
#include "config/InputLists.h"
#include "config/KeyConfig.h"
#include "config/Migration.h"
#include "config/PadConfig.h"
#include "config/Xml.h"

namespace vlm {

struct ProfileSettings {
  // Environment values: one vocabulary position per EnvKey (the preset keys hold the registration
  // number of the chosen preset instead).
  std::array<int32_t, kEnvKeyCount> environment = kEnvDefaults;
  // Key configuration and pad captions (KeyConfig.h, PadConfig.h).
  KeyTable keys{};
  MouseTable mouse{};
  CaptionMaps captions = IdentityCaptionMaps();
  WindowSettings window = kWindowDefaults;
  // Params of a newer game's WindowsConfig block that this launcher does not know, name and value
  // as read, in file order; written back after the known ones.
  std::vector<std::pair<std::string, std::string>> windowExtra;
  VirtualPadSettings virtualPad = kVirtualPadNew;

  int32_t& operator[](EnvKey key) { return environment[key]; }
  int32_t operator[](EnvKey key) const { return environment[key]; }
};

// One preset of the keyboard, pad or mouse preset list.
struct InputPreset {
  std::string name;
  int32_t registrationNumber = 0;
  // The rest of the preset's head and its assignments (Presets.h).
  bool isDefault = false, directChat = false, noData = false;
  uint8_t autoValue = 0;
  int32_t etpNumber = 0;  // text number of the display name
  std::vector<int32_t> body;
};

inline constexpr int kProfileRecords = 11;     // folders 0 to 10
inline constexpr int kLauncherWideRecord = 10;  // also serves folder 11 and the launcher-wide profile
inline constexpr int kLauncherWideFolder = -1;

class GameConfig {
 public:
  // --- profiles ---
  std::array<ProfileSettings, kProfileRecords> records{};
  // Folder numbers: 11, the registered players' folders in list order, 10, 9.
  std::vector<int> profileList;
  int currentPosition = -1;  // -1: the launcher-wide profile

  // --- input presets (filled from the preset files) ---
  std::vector<InputPreset> keyboardPresets, padPresets, mousePresets;

  // --- XML input lists carried as resources ---
  int inputCommonListResource = 165;
  int inputIgnoreListResource = 166;

  // --- change flags collected by migration (Migration.h) ---
  uint32_t changeFlags = 0;
  // The last swap of the conflict-checked assignment, and the one it refused (Migration.cpp).
  SwapRecord lastSwap, refusedSwap;

  // --- screen resolutions (rebuilt when needed) ---
  std::vector<int> windowSizes, fullScreenSizes;
  DisplayModePort* displayModes = nullptr;  // null: the platform's query

  void BuildProfileList(const std::vector<int>& registeredFolders);
  // --- loading at start-up (ConfigLoading.cpp) ---
  // Input lists, presets, the profile list from the registered folders (player list order), the
  // defaults, the launcher-wide profile, every other profile and the pad configurations, with
  // migration on the way; returns the change flags. The launcher-wide profile stays current.
  uint32_t LoadAtStartup(const std::vector<int>& registeredFolders);
  void LoadLauncherWideProfile();
  // Makes the profile at a position current for the read of its three files; a profile with a
  // file that could not be read gets the launcher-wide record. False when any read failed.
  bool LoadProfile(int position);
  bool LoadAllProfiles();  // positions 1 and on; true when every one loaded
  // The folder of the current profile: the number at the current position, -1 outside the list.
  int CurrentFolder() const;
  ProfileSettings& Current();
  const ProfileSettings& Current() const;
  int32_t& Env(EnvKey key) { return Current().environment[key]; }
  int32_t Env(EnvKey key) const { return Current().environment[key]; }

  // --- the environment option file (EnvironmentOption.cpp) ---
  bool LoadEnvironmentOption();
  bool SaveEnvironmentOption();
  XmlDocument EnvironmentOptionDocument() const;  // the current record as the file holds it
  void SetEnvironmentDefaults();
  void ApplyGraphicPreset(int preset);  // vocab::High, Middle or Low; anything else is ignored
  // True for a known version; for any other the current record is reset to the defaults,
  // keeping its preset choices within the preset lists.
  bool IsKnownEnvironmentVersion(std::string_view version);
  bool HasLauncherWideEnvironmentOption() const;
  // Hook for the conversion of older files; gets the version read (known or not).
  void MigrateEnvironmentOption(const std::string& version);

  // The file of a profile folder: PlayerFolder + "save/Conf/" (or OfflineConf) + stored name.
  static std::string ConfFile(int folder, std::string_view logicalName, bool offline = false);

  // --- copies between the launcher-wide folder and the profiles (GameConfig.cpp) ---
  bool CopyConfigFileToProfiles(std::string_view logicalName);
  bool CopyProfileConfToLauncherWide(int folder);

  // --- key configuration file and input lists (KeyConfig.cpp) ---
  InputLists inputLists;
  bool LoadKeyConfig();                                 // current profile's save/Conf/ file
  bool LoadKeyConfigDocument(const XmlNode* document);  // the same from a parsed file
  bool SaveKeyConfig();                                 // save/Conf/ and save/OfflineConf/
  XmlDocument KeyConfigDocument() const;                // the current record as save/Conf/ holds it
  void EnsureKeyConfigCurrent();
  bool HasKeyConfigFile(bool offline) const;  // the launcher-wide file exists
  bool LoadInputCommonList(int resourceName);
  bool LoadInputIgnoreList(int resourceName);
  // Hook for the conversion of older files; gets the KeyConfig version read (49 and above).
  void MigrateKeyConfig(int keyConfigVersion);

  // --- pad captions and pad configurations (PadConfig.cpp) ---
  std::vector<PadRecord> padList;
  bool LoadButtonCaptions();
  bool SaveButtonCaptions();
  bool LoadPadConfigs();
  bool SavePadConfig(size_t position);
  void SaveCurrentPadConfig();

  // --- input presets and the assignment rules (Presets.cpp) ---
  bool LoadKeyboardPresets();
  bool LoadPadPresets();
  bool LoadMousePresets();
  void SetKeySlot(int action, int code, int specialType, int slot);
  void CopySlotToCommonActions(int action, int slot);
  void ApplyKeyboardPreset(size_t position);
  void ApplyPadPreset(size_t position);
  void ApplyMousePreset(size_t position);
  void SetKeyConfigDefaults();

  // --- key assignment repairs of the key configuration migration (Migration.cpp) ---
  bool AssignKeyChecked(int action, int key, int slot);
  void SwapKeySlots(int actionA, int slotA, int actionD, int slotD);
  void ClearKeySlot2(int action);
  void MendRefusedSwap();
  void ApplyChosenPresets();  // the keyboard and pad presets the environment values name
  void RepairForbiddenKeys();
  void RepairCameraResetKey();

  // --- graphics ini and screen sizes (GraphicsIni.cpp) ---
  bool WriteGraphicsIni();
  std::string GraphicsIniText();  // the text written, with LF line ends
  bool GetResolutionEntry(ResolutionEntry& entry);
  static int ScaleForClass(int scaleClass, int level);
  void ResetUIScaleForResolution(int position);
  void BuildResolutionLists();
  int FitScreenSizeToDisplay();

 private:
  DisplayModeInfo QueryModes();
};

// Makes another profile position current for a scope; the previous one is current again when the
// scope ends, however it ends. The only way code outside the loading changes currentPosition.
class CurrentPositionScope {
 public:
  CurrentPositionScope(GameConfig& config, int position) : config_(config), saved_(config.currentPosition) {
    config_.currentPosition = position;
  }
  ~CurrentPositionScope() { config_.currentPosition = saved_; }
  CurrentPositionScope(const CurrentPositionScope&) = delete;
  CurrentPositionScope& operator=(const CurrentPositionScope&) = delete;

 private:
  GameConfig& config_;
  int saved_;
};

// Main-window checks at its first timer tick (GraphicsIni.cpp).
void CheckScreenSizeOnStart(GameConfig& config);
void CheckVirtualFullScreenUIScale(GameConfig& config);

}  // namespace vlm
