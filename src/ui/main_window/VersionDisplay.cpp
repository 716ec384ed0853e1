/*
 * Builds the main window's title and version text from three optional version files, converting
 * their 8-bit text through the system code page.
 */
#include "ui/main_window/VersionDisplay.h"

#include "platform/Platform.h"
#include "core/Etp.h"

namespace vlm {
namespace {

// Every CR and LF is removed, not only trailing ones, so a multi-line file becomes one line.
std::u16string WithoutLineEnds(std::u16string s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s)
    if (c != u'\r' && c != u'\n') out += c;
  return out;
}

std::optional<std::string> ReadText(const char* path) {
  auto bytes = Sys().files->ReadFile(path);
  // A failed read becomes nullopt, which BuildVersionDisplay treats as a missing file.
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

VersionDisplay BuildVersionDisplay(const std::u16string& launcherTitle, const std::u16string& versionPrefix,
                                   const std::optional<std::string>& revision,
                                   const std::optional<std::string>& bootVersion,
                                   const std::optional<std::string>& gameVersion) {
  VersionDisplay d;
  d.title = launcherTitle;
  if (revision) {
    std::u16string text = WithoutLineEnds(Sys().codePage->ToWide(*revision));
    // Colons become dots, so a revision "1:2:3" shows as "1.2.3".
    for (char16_t& c : text)
      if (c == u':') c = u'.';
    d.versionText = versionPrefix + text;
    d.title += u" " + *d.versionText;
  }
  // The parenthesised part appears only when both the boot and the game text are present.
  if (bootVersion && gameVersion) {
    d.title += u"\u3000(" + WithoutLineEnds(Sys().codePage->ToWide(*bootVersion)) + u" / " +
               WithoutLineEnds(Sys().codePage->ToWide(*gameVersion)) + u")";
  }
  return d;
}

VersionDisplay ReadVersionDisplay() {
  const auto revision = ReadText(kRevisionFile);
  auto boot = ReadText(kBootVersionFile);
  // Game.ver is read only when Boot.ver was.
  std::optional<std::string> game;
  // Without Boot.ver, game stays empty, so the parenthesised part is left out.
  if (boot) game = ReadText(kGameVersionFile);
  return BuildVersionDisplay(MessageText(kMsgLauncherTitle), MessageText(kMsgVersionPrefix), revision, boot, game);
}

}  // namespace vlm
