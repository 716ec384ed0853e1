// players, savedata: the per-user player list file and save data of a given Windows user name.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Command.h"
#include "base/Utf.h"
#include "config/Scramble.h"
#include "playerdata/SaveData.h"
#include "playerdata/UserName.h"

namespace vlmtool {
namespace {

// --user NAME, else the current user name; the guard keeps it for the whole command.
std::unique_ptr<vlm::ScopedUserName> UserFromOptions(const Options& o) {
  return std::make_unique<vlm::ScopedUserName>(o.Has("--user") ? o.Get("--user") : vlm::CurrentUserName());
}

bool ParseSmallNumber(const std::string& text, long max, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < 0 || v > max) return false;
  out = v;
  return true;
}

// "K=TEXT" with K a record number 0..4.
bool ParseRecordText(const std::string& arg, size_t& record, std::string& text) {
  const auto eq = arg.find('=');
  long k = 0;
  if (eq == std::string::npos || !ParseSmallNumber(arg.substr(0, eq), 4, k)) return false;
  record = static_cast<size_t>(k);
  text = arg.substr(eq + 1);
  return true;
}

std::string Printable(const std::u16string& name) { return vlm::Utf16ToUtf8(name); }

int SaveDataShow(const Options& o) {
  if (o.positional.size() != 2) return Usage("savedata");
  auto user = UserFromOptions(o);
  std::string bytes;
  if (!ReadFileBytes(o.positional[1], bytes)) return Fail("cannot read " + o.positional[1]);
  const size_t used = std::min(bytes.size(), vlm::savedata::kSize);
  std::string image = bytes.substr(0, used);
  vlm::ScrambleBytesKeyed(image.data(), image.data(), image.size(), vlm::UserNameKey());
  const auto* data = reinterpret_cast<const uint8_t*>(image.data());
  const auto s = vlm::ReadSaveDataSummary(data, image.size());
  const bool whole = bytes.size() >= vlm::savedata::kSize;
  std::printf("user: %s (key 0x%08X)\n", vlm::CurrentUserName().c_str(), vlm::UserNameKey());
  std::printf("size: %zu%s\n", bytes.size(), whole ? "" : " (short: the launcher rejects it)");
  std::printf("format mark: %u%s\n", s.formatMark, s.formatMark == vlm::savedata::kFormatMark ? "" : " (bad)");
  std::printf("valid mark: %u%s\n", s.validMark, s.validMark == vlm::savedata::kValidMark ? "" : " (bad)");
  std::printf("hide: %u\n", s.hideFlag);
  std::printf("first record index: %u\n", s.firstIndex);
  std::printf("second record index: %u\n", s.secondIndex);
  for (size_t k = 0; k < vlm::savedata::kRecordCount; ++k)
    std::printf("record %zu: name \"%s\" second \"%s\"\n", k, s.characterNames[k].c_str(), s.secondNames[k].c_str());
  if (whole) {
    std::printf("shown: \"%s\" (easy play: \"%s\")\n", Printable(vlm::ListedCharacterName(data)).c_str(),
                Printable(vlm::EasyPlayCharacterName(data)).c_str());
  }
  return 0;
}

int SaveDataMake(const Options& o) {
  if (o.positional.size() != 2) return Usage("savedata");
  auto user = UserFromOptions(o);
  vlm::SaveDataSummary s;
  s.formatMark = vlm::savedata::kFormatMark;
  s.validMark = vlm::savedata::kValidMark;
  long v = 0;
  for (const auto& [key, value] : o.named) {
    size_t record = 0;
    std::string text;
    if (key == "--user") continue;
    if (key == "--hide") {
      s.hideFlag = 1;
    } else if (key == "--name" && ParseRecordText(value, record, text)) {
      s.characterNames[record] = text;
    } else if (key == "--second" && ParseRecordText(value, record, text)) {
      s.secondNames[record] = text;
    } else if (key == "--first" && ParseSmallNumber(value, 255, v)) {
      s.firstIndex = static_cast<uint8_t>(v);
    } else if (key == "--second-index" && ParseSmallNumber(value, 255, v)) {
      s.secondIndex = static_cast<uint8_t>(v);
    } else if (key == "--format" && ParseSmallNumber(value, 65535, v)) {
      s.formatMark = static_cast<uint16_t>(v);
    } else if (key == "--valid" && ParseSmallNumber(value, 65535, v)) {
      s.validMark = static_cast<uint16_t>(v);
    } else {
      return Fail("bad option " + key + (value.empty() ? "" : " " + value));
    }
  }
  auto image = vlm::BuildSaveDataImage(s);
  vlm::ScrambleBytesKeyed(image.data(), image.data(), image.size(), vlm::UserNameKey());
  if (!WriteFileBytes(o.positional[1], std::string(image.begin(), image.end())))
    return Fail("cannot write " + o.positional[1]);
  return 0;
}

int SaveData(const Args& args) {
  const auto o = ParseOptions(args, {"--hide"});
  if (o.positional.empty()) return Usage("savedata");
  if (o.positional[0] == "show") return SaveDataShow(o);
  if (o.positional[0] == "make") return SaveDataMake(o);
  return Usage("savedata");
}

Registration regSaveData("savedata",
                         "savedata show [--user NAME] FILE | savedata make [--user NAME] OUT [--name K=TEXT] "
                         "[--second K=TEXT] [--hide] [--first I] [--second-index I] [--format N] [--valid N]",
                         &SaveData);

}  // namespace
}  // namespace vlmtool
