/*
 * Builds the profile list and maps the current position to a folder and a settings record. It also
 * copies configuration files between the launcher-wide folder and the profile folders.
 */
#include "config/GameConfig.h"

#include "core/Paths.h"
#include "config/Scramble.h"
#include "platform/Platform.h"

namespace vlm {

void GameConfig::BuildProfileList(const std::vector<int>& registeredFolders) {
  profileList.clear();
  // Example: registered folders {3, 5} give {11, 3, 5, 10, 9}, so position 0 is folder 11.
  profileList.push_back(11);
  profileList.insert(profileList.end(), registeredFolders.begin(), registeredFolders.end());
  profileList.push_back(10);
  profileList.push_back(9);
}

int GameConfig::CurrentFolder() const {
  if (currentPosition < 0 || static_cast<size_t>(currentPosition) >= profileList.size()) return kLauncherWideFolder;
  return profileList[currentPosition];
}

ProfileSettings& GameConfig::Current() {
  const int folder = CurrentFolder();
  // Folder -1 and folder 11 fall outside 0 to 10 and use record 10, so they share it with folder
  // 10.
  return records[folder >= 0 && folder < kProfileRecords ? folder : kLauncherWideRecord];
}

const ProfileSettings& GameConfig::Current() const { return const_cast<GameConfig*>(this)->Current(); }

bool GameConfig::CopyConfigFileToProfiles(std::string_view logicalName) {
  bool result = false;
  for (const int folder : profileList) {
    if (folder == 11) continue;
    // The result keeps only the outcome of the last copy tried; it is false when no folder is
    // copied.
    for (const bool offline : {false, true})
      result = Sys().files->CopyFile(ConfFile(kLauncherWideFolder, logicalName, offline),
                                     ConfFile(folder, logicalName, offline));
  }
  return result;
}

bool GameConfig::CopyProfileConfToLauncherWide(int folder) {
  const std::string target = PlayerFolder(kLauncherWideFolder) + "save/Conf/";
  EnsureFolder(target);
  const std::string source = PlayerFolder(folder) + "save/Conf/";
  bool result = false;
  for (const std::string& name : Sys().files->ListFiles(source)) {
    // Subfolders are skipped. As above, the result is that of the last file copied, and false for
    // an empty folder.
    if (Sys().files->IsDirectory(source + name)) continue;
    result = Sys().files->CopyFile(source + name, target + name);
  }
  return result;
}

}  // namespace vlm
