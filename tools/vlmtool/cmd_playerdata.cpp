// players, savedata: the per-user player list file and save data of a given Windows user name.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Command.h"
#include "base/Utf.h"
#include "config/Scramble.h"
#include "config/Xml.h"
#include "platform/Platform.h"
#include "playerdata/PlayerList.h"
#include "playerdata/SaveData.h"
#include "playerdata/UserName.h"

namespace vlmtool {
namespace {

// Command-line text as the ANSI code page (the key is taken over the ANSI bytes of the name) and
// as UTF-8 (the save data's names). Windows hands the program ANSI arguments, the host UTF-8.
std::string ArgToAnsi(const std::string& arg) {
#if defined(_WIN32)
  return arg;
#else
  // Host arguments arrive as UTF-8, so they are widened to UTF-16 and narrowed through the system
  // code page, giving the same ANSI bytes Windows would have passed.
  return vlm::Sys().codePage->ToAnsi(vlm::Utf8ToUtf16(arg));
#endif
}
std::string ArgToUtf8(const std::string& arg) {
#if defined(_WIN32)
  // Windows arguments are ANSI, so they are converted because the save data stores its names as
  // UTF-8.
  return vlm::AnsiToUtf8(arg);
#else
  return arg;
#endif
}

// The current user name as the console shows it.
std::string UserText() {
#if defined(_WIN32)
  return vlm::CurrentUserName();
#else
  // The user name is ANSI, so it is widened through the code page and then turned into UTF-8 for
  // the host terminal.
  return vlm::Utf16ToUtf8(vlm::Sys().codePage->ToWide(vlm::CurrentUserName()));
#endif
}

// --user NAME, else the current user name; the guard keeps it for the whole command.
std::unique_ptr<vlm::ScopedUserName> UserFromOptions(const Options& o) {
  // A --user value goes through ArgToAnsi because the key is computed over ANSI bytes; the current
  // name is already in that form.
  return std::make_unique<vlm::ScopedUserName>(o.Has("--user") ? ArgToAnsi(o.Get("--user")) : vlm::CurrentUserName());
}

// Parses a decimal number in 0..max and rejects empty text, any trailing characters and negatives;
// with max 4, "3" gives 3 while "7", "-1" and "3x" fail.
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
  // Splits at the first '=', so "2=a=b" gives record 2 and the text "a=b"; a record above 4 fails.
  const auto eq = arg.find('=');
  long k = 0;
  if (eq == std::string::npos || !ParseSmallNumber(arg.substr(0, eq), 4, k)) return false;
  record = static_cast<size_t>(k);
  text = ArgToUtf8(arg.substr(eq + 1));
  return true;
}

std::string Printable(const std::u16string& name) { return vlm::Utf16ToUtf8(name); }

// Account and device tokens are credentials: shown shortened unless asked for.
// Every token is shortened: a short one shows none of its characters, a longer one its first four,
// so no shown part is more than half of it.
std::string TokenText(const std::string& token, bool whole) {
  std::string out = "\"";
  if (whole) return out.append(token).append("\"");
  // For example, a 10-byte token "abcdefghij" shows as "abcd..." (10 bytes), and an 8-byte token
  // shows as "..." (8 bytes).
  if (token.size() > 8) out.append(token, 0, 4);
  return out.append("...\" (").append(std::to_string(token.size())).append(" bytes)");
}

// Missing means the file could not be read, Foreign means the unscrambled bytes do not start with
// the XML declaration, and NoList means the document parsed but held no player list.
enum class ListRead { Ok, Missing, Foreign, NoList };

// The stored list of FILE under the current user's key. Checks the declaration itself, so a
// foreign file is an error of the tool rather than the launcher's notice.
ListRead ReadPlayerListFile(const std::string& path, vlm::StoredPlayerList& out) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return ListRead::Missing;
  // Unscrambled in place with the key of the name the caller's guard has set; under another user's
  // key the text does not come out as XML, and the declaration check below catches that.
  vlm::ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), vlm::UserNameKey());
  std::string_view text = bytes;
  // An optional UTF-8 byte order mark is skipped so that the declaration comparison starts at the
  // text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.substr(0, sizeof vlm::kXmlDeclarationUtf8 - 1) != vlm::kXmlDeclarationUtf8) return ListRead::Foreign;
  auto doc = vlm::XmlParseBuffer(text.data(), text.size());
  auto stored = vlm::ReadStoredPlayerList(doc.get());
  if (!stored) return ListRead::NoList;
  out = std::move(*stored);
  return ListRead::Ok;
}

