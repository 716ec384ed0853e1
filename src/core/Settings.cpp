#include "core/Settings.h"

#include "platform/Platform.h"

namespace vlm {
namespace {
std::u16string profileFile;
}

void SetProfileFile(const std::u16string& path) { profileFile = path; }
const std::u16string& ProfileFile() { return profileFile; }

int GetProfileInt(const char16_t* section, const char16_t* key, int defaultValue) {
  if (profileFile.empty()) return defaultValue;
  return Sys().ini->GetInt(profileFile, section, key, defaultValue);
}

bool WriteProfileInt(const char16_t* section, const char16_t* key, int value) {
  if (profileFile.empty()) return false;
  // The work folder does not exist on a fresh installation and the profile functions do not make
  // it: without this the settings of a first run would silently never be kept.
  const std::string file = Sys().codePage->ToAnsi(profileFile);
  const auto slash = file.find_last_of("/\\");
  if (slash != std::string::npos) Sys().files->CreateDirectories(file.substr(0, slash + 1));
  return Sys().ini->PutInt(profileFile, section, key, value);
}

std::string ReadIdHash(const std::string& path) {
  auto size = Sys().files->FileSize(path);
  if (!size || *size != 40) return "";
  auto bytes = Sys().files->ReadFile(path);
  if (!bytes || bytes->size() != 40) return "";
  // Text mode: a carriage return before a line feed is dropped and Ctrl-Z ends the file, so
  // such a file yields fewer than 40 characters and counts as no hash.
  std::string text;
  for (size_t i = 0; i < bytes->size(); ++i) {
    const char c = static_cast<char>((*bytes)[i]);
    if (c == '\x1a') break;
    if (c == '\r' && i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') continue;
    text.push_back(c);
  }
  return text.size() == 40 ? text : "";
}

}  // namespace vlm
