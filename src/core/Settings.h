#pragma once
// The launcher's profile: integer values by section and key in the current profile file
// ("launcher.ini" in the work folder; switched to "config_tool.ini" for one write at start-up).
#include <string>

namespace vlm {

void SetProfileFile(const std::u16string& path);
const std::u16string& ProfileFile();
int GetProfileInt(const char16_t* section, const char16_t* key, int defaultValue);
bool WriteProfileInt(const char16_t* section, const char16_t* key, int value);

// The id hash of "player.ini": exactly 40 bytes read in text mode; empty otherwise.
std::string ReadIdHash(const std::string& path = "player.ini");

}  // namespace vlm