int PlayersShow(const Options& o) {
  if (o.positional.size() != 2) return Usage("players");
  // The guard lives in `user` until the function returns, so UserNameKey() inside
  // ReadPlayerListFile sees this user.
  auto user = UserFromOptions(o);
  const bool whole = o.Has("--show-tokens");
  vlm::StoredPlayerList list;
  switch (ReadPlayerListFile(o.positional[1], list)) {
    case ListRead::Missing:
      return Fail("cannot read " + o.positional[1]);
    case ListRead::Foreign:
      return Fail("not a player list of user \"" + UserText() + "\", or damaged");
    case ListRead::NoList:
      return Fail("no Valmora/PlayerList in " + o.positional[1]);
    case ListRead::Ok:
      break;
  }
  std::printf("last select: %d\n", list.lastSelect);
  if (list.hasTrialInfo) {
    std::printf("trial id: %s\n", list.trialId ? ("\"" + *list.trialId + "\"").c_str() : "(none)");
    std::printf("trial token: %s\n", list.trialToken ? TokenText(*list.trialToken, whole).c_str() : "(none)");
    std::printf("trial code: %s\n", list.trialCode ? ("\"" + *list.trialCode + "\"").c_str() : "(none)");
  } else {
    std::printf("trial: none\n");
  }
  for (const auto& p : list.players)
    std::printf("player %d token %s yahoo %u\n", p.number, TokenText(p.token, whole).c_str(), p.yahooUser);
  return 0;
}

#ifndef VLM_PRODUCTION  // a test command: the production build has no way to add a player by hand
int PlayersAdd(const Options& o) {
  // A missing or empty --token shows the usage text and does not fail.
  if (o.positional.size() != 2 || !o.Has("--token") || o.Get("--token").empty()) return Usage("players");
  auto user = UserFromOptions(o);
  const std::string& path = o.positional[1];
  const std::string token = o.Get("--token");
  // BuildPlayerListDocument cannot write a double quote, so such a token is refused before the
  // file is read.
  if (token.find('"') != std::string::npos) return Fail("a token cannot hold a double quote");
  vlm::StoredPlayerList list;
  switch (ReadPlayerListFile(path, list)) {
    case ListRead::Missing:
      // A missing file starts a new list: `list` keeps its default values for lastSelect and the
      // trial fields.
      break;  // a new list
    case ListRead::Foreign:
      return Fail("not a player list of user \"" + UserText() + "\", or damaged; left as it is");
    case ListRead::NoList:
      return Fail("no Valmora/PlayerList in " + path + "; left as it is");
    case ListRead::Ok:
      break;
  }
  std::vector<vlm::PlayerEntry> entries;
  bool used[vlm::kPlayerSlots] = {};
  // Stored player numbers are 1-based and entries use 0-based slots, so number 3 becomes slot 2;
  // numbers outside 1..kPlayerSlots are left out of the rewritten list.
  for (const auto& p : list.players) {
    if (p.number < 1 || p.number > vlm::kPlayerSlots) continue;
    used[p.number - 1] = true;
    entries.push_back({p.number - 1, p.token, p.yahooUser, 0});
  }
  // Takes the lowest free slot; with players 1, 2 and 4 stored, slot 2 is chosen and printed as
  // player 3.
  int slot = 0;
  while (slot < vlm::kPlayerSlots && used[slot]) ++slot;
  if (slot == vlm::kPlayerSlots) return Fail("all nine player numbers are in use");
  entries.push_back({slot, token, static_cast<uint8_t>(o.Has("--yahoo") ? 1 : 0), 1});
  // Absent trial values are written as empty strings.
  auto doc = vlm::BuildPlayerListDocument(list.lastSelect, list.trialId.value_or(""), list.trialToken.value_or(""),
                                          list.trialCode.value_or(""), entries);
  if (!doc) return Fail("a value of the list cannot be written (a double quote)");
  const std::string text = vlm::XmlWriteText(doc.get(), u"UTF-8");
  // The written text is converted from ANSI to UTF-8 before scrambling, since the reader expects
  // UTF-8 after unscrambling.
  std::string bytes = vlm::AnsiToUtf8(text);
  // Uses the same per-user key as ReadPlayerListFile, so only this user's key reads the file back.
  vlm::ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), vlm::UserNameKey());
  if (!WriteFileBytes(path, bytes)) return Fail("cannot write " + path);
  std::printf("player %d\n", slot + 1);
  return 0;
}
#endif

