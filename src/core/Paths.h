#pragma once
// Where the launcher finds the installation and keeps the per-user files. Folder paths end with
// "/"; the shell's folders come with backslashes, so mixed separators are normal.
#include <string>

namespace vlm {

std::string ReadTitleName();          // registry "TitleName", else "VALMORA"
std::string GameDocumentsFolder();    // Documents/My Games/<title>/
std::string PlayerFolder(int index);  // -1: the title folder; 9: Players/99/; 10, 11: Players/Guest/
std::u16string GameLocalFolder();     // AppData Local/My Games/<title>/
std::string WorkFolder();             // work.ini "WorkPath", else GameDocumentsFolder + "work/"
bool EnsureFolder(const std::string& path);

std::u16string NarrowToWide(const std::string& text);
std::string WideToNarrow(const std::u16string& text);

// How a wide folder path becomes an ANSI path. A path with characters the code page lacks would
// come out with "?" in their place and name a folder that is not the user's, so it is never used:
// the folder's short (8.3) path stands in when that one converts exactly, otherwise the folder
// has no usable ANSI path.
enum class NarrowFolderKind { Exact, ShortPath, Unusable };
struct NarrowFolder {
  NarrowFolderKind kind = NarrowFolderKind::Unusable;
  std::string path;  // empty when unusable
};
NarrowFolder ToNarrowFolder(const std::u16string& folder);
// The user's documents folder as the shell names it (empty when it names none).
std::u16string DocumentsFolderWide();

// At start-up, before any per-user file is touched: when the documents folder does not convert
// exactly, shows the conversion box, and when no short path helps either, also tells the user
// why the launcher cannot start. False when start-up must end.
bool CheckDocumentsFolder();

// The player sub-folder alone ("Players/03/"), empty for -1.
std::string PlayerSubFolder(int index);

inline constexpr char kTitleKey[] = "SOFTWARE\\Norvale\\VALMORA";

}  // namespace vlm
