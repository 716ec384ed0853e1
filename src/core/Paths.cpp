#include "core/Paths.h"

#include <cstdio>
#include <optional>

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

namespace {

// The exact ANSI form of the text, none when a character does not survive the round trip.
std::optional<std::string> ExactAnsi(const std::u16string& text) {
  std::string ansi = Sys().codePage->ToAnsi(text);
  if (Sys().codePage->ToWide(ansi) != text) return std::nullopt;
  return ansi;
}

// What the C library's wide-to-multibyte conversion reports for a character the code page lacks.
constexpr int kIllegalSequence = 42;

}  // namespace

std::u16string DocumentsFolderWide() { return Sys().shellFolders->Folder(ShellFolder::Personal).value_or(u""); }

NarrowFolder ToNarrowFolder(const std::u16string& folder) {
  if (auto exact = ExactAnsi(folder)) return {NarrowFolderKind::Exact, std::move(*exact)};
  if (auto shortPath = Sys().shellFolders->ShortPath(folder)) {
    if (auto exact = ExactAnsi(*shortPath)) return {NarrowFolderKind::ShortPath, std::move(*exact)};
  }
  return {};
}

bool CheckDocumentsFolder() {
  const std::u16string docs = DocumentsFolderWide();
  const NarrowFolder narrow = ToNarrowFolder(docs);
  if (narrow.kind == NarrowFolderKind::Exact) return true;
  // Shown directly, like the conversion's own box, so the silent mode does not hide it.
  char text[64];
  std::snprintf(text, sizeof text, "wcstombs_s: error_no = %d", kIllegalSequence);
  Sys().messageBox->Show(NarrowToWide(text), u"wcstombs_s Failed", BoxIcon::None, false);
  if (narrow.kind == NarrowFolderKind::ShortPath) return true;
  Sys().messageBox->Show(
      u"ドキュメント フォルダーのパスに、日本語の文字コードで表せない文字が含まれているため、"
      u"ランチャーを起動できません。\n\n" +
          docs +
          u"\n\nフォルダー名をこの文字を含まない名前に変更するか、ドキュメント フォルダーの場所を"
          u"変更してから、もう一度お試しください。",
      u"VLMLauncher", BoxIcon::Error, false);
  return false;
}

std::string GameDocumentsFolder() {
  // A folder without a usable ANSI path ends start-up (CheckDocumentsFolder) before anything
  // here is read or written; should it still be asked for, it gives no folder rather than one
  // with "?" in it.
  const NarrowFolder docs = ToNarrowFolder(DocumentsFolderWide());
  if (docs.kind == NarrowFolderKind::Unusable) return "";
  return docs.path + "/My Games/" + ReadTitleName() + "/";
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
  // page like every other path here, so a folder name with Japanese characters still opens; a
  // name outside the code page goes through its short (8.3) path. A folder with neither cannot be
  // opened by the launcher's ANSI file calls: the documents work folder is used instead of a path
  // with "?" in it, where every write would fail.
  if (!value.empty()) {
    NarrowFolder narrow = ToNarrowFolder(value);
    if (narrow.kind != NarrowFolderKind::Unusable) return std::move(narrow.path);
  }
  return GameDocumentsFolder() + "work/";
}

bool EnsureFolder(const std::string& path) { return Sys().files->CreateDirectories(path); }

}  // namespace vlm
