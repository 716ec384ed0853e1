#include "core/Paths.h"

#include <cstdio>

#include "base/Utf.h"
#include "platform/Platform.h"

namespace vlm {

std::string ReadTitleName() {
  std::string value;
  switch (Sys().registry->ReadString(RegistryHive::LocalMachine, kTitleKey, "TitleName", 260, value)) {
    case RegistryPort::Read::Ok:
      return value;
    case RegistryPort::Read::NoValue:
      Sys().errors->Write("RegQueryValueEx error\n");
      return "VALMORA";
    case RegistryPort::Read::NoKey:
      break;
  }
  return "VALMORA";
}

std::u16string NarrowToWide(const std::string& text) { return Sys().codePage->ToWide(text); }

std::string WideToNarrow(const std::u16string& text) { return Sys().codePage->ToAnsi(text); }

std::string GameDocumentsFolder() {
  auto docs = Sys().shellFolders->Folder(ShellFolder::Personal).value_or(u"");
  return WideToNarrow(docs) + "/My Games/" + ReadTitleName() + "/";
}

std::string PlayerSubFolder(int index) {
  if (index == -1) return "";
  if (index == 10 || index == 11) return "Players/Guest/";
  char buf[32];
  std::snprintf(buf, sizeof buf, "Players/%.2d/", index == 9 ? 99 : index);
  return buf;
}

std::string PlayerFolder(int index) { return GameDocumentsFolder() + PlayerSubFolder(index); }

std::u16string GameLocalFolder() {
  std::u16string appData = Sys().shellFolders->Folder(ShellFolder::AppData).value_or(u"");
  const auto at = appData.find(u"Roaming");
  if (at != std::u16string::npos) appData.replace(at, 7, u"Local");
  return appData + u"/My Games/" + Sys().codePage->ToWide(ReadTitleName()) + u"/";
}

std::string WorkFolder() {
  const std::u16string ini = GameLocalFolder() + u"work.ini";
  const std::u16string value = Sys().ini->GetString(ini, u"Default", u"WorkPath", u"", 256);
  // A relocated work folder is used as it stands, no "/" added. It is converted to the ANSI code
  // page like every other path here, so a folder name with Japanese characters still opens.
  if (!value.empty()) return WideToNarrow(value);
  return GameDocumentsFolder() + "work/";
}

bool EnsureFolder(const std::string& path) { return Sys().files->CreateDirectories(path); }

}  // namespace vlm