int Players(const Args& args) {
  // --yahoo and --show-tokens appear in the usage text without a value.
  const auto o = ParseOptions(args, {"--yahoo", "--show-tokens"});
  if (o.positional.empty()) return Usage("players");
  if (o.positional[0] == "show") return PlayersShow(o);
#ifndef VLM_PRODUCTION
  if (o.positional[0] == "add") return PlayersAdd(o);
#endif
  return Usage("players");
}

int SaveDataShow(const Options& o) {
  if (o.positional.size() != 2) return Usage("savedata");
  auto user = UserFromOptions(o);
  std::string bytes;
  if (!ReadFileBytes(o.positional[1], bytes)) return Fail("cannot read " + o.positional[1]);
  // Only the first kSize bytes are unscrambled and summarised: a longer file's tail is ignored,
  // and a short file is read only as far as it goes.
  const size_t used = std::min(bytes.size(), vlm::savedata::kSize);
  std::string image = bytes.substr(0, used);
  vlm::ScrambleBytesKeyed(image.data(), image.data(), image.size(), vlm::UserNameKey());
  const auto* data = reinterpret_cast<const uint8_t*>(image.data());
  const auto s = vlm::ReadSaveDataSummary(data, image.size());
  // The shown names are printed only for a full-size image, because ListedCharacterName and
  // EasyPlayCharacterName receive the data without its length.
  const bool whole = bytes.size() >= vlm::savedata::kSize;
  // The key is printed as eight hex digits, so two users' files can be told apart.
  std::printf("user: %s (key 0x%08X)\n", UserText().c_str(), vlm::UserNameKey());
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

#ifndef VLM_PRODUCTION  // a test command: the production build makes no save data
int SaveDataMake(const Options& o) {
  if (o.positional.size() != 2) return Usage("savedata");
  auto user = UserFromOptions(o);
  vlm::SaveDataSummary s;
  // The expected marks are the defaults so that the made file passes the checks; --format and
  // --valid can override them to make a bad file.
  s.formatMark = vlm::savedata::kFormatMark;
  s.validMark = vlm::savedata::kValidMark;
  long v = 0;
  for (const auto& [key, value] : o.named) {
    size_t record = 0;
    std::string text;
    // --user has already been used by UserFromOptions, so it is skipped here.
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
  // The built image is scrambled in place with the same per-user key that SaveDataShow uses to
  // read it.
  vlm::ScrambleBytesKeyed(image.data(), image.data(), image.size(), vlm::UserNameKey());
  if (!WriteFileBytes(o.positional[1], std::string(image.begin(), image.end())))
    return Fail("cannot write " + o.positional[1]);
  return 0;
}
#endif

int SaveData(const Args& args) {
  // --hide appears in the usage text without a value.
  const auto o = ParseOptions(args, {"--hide"});
  if (o.positional.empty()) return Usage("savedata");
  if (o.positional[0] == "show") return SaveDataShow(o);
#ifndef VLM_PRODUCTION
  if (o.positional[0] == "make") return SaveDataMake(o);
#endif
  return Usage("savedata");
}

#ifndef VLM_PRODUCTION
// Only builds without VLM_PRODUCTION register the add and make forms, matching the dispatch in
// Players and SaveData.
Registration regPlayers("players",
                        "players show [--user NAME] [--show-tokens] FILE | players add [--user NAME] FILE "
                        "--token T [--yahoo]",
                        &Players);
Registration regSaveData("savedata",
                         "savedata show [--user NAME] FILE | savedata make [--user NAME] OUT [--name K=TEXT] "
                         "[--second K=TEXT] [--hide] [--first I] [--second-index I] [--format N] [--valid N]",
                         &SaveData);
#else
Registration regPlayers("players", "players show [--user NAME] [--show-tokens] FILE", &Players);
Registration regSaveData("savedata", "savedata show [--user NAME] FILE", &SaveData);
#endif

}  // namespace
}  // namespace vlmtool
