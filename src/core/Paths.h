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

// The player sub-folder alone ("Players/03/"), empty for -1.
std::string PlayerSubFolder(int index);

inline constexpr char kTitleKey[] = "SOFTWARE\\Norvale\\VALMORA";

}  // namespace vlm
