#pragma once
// The installed versions in the main window's title: the launcher title, the product revision
// ("バージョン　" and the revision with ":" shown as "."), and the boot and game versions in
// parentheses. Missing files only shorten the title.
#include <optional>
#include <string>

namespace vlm {

inline constexpr char kBootVersionFile[] = "../boot/Boot.ver";
inline constexpr char kGameVersionFile[] = "../game/Game.ver";
inline constexpr char kRevisionFile[] = "../game/Content/ApplicationRevisionProduct.txt";

inline constexpr uint32_t kMsgLauncherTitle = 300673;
inline constexpr uint32_t kMsgVersionPrefix = 302678;

struct VersionDisplay {
  std::u16string title;
  std::optional<std::u16string> versionText;  // for the version static; none without the file
};

// The file texts are 8-bit text in the system code page (none: the file could not be read).
VersionDisplay BuildVersionDisplay(const std::u16string& launcherTitle, const std::u16string& versionPrefix,
                                   const std::optional<std::string>& revision,
                                   const std::optional<std::string>& bootVersion,
                                   const std::optional<std::string>& gameVersion);

// Reads the three files through the file port (relative to the current folder) and builds the
// display with the catalogue texts.
VersionDisplay ReadVersionDisplay();

}  // namespace vlm
