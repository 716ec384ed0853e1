// doctor: what is wrong with an installation and the current Windows user's files, told in a
// report a player can read (Japanese, or English with --lang en) and as JSON for the support
// desk's tools. --repair mends configuration files only, through the launcher's own routines,
// after copying each into a dated backup folder beside the work folder.
//
// Exit status: 0 healthy, 1 problems found, 2 the check could not run or its report could not be
// written. Tokens and easy-play credentials never appear: only whether they are there and their
// length.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "base/Utf.h"
#include "config/EnvironmentOption.h"
#include "config/GameConfig.h"
#include "config/KeyConfig.h"
#include "config/PadConfig.h"
#include "config/Scramble.h"
#include "config/Xml.h"
#include "core/Paths.h"
#include "platform/Platform.h"
#include "playerdata/PlayerDataHooks.h"
#include "playerdata/PlayerList.h"
#include "playerdata/SaveData.h"
#include "playerdata/SaveFiles.h"
#include "playerdata/UserName.h"
#include "system/OneDrive.h"

#if !defined(_WIN32)
#include <stdlib.h>  // setenv
#endif

namespace vlmtool {
namespace {

// Only Problem counts toward the exit status of 1. Note and Ok findings are reported but leave the
// status at 0.
enum class Level { Ok, Note, Problem };

// Each finding is one line of the report. area picks the section in the text output, and code plus
// subject identify the finding in the JSON.
struct Finding {
  Level level = Level::Ok;
  std::string area;     // install, work, config, players, graphics, keys, repair
  std::string code;     // stable name for the support desk's tools
  std::string subject;  // a file, folder or player (UTF-8)
  std::string ja, en;   // the sentence shown
};

class Report {
 public:
  void Add(Level level, const char* area, const char* code, const std::string& subject, const std::string& ja,
           const std::string& en) {
    // The current label is prefixed to both sentences when the finding is added, so a later
    // SetLabel does not change findings already stored.
    findings_.push_back({level, area, code, subject, labelJa_ + ja, labelEn_ + en});
  }
  // Put before each sentence while set: which profile folder a configuration file belongs to.
  void SetLabel(std::string ja, std::string en) {
    labelJa_ = std::move(ja);
    labelEn_ = std::move(en);
  }
  const std::vector<Finding>& Findings() const { return findings_; }
  // A single Problem is enough for the exit status of 1.
  bool HasProblems() const {
    return std::any_of(findings_.begin(), findings_.end(), [](const Finding& f) { return f.level == Level::Problem; });
  }

 private:
  std::vector<Finding> findings_;
  std::string labelJa_, labelEn_;
};

// Paths are ANSI code page bytes inside the launcher's routines; the report is UTF-8.
std::string Shown(const std::string& ansiPath) {
  // The launcher's code-page path becomes UTF-16 and then UTF-8, so both the report text and the
  // JSON stay UTF-8.
  return vlm::Utf16ToUtf8(vlm::Sys().codePage->ToWide(ansiPath));
}

// A directory is not counted, so a folder that carries a program's or file's name does not make it
// look present.
bool IsFile(const std::string& path) { return vlm::Sys().files->Exists(path) && !vlm::Sys().files->IsDirectory(path); }

// Gives nullopt when the file cannot be read. An empty file gives an empty string instead, which
// the callers treat as present.
std::optional<std::string> ReadText(const std::string& path) {
  auto bytes = vlm::Sys().files->ReadFile(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// Cuts the text at the first CR or LF. For example, "1.2.3\r\nx" gives "1.2.3", and text with no
// line break is returned whole.
std::string FirstLine(std::string text) {
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

// ---- the installation ---------------------------------------------------------------------------

// The programs the launcher starts, relative to its own folder (the current folder).
struct Program {
  const char* path;
  const char* ja;
  const char* en;
};
// These paths are relative to the launcher folder that Doctor makes current, hence the "../"
// before the boot and game entries.
constexpr Program kPrograms[] = {
    {"VLMLauncher.exe", "ランチャー", "the launcher"},
    {"vlmBoot.exe", "アップデートプログラム", "the update program"},
    {"vlmTitle.exe", "オープニングムービー再生", "the opening movie player"},
    {"../boot/VLMConfigMini.exe", "初回設定ツール", "the first-run configuration tool"},
    {"../game/VLMGame.exe", "ゲーム本体", "the game"},
    {"../game/VLMOffline.exe", "オフラインモード", "the offline mode"},
    {"../game/VLMConfig.exe", "設定ツール", "the configuration tool"},
};

void CheckInstallation(Report& r) {
  for (const char* folder : {".", "../boot", "../game"}) {
    // substr(3) strips "../", so "../boot" is reported as "boot", and "." is reported as
    // "launcher".
    const std::string name = std::string(folder) == "." ? "launcher" : std::string(folder).substr(3);
    if (!vlm::Sys().files->IsDirectory(folder))
      r.Add(Level::Problem, "install", "folder-missing", name + "/", "フォルダ「" + name + "」がありません。",
            "The folder \"" + name + "\" is missing.");
  }
  for (const Program& p : kPrograms) {
    if (IsFile(p.path)) continue;
    r.Add(Level::Problem, "install", "program-missing", p.path,
          std::string(p.ja) + "（" + p.path + "）がありません。ランチャーから起動できません。",
          std::string("The program ") + p.path + " (" + p.en + ") is missing; the launcher cannot start it.");
  }
  // The order matters. shown[0] is the boot version, shown[1] the game version and shown[2] the
  // revision, and the title is built from them in that order.
  struct Version {
    const char* path;
    const char* code;
  } versions[] = {{"../boot/Boot.ver", "boot-version"},
                  {"../game/Game.ver", "game-version"},
                  {"../game/Content/ApplicationRevisionProduct.txt", "revision"}};
  std::string shown[3];
  for (int i = 0; i < 3; ++i) {
    const auto text = ReadText(versions[i].path);
    if (!text) {
      r.Add(Level::Problem, "install", "version-missing", versions[i].path,
            std::string("バージョンファイル ") + versions[i].path + " がありません。タイトルにバージョンが表示されません。",
            std::string("The version file ") + versions[i].path + " is missing; the title shows no version.");
      continue;
    }
    shown[i] = Shown(FirstLine(*text));
    // A present version file gives an Ok finding whose sentence, in both languages, is the file's
    // first line.
    r.Add(Level::Ok, "install", versions[i].code, versions[i].path, shown[i], shown[i]);
  }
  // What the main window's title shows after the launcher's name.
  std::string title;
  if (!shown[2].empty()) {
    std::string revision = shown[2];
    std::replace(revision.begin(), revision.end(), ':', '.');
    title = "バージョン　" + revision;
  }
  if (!shown[0].empty() && !shown[1].empty()) title += "\u3000(" + shown[0] + " / " + shown[1] + ")";
  r.Add(Level::Ok, "install", "title", "", "タイトルの表示: " + (title.empty() ? "（バージョンなし）" : title),
        "The title shows: " + (title.empty() ? "(no version)" : title));
}

// ---- the work folder ----------------------------------------------------------------------------

void CheckWorkFolder(Report& r, const std::string& work) {
  // A non-empty Default/WorkPath in work.ini, which lives in the game's local folder, means the
  // work folder was moved there.
  const std::u16string workIni = vlm::GameLocalFolder() + u"work.ini";
  const std::u16string relocated = vlm::Sys().ini->GetString(workIni, u"Default", u"WorkPath", u"", 256);
  if (!relocated.empty()) {
    r.Add(Level::Note, "work", "relocated", Shown(work), "作業フォルダは work.ini で移されています: " + Shown(work),
          "The work folder is relocated by work.ini to " + Shown(work));
    // relocated is non-empty here, so back() is valid.
    const char16_t last = relocated.back();
    if (last != u'/' && last != u'\\')
      r.Add(Level::Problem, "work", "relocated-no-separator", Shown(work),
            "work.ini の WorkPath が「/」で終わっていません。ファイル名がフォルダ名に続けて作られます（例: " + Shown(work) +
                "launcher.ini）。",
            "WorkPath in work.ini does not end with \"/\": file names are joined to it (as in " + Shown(work) +
                "launcher.ini).");
  }
  const std::string& folder = work;
  // A missing work folder is a Problem only when work.ini moved it. At the default place it is
  // only a Note.
  if (!vlm::Sys().files->IsDirectory(folder)) {
    r.Add(relocated.empty() ? Level::Note : Level::Problem, "work", "work-missing", Shown(folder),
          "作業フォルダがありません: " + Shown(folder), "The work folder does not exist: " + Shown(folder));
  }
  const std::string launcherIni = work + "launcher.ini";
  if (!IsFile(launcherIni)) {
    r.Add(Level::Note, "work", "launcher-ini-missing", Shown(launcherIni),
          "launcher.ini がありません。既定の設定（WebView2、BGM オン、中央表示）で起動します。",
          "launcher.ini is missing: the launcher starts with its defaults (WebView2, music on, centred).");
  } else {
    // The profile functions read a value that is not a number as 0.
    const std::u16string file = vlm::Sys().codePage->ToWide(launcherIni);
    struct Key {
      const char16_t* section;
      const char16_t* key;
    } keys[] = {{u"General", u"BrowserType"},        {u"General", u"PlayBGM"},
                {u"General", u"SaveMovieSelection"}, {u"General", u"WindowUIScale"},
                {u"General", u"WindowUIPartyScale"}, {u"General", u"PrevUIScale"},
                {u"General", u"PrevUIPartyScale"},   {u"WindowPosition", u"CenterX"},
                {u"WindowPosition", u"CenterY"}};
    for (const Key& k : keys) {
      // "\x01" as the default tells an absent key, which is skipped, from a key that is present
      // but empty, which falls through and is reported.
      const std::u16string value = vlm::Sys().ini->GetString(file, k.section, k.key, u"\x01", 64);
      if (value == u"\x01") continue;
      // The value passes when it has leading spaces, an optional sign and then a digit. " -3" and
      // "12px" pass, while "abc", "" and "+" are reported.
      size_t i = 0;
      while (i < value.size() && value[i] == u' ') ++i;
      if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) ++i;
      if (i < value.size() && value[i] >= u'0' && value[i] <= u'9') continue;
      const std::string name = vlm::Utf16ToUtf8(std::u16string(k.section) + u"/" + k.key);
      r.Add(Level::Problem, "work", "launcher-ini-value", Shown(launcherIni) + " " + name,
            "launcher.ini の " + name + " が数値ではありません（0 として読まれます）。",
            "launcher.ini " + name + " is not a number (read as 0).");
    }
  }
  // OneDrive keeps "My Games" in the cloud: files may be online-only or held by a sync.
  const auto oneDrive = vlm::Sys().environment->Get(u"ONEDRIVE");
  // ONEDRIVE is converted to the code page so it compares with the code-page paths. The documents
  // folder and the work folder are tested separately, and each one inside gives its own Note.
  if (oneDrive && !oneDrive->empty()) {
    const std::string root = vlm::Sys().codePage->ToAnsi(*oneDrive);
    for (const std::string& path : {vlm::GameDocumentsFolder(), work}) {
      if (!vlm::PathStartsWith(root, path)) continue;
      r.Add(Level::Note, "work", "onedrive", Shown(path),
            Shown(path) + " は OneDrive の中にあります。同期中やオンライン専用のファイルは読み書きに失敗することがあり、"
                          "設定が元に戻ったりプレイヤーが一覧から消えたりする原因になります。",
            Shown(path) + " lies inside OneDrive: files being synced or kept online-only can fail to read or "
                          "write, so settings may come back wrong or a player may vanish from the list.");
    }
  }
}

// ---- configuration files ------------------------------------------------------------------------

enum class FileState { Missing, PlainName, Unreadable, Current, Migratable, Newer, TooOld };

// version stays empty for a file kind that carries none, such as the pad caption file.
struct ConfigCheck {
  FileState state = FileState::Missing;
  std::string version;
};

// The three files of a profile folder, in save/Conf/ and save/OfflineConf/.
constexpr const char* kConfigFiles[] = {vlm::kEnvironmentOptionFile, vlm::kKeyConfigFile, vlm::kPadButtonCaptionFile};

// Compares dot-separated numeric fields from left to right, counting non-digits and missing fields
// as 0. So "1.2" equals "1.2.0", and "1.10" is above "1.9".
int CompareVersions(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    long x = 0, y = 0;
    while (i < a.size() && a[i] != '.') x = x * 10 + (a[i] >= '0' && a[i] <= '9' ? a[i] - '0' : 0), ++i;
    while (j < b.size() && b[j] != '.') y = y * 10 + (b[j] >= '0' && b[j] <= '9' ? b[j] - '0' : 0), ++j;
    if (x != y) return x < y ? -1 : 1;
    // Steps past the dot. The indexes may go one past the end, which the loop condition still
    // handles.
    ++i, ++j;
  }
  return 0;
}

// The file is looked up under its scrambled name. A copy found only under the plain logical name
// is PlainName. A file under neither name stays Missing with no finding here, because
// CheckUserFiles adds that note. The switch at the end adds exactly one finding for the state each
// file kind decided.
ConfigCheck CheckConfigFile(Report& r, const std::string& folder, const char* logical) {
  ConfigCheck check;
  const std::string stored = folder + vlm::ScrambleFileName(logical);
  const std::string subject = Shown(folder) + logical;
  if (!IsFile(stored)) {
    if (IsFile(folder + logical)) {
      check.state = FileState::PlainName;
      r.Add(Level::Problem, "config", "plain-name", subject,
            std::string(logical) + " がスクランブルされていない名前で置かれています。ランチャーとゲームはこのファイルを読みません。",
            std::string(logical) + " is stored under its plain name: neither the launcher nor the game reads it.");
    }
    return check;
  }
  // A file without the expected root elements, whatever the reason, is treated as Unreadable by
  // the lookups below.
  const vlm::XmlDocument doc = vlm::XmlLoadFile(stored, vlm::XmlScramble::Fixed);
  if (std::string(logical) == vlm::kEnvironmentOptionFile) {
    const vlm::XmlNode* config = vlm::XmlFirstChildElement(vlm::XmlFirstChildElement(doc.get(), "Valmora"), "Config");
    if (!config) {
      check.state = FileState::Unreadable;
    } else {
      vlm::XmlFindParamString(config, 64, "param", vlm::kEnvKeyNames[vlm::kVersionNum], check.version);
      if (check.version == vlm::kEnvVersionCurrent) {
        check.state = FileState::Current;
      } else if (vlm::KnownEnvironmentVersion(check.version)) {
        check.state = FileState::Migratable;
      } else {
        // An unknown version counts as Newer when it compares above the current one and as TooOld
        // otherwise. For example, if the current version were "2.1", "2.3" would be Newer and
        // "1.0" TooOld.
        check.state = CompareVersions(check.version, vlm::kEnvVersionCurrent) > 0 ? FileState::Newer : FileState::TooOld;
      }
      // Values the reader does not know are ignored: the setting keeps its default.
      for (int key = 0; key < vlm::kEnvKeyCount; ++key) {
        // The version and the three preset types are not checked against the vocabulary.
        if (key == vlm::kVersionNum || key == vlm::kKeyboardPresetType || key == vlm::kPadPresetType ||
            key == vlm::kMousePresetType)
          continue;
        const std::string* value = vlm::XmlFindParam(config, "param", vlm::kEnvKeyNames[key]);
        // An absent param is fine. Only a present value that VocabularyPosition does not know (a
        // negative result) is reported.
        if (!value || vlm::VocabularyPosition(*value) >= 0) continue;
        const std::string name(vlm::kEnvKeyNames[key]);
        const std::string shownValue = Shown(*value);
        r.Add(Level::Problem, "config", "value-ignored", subject + " " + name,
              name + " の値「" + shownValue + "」は読めないため、既定値が使われます。",
              name + " has the value \"" + shownValue + "\", which the launcher ignores: the default is used.");
      }
    }
  } else if (std::string(logical) == vlm::kKeyConfigFile) {
    const vlm::XmlNode* root = vlm::XmlFirstChildElement(doc.get(), "INPUT_CONFIG");
    const vlm::XmlNode* keys = vlm::XmlFirstChildElement(root, "KeyConfig");
    if (!keys) {
      check.state = FileState::Unreadable;
    } else {
      int version = 0, windowVersion = 0;
      vlm::XmlFindParamInt(keys, "param", "Version", version);
      if (const vlm::XmlNode* window = vlm::XmlFirstChildElement(root, "WindowsConfig"))
        vlm::XmlFindParamInt(window, "param", vlm::kWindowSettingNames[vlm::win::Version], windowVersion);
      // Reported as "keys/window". Key version 3 with window version 2 gives "3/2", and a missing
      // param leaves 0.
      check.version = std::to_string(version) + "/" + std::to_string(windowVersion);
      // A newer game's window settings are kept as read, with their version and the params this
      // launcher does not know, whatever becomes of the key assignments.
      if (windowVersion > vlm::kWindowsConfigVersion)
        r.Add(Level::Note, "config", "window-settings-newer", subject,
              std::string(logical) + " のウィンドウ設定（WindowsConfig）はこのランチャーより新しい版（" +
                  std::to_string(windowVersion) + "）です。ランチャーはその設定をそのまま残します。",
              std::string(logical) + " holds window settings (WindowsConfig) of a newer version (" +
                  std::to_string(windowVersion) +
                  ") than this launcher knows: the launcher keeps those settings as they are.");
      // The key version decides Newer and TooOld first. Only within the readable range can an
      // older window version make the file Migratable.
      if (version > vlm::kKeyConfigVersion)
        check.state = FileState::Newer;
      else if (version < vlm::kKeyConfigOldestRead)
        check.state = FileState::TooOld;
      else if (version < vlm::kKeyConfigVersion || windowVersion < vlm::kWindowsConfigVersion)
        check.state = FileState::Migratable;
      else
        check.state = FileState::Current;
    }
  } else {
    // Any other file, that is the pad caption file, is only checked for a root element. A null
    // document leaves root null, so the file is Unreadable.
    const vlm::XmlNode* root = doc ? doc->firstChild : nullptr;
    while (root && root->kind != vlm::XmlNodeKind::Element) root = root->nextSibling;
    check.state = root ? FileState::Current : FileState::Unreadable;
  }
  // Missing and PlainName add nothing here, because PlainName was already reported above.
  switch (check.state) {
    case FileState::Unreadable:
      r.Add(Level::Problem, "config", "unreadable", subject,
            std::string(logical) + " は壊れていて読めません。ランチャーは既定の設定を使います。",
            std::string(logical) + " is damaged and cannot be read: the launcher uses the defaults.");
      break;
    case FileState::Current:
      r.Add(Level::Ok, "config", "current", subject, std::string(logical) + ": 最新（" + check.version + "）",
            std::string(logical) + ": current (" + check.version + ")");
      break;
    case FileState::Migratable:
      r.Add(Level::Note, "config", "migratable", subject,
            std::string(logical) + " は古い版（" + check.version + "）です。次の起動で自動的に更新されます。",
            std::string(logical) + " is of an older version (" + check.version + "); the next start upgrades it.");
      break;
    case FileState::Newer:
      r.Add(Level::Problem, "config", "newer", subject,
            std::string(logical) + " はこのランチャーより新しい版（" + check.version +
                "）です。ランチャーを更新してください。このままでは設定が既定値に戻ります。",
            std::string(logical) + " is newer (" + check.version +
                ") than this launcher knows: update the launcher, or the settings go back to their defaults.");
      break;
    case FileState::TooOld:
      r.Add(Level::Problem, "config", "too-old", subject,
            std::string(logical) + " の版（" + check.version + "）は古すぎるか不明です。設定は既定値に戻ります。",
            std::string(logical) + " has a version (" + check.version +
                ") too old or unknown: its settings go back to their defaults.");
      break;
    default:
      break;
  }
  return check;
}

// ---- the player list ----------------------------------------------------------------------------

struct PlayerCheck {
  std::vector<int> folders;  // profile folders of the players the launcher lists
};

PlayerCheck CheckPlayers(Report& r) {
  PlayerCheck out;
  // The list is unscrambled with the current user's name key, so a list made by another Windows
  // user fails the declaration check below.
  const std::string path = vlm::GameDocumentsFolder() + vlm::ScrambleFileName(vlm::kPlayerListFileName);
  auto bytes = vlm::Sys().files->ReadFile(path);
  if (!bytes) {
    r.Add(Level::Note, "players", "list-missing", Shown(path), "プレイヤーリストはまだありません（登録されたプレイヤーなし）。",
          "There is no player list yet (no player registered).");
    return out;
  }
  std::string text(bytes->begin(), bytes->end());
  vlm::ScrambleBytesKeyed(text.data(), text.data(), text.size(), vlm::UserNameKey());
  std::string_view view = text;
  // A UTF-8 BOM is skipped before the comparison, and the "- 1" leaves out the declaration array's
  // terminating NUL.
  if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
  if (view.substr(0, sizeof vlm::kXmlDeclarationUtf8 - 1) != vlm::kXmlDeclarationUtf8) {
    r.Add(Level::Problem, "players", "key-mismatch", Shown(path),
          "このWindowsユーザーの鍵ではプレイヤーリストを開けません。別のユーザーが作ったか、壊れています。登録されたプレイヤーは表示されません。",
          "This Windows user's key does not open the player list: another user made it, or it is damaged. "
          "No registered player is shown.");
    return out;
  }
  // The stored list holds every raw entry, including those the launcher drops. The
  // PlayerListManager below gives what the launcher actually lists.
  const vlm::XmlDocument doc = vlm::XmlParseBuffer(view.data(), view.size());
  const auto stored = vlm::ReadStoredPlayerList(doc.get());
  if (!stored) {
    r.Add(Level::Problem, "players", "list-damaged", Shown(path),
          "プレイヤーリストの中身が壊れています（Valmora/PlayerList がありません）。",
          "The player list is damaged (no Valmora/PlayerList).");
    return out;
  }
  // Which players are listed, and with which name, is the launcher's own reading of the list and
  // their save data (the file is there, so nothing is written); the checks below only tell why a
  // registered player is not among them.
  vlm::PlayerListManager list;
  if (!list.Load()) {
    r.Add(Level::Problem, "players", "list-damaged", Shown(path), "プレイヤーリストを読めません。登録されたプレイヤーは表示されません。",
          "The player list cannot be read: no registered player is shown.");
    return out;
  }
  r.Add(Level::Ok, "players", "list-opens", Shown(path), "このユーザーの鍵でプレイヤーリストを開けます。",
        "This user's key opens the player list.");

  // Easy-play credentials: whether they are there and their length, never their values.
  auto credential = [&](const char* name, const std::optional<std::string>& value) {
    const std::string length = value ? std::to_string(value->size()) : "0";
    r.Add(Level::Ok, "players", value && !value->empty() ? "easyplay-present" : "easyplay-absent", name,
          std::string("かんたんプレイの ") + name + ": " + (value && !value->empty() ? "あり（" + length + " バイト）" : "なし"),
          std::string("easy-play ") + name + ": " + (value && !value->empty() ? "present (" + length + " bytes)" : "absent"));
  };
  if (stored->hasTrialInfo) {
    credential("ID", stored->trialId);
    credential("Token", stored->trialToken);
  } else {
    // Without trial info only the ID is reported, as absent, and no Token line is added.
    credential("ID", std::nullopt);
  }

  std::vector<int> seen;
  for (const auto& p : stored->players) {
    const std::string number = std::to_string(p.number);
    const std::string who = "Player " + number;
    // Out-of-range numbers are skipped before the duplicate tracking, so they never enter seen.
    if (p.number < 1 || p.number > vlm::kPlayerSlots) {
      r.Add(Level::Problem, "players", "number-out-of-range", who,
            "プレイヤー番号 " + number + " は 1～9 の外にあり、無視されます。",
            "Player number " + number + " is outside 1 to 9 and is ignored.");
      continue;
    }
    // The first entry with a number wins. Each later entry with the same number is reported and
    // skipped.
    if (std::find(seen.begin(), seen.end(), p.number) != seen.end()) {
      r.Add(Level::Problem, "players", "duplicate-number", who,
            "プレイヤー番号 " + number + " が二度登録されています。二つ目は表示されません。",
            "Player number " + number + " is registered twice; the second is not shown.");
      continue;
    }
    seen.push_back(p.number);
    // Player numbers are 1-based while slots and profile folders are 0-based, so player 3 is slot
    // 2.
    const int slot = p.number - 1;
    int row = 0;
    while (row < list.Count() && list.Slot(row) != slot) ++row;
    if (row < list.Count()) {
      // Every listed player's folder goes on to the configuration checks, including players whose
      // save header is damaged.
      out.folders.push_back(slot);
      if (list.Entries()[row].damagedSave) {
        const std::string shown = "プレイヤー " + number + " 【" + vlm::Utf16ToUtf8(vlm::kNoCharacterName) + "】";
        r.Add(Level::Problem, "players", "save-header-damaged", who,
              "プレイヤー " + number + " のセーブデータのヘッダーが壊れていて、キャラクターを読めません。一覧には「" + shown +
                  "」と表示され、そこから削除できます。",
              "Player " + number + "'s save data header is damaged: the character cannot be read. The list shows \"" +
                  shown + "\", and the player can be deleted there.");
        continue;
      }
      const std::string name = vlm::Utf16ToUtf8(list.CharacterName(row));
      r.Add(Level::Ok, "players", "player", who,
            "プレイヤー " + number + ": " + name + "（トークン " + std::to_string(p.token.size()) + " バイト）",
            "Player " + number + ": " + name + " (token " + std::to_string(p.token.size()) + " bytes)");
      continue;
    }
    // Not listed: why the launcher could not take the save data, or left the player out.
    const std::string save = vlm::PlayerFolder(slot) + "save/bin/system.bin";
    const bool exists = vlm::Sys().files->Exists(save);
    // The save is opened for reading and writing, so a read-only or locked file gives no head. The
    // three messages below tell apart a missing file, one that cannot be opened, and one that is
    // too short.
    const auto head = exists ? vlm::CurrentSaveFilePort().ReadHeadForUpdate(save, vlm::savedata::kSize) : std::nullopt;
    if (!head || head->size() < vlm::savedata::kSize) {
      const std::string ja = !exists ? "がなく"
                             : !head ? "を読み書きできる形で開けず（読み取り専用か、ほかのプログラムが使用中）"
                                     : "が短すぎて";
      const std::string en = !exists ? "is missing"
                             : !head ? "cannot be opened for reading and writing (read-only, or in use)"
                                     : "is too short";
      r.Add(Level::Problem, "players", "save-unreadable", who,
            "プレイヤー " + number + " のセーブデータ（system.bin）" + ja + "読めません。このプレイヤーは一覧に表示されません。",
            "Player " + number + "'s save data (system.bin) " + en + ": the player is not listed.");
    } else if (list.SaveData().Buffer(slot)[vlm::savedata::kHideFlagOffset] != 0) {
      r.Add(Level::Note, "players", "hidden", who, "プレイヤー " + number + " は非表示に設定されています。",
            "Player " + number + " is set to hidden.");
    }
  }
  // This count comes from the manager, so it can differ from the number of stored entries.
  const int listed = list.Count();
  r.Add(Level::Ok, "players", "listed", "", "一覧に表示されるプレイヤー: " + std::to_string(listed) + " 人",
        "Players listed: " + std::to_string(listed));
  return out;
}

// ---- graphics ini and keys ----------------------------------------------------------------------

void CheckGraphicsIni(Report& r, const std::string& work) {
  const std::string path = work + "config.ini";
  const auto text = ReadText(path);
  if (!text) {
    r.Add(Level::Note, "graphics", "missing", Shown(path), "config.ini はまだありません（ゲーム起動時に作られます）。",
          "config.ini does not exist yet (it is written when the game starts).");
    return;
  }
  // The "\n" prefix lets a DisplayMode= on the first line match. at is the position of the newline
  // in the prefixed text, which equals the position of 'D' in the original, so at + 12 is just
  // past "DisplayMode=".
  const size_t at = ("\n" + *text).find("\nDisplayMode=");
  // A config.ini with no DisplayMode line adds no graphics finding at all.
  if (at == std::string::npos) return;
  const std::string mode = FirstLine(text->substr(at + 12));
  const vlm::DisplayModeInfo info = vlm::PlatformDisplayModes().QueryDisplayModes();
  // When the display reports no modes, the mode is shown as Ok without any size check.
  if (info.modes.empty()) {
    r.Add(Level::Ok, "graphics", "no-modes", Shown(path), "画面モード: " + mode + "（この環境では画面の一覧を取得できません）",
          "Display mode: " + mode + " (this machine does not report its display modes)");
    return;
  }
  int w = 0, h = 0;
  // The size is read after the last underscore, so "FullScreen_1920x1080" gives 1920 and 1080. A
  // mode without "_WxH" adds no finding.
  const size_t x = mode.rfind('_');
  if (x == std::string::npos || std::sscanf(mode.c_str() + x + 1, "%dx%d", &w, &h) != 2) return;
  const bool fits = std::any_of(info.modes.begin(), info.modes.end(),
                                [&](const vlm::DisplayMode& m) { return m.width == w && m.height == h; });
  // Only modes that begin with "FullScreen" are checked against the display. Windowed sizes are
  // always Ok.
  const bool fullScreen = mode.rfind("FullScreen", 0) == 0;
  if (fullScreen && !fits)
    r.Add(Level::Problem, "graphics", "mode-unsupported", Shown(path),
          "フルスクリーンの解像度 " + std::to_string(w) + "x" + std::to_string(h) + " はこのディスプレイにありません。",
          "The full-screen size " + std::to_string(w) + "x" + std::to_string(h) + " is not a mode of this display.");
  else
    r.Add(Level::Ok, "graphics", "mode", Shown(path), "画面モード: " + mode, "Display mode: " + mode);
}

// The keys the launcher's repair rules would change in a profile's key configuration.
int KeysRepairWouldChange(vlm::GameConfig& config, int folder, std::vector<std::string>* actions) {
  // Loads the profile's key file into a cleared launcher-wide record made current (position -1),
  // keeps a copy of the key table, runs the launcher's two repairs and counts the actions whose
  // key changed. It overwrites config's launcher-wide record and current position. A missing or
  // unloadable file counts as 0, and a null actions pointer only counts.
  const vlm::XmlDocument doc = vlm::XmlLoadFile(vlm::GameConfig::ConfFile(folder, vlm::kKeyConfigFile), vlm::XmlScramble::Fixed);
  if (!doc) return 0;
  config.records[vlm::kLauncherWideRecord] = vlm::ProfileSettings{};
  config.currentPosition = -1;
  if (!config.LoadKeyConfigDocument(doc.get())) return 0;
  const vlm::KeyTable before = config.Current().keys;
  config.RepairForbiddenKeys();
  config.RepairCameraResetKey();
  int changed = 0;
  for (int a = 0; a < vlm::kActionCount; ++a) {
    if (config.Current().keys[a] == before[a]) continue;
    ++changed;
    if (actions) actions->push_back(std::string(vlm::kActionNames[a]));
  }
  return changed;
}

void CheckKeys(Report& r, vlm::GameConfig& config, bool haveLists, const std::vector<int>& folders) {
  if (!haveLists) {
    r.Add(Level::Note, "keys", "no-lists", "", "入力リストがないため、キー設定の修復規則は確かめられません。",
          "The input lists are not available: the key repair rules are not checked.");
    return;
  }
  // Each folder whose repair would change something gets one Problem that names the changed
  // actions, separated by commas.
  for (int folder : folders) {
    std::vector<std::string> actions;
    if (KeysRepairWouldChange(config, folder, &actions) == 0) continue;
    std::string list;
    for (const auto& a : actions) list += (list.empty() ? "" : ", ") + a;
    const std::string subject = Shown(vlm::GameConfig::ConfFile(folder, vlm::kKeyConfigFile));
    r.Add(Level::Problem, "keys", "repair-would-change", subject,
          "キー設定に使えないキーがあります。修復で変わる操作: " + list,
          "The key configuration holds keys that are not allowed; the repair would change: " + list);
  }
}

// ---- repair -------------------------------------------------------------------------------------

std::string BackupFolder(const std::string& work) {
  // Trailing separators are dropped and the last folder name is cut, so the backup sits beside the
  // work folder: "A/B/work/" gives "A/B/doctor-backup-STAMP/". A work path with no separator
  // leaves base empty, which makes the backup path relative to the current folder.
  std::string base = work;
  while (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  const size_t cut = base.find_last_of("/\\");
  base = cut == std::string::npos ? std::string() : base.substr(0, cut + 1);
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  // The stamp is local time to the second, so two runs in the same second share one backup folder.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  return base + "doctor-backup-" + stamp + "/";
}

class Repairer {
 public:
  Repairer(Report& r, vlm::GameConfig& config, std::string backup) : r_(r), config_(config), backup_(std::move(backup)) {}

  // Copies every existing configuration file of the folder into the backup folder, once.
  bool Backup(int folder) {
    // Each folder is backed up at most once per run, and later calls return true at once.
    if (std::find(done_.begin(), done_.end(), folder) != done_.end()) return true;
    done_.push_back(folder);
    // The launcher-wide folder (negative) goes to the backup root and a player's folder to its
    // player subfolder. Both keep the save/Conf and save/OfflineConf layout and the scrambled
    // names.
    const std::string sub = folder < 0 ? "" : vlm::SaveDataManager::PlayerSubFolder(folder);
    for (bool offline : {false, true}) {
      for (const char* logical : kConfigFiles) {
        const std::string from = vlm::GameConfig::ConfFile(folder, logical, offline);
        if (!IsFile(from)) continue;
        const std::string dir = backup_ + sub + (offline ? "save/OfflineConf/" : "save/Conf/");
        // The first copy that fails adds a Problem and gives false, and RepairFolder then stops
        // for this folder.
        if (!vlm::EnsureFolder(dir) || !vlm::Sys().files->CopyFile(from, dir + vlm::ScrambleFileName(logical))) {
          r_.Add(Level::Problem, "repair", "backup-failed", Shown(from), "バックアップできないため修復しません: " + Shown(from),
                 "Cannot back up " + Shown(from) + ": nothing is repaired there.");
          return false;
        }
      }
    }
    return true;
  }

  void Changed(const std::string& path, const std::string& ja, const std::string& en) {
    r_.Add(Level::Ok, "repair", "changed", Shown(path), ja, en);
  }
  void Failed(const std::string& path) {
    r_.Add(Level::Problem, "repair", "write-failed", Shown(path), "書き込めませんでした: " + Shown(path),
           "Could not write " + Shown(path));
  }
  const std::string& backup() const { return backup_; }
  // True once any folder's backup was attempted. This decides between the "backup" and "nothing"
  // findings.
  bool Any() const { return !done_.empty(); }

 private:
  Report& r_;
  vlm::GameConfig& config_;
  std::string backup_;
  std::vector<int> done_;
};

// Mends one folder's save/Conf environment and key files from the states the checks found. The
// environment file comes first, then the key file, and a failed backup ends the folder.
void RepairFolder(Repairer& rep, vlm::GameConfig& config, int folder, FileState env, FileState keys, bool keysRepair) {
  // These are reset because KeysRepairWouldChange left its own content in the launcher-wide record
  // and position.
  config.records[vlm::kLauncherWideRecord] = vlm::ProfileSettings{};
  config.currentPosition = -1;
  // The launcher's routines work on the current profile: a one-player profile list makes the
  // folder being mended current (the launcher-wide folder is position -1).
  std::vector<int> list;
  if (folder >= 0) list.push_back(folder);
  // The list has one entry, or none for the launcher-wide folder, so the position found below is 0
  // or stays -1.
  config.BuildProfileList(list);
  int position = -1;
  for (size_t i = 0; i < config.profileList.size(); ++i)
    if (config.profileList[i] == folder) position = static_cast<int>(i);
  // The scope keeps the folder current for the rest of this function, so Current() below is that
  // folder's profile.
  vlm::CurrentPositionScope scope(config, folder < 0 ? -1 : position);
  config.Current() = vlm::ProfileSettings{};
  const std::string envPath = vlm::GameConfig::ConfFile(folder, vlm::kEnvironmentOptionFile);
  const std::string keyPath = vlm::GameConfig::ConfFile(folder, vlm::kKeyConfigFile);

  // Newer, TooOld and PlainName environment files are left alone. Missing and Unreadable files are
  // written with the defaults, and a Migratable file is loaded over the defaults and saved in the
  // current version.
  if (env == FileState::Missing || env == FileState::Migratable || env == FileState::Unreadable) {
    if (!rep.Backup(folder)) return;
    config.SetEnvironmentDefaults();
    if (env == FileState::Migratable) config.LoadEnvironmentOption();  // reads and upgrades
    if (config.SaveEnvironmentOption())
      rep.Changed(envPath,
                  env == FileState::Migratable ? "環境設定ファイルを最新の版に更新しました。" : "環境設定ファイルを既定の設定で作り直しました。",
                  env == FileState::Migratable ? "Upgraded the environment option file."
                                               : "Made the environment option file anew with the defaults.");
    else
      rep.Failed(envPath);
  }
  // Forbidden-key repairs apply only to a Current file. A Migratable file is upgraded but not
  // repaired here.
  const bool keysChange = keysRepair && keys == FileState::Current;
  if (keys == FileState::Missing || keys == FileState::Migratable || keys == FileState::Unreadable ||
      keys == FileState::TooOld || keysChange) {
    if (!rep.Backup(folder)) return;
    // Cleared again so the key step starts from empty profile settings, whatever the environment
    // step loaded.
    config.Current() = vlm::ProfileSettings{};
    // A TooOld key file is replaced with the defaults, unlike an environment file. A Newer key
    // file is never touched.
    if (keys == FileState::Missing || keys == FileState::Unreadable || keys == FileState::TooOld) {
      config.SetKeyConfigDefaults();
    } else {
      config.LoadKeyConfig();  // upgrades an older file on the way
      if (keysChange) {
        config.RepairForbiddenKeys();
        config.RepairCameraResetKey();
      }
    }
    if (config.SaveKeyConfig())
      rep.Changed(keyPath,
                  keysChange ? "キー設定の使えないキーを修復しました。"
                             : (keys == FileState::Migratable ? "キー設定ファイルを最新の版に更新しました。"
                                                              : "キー設定ファイルを既定の設定で作り直しました。"),
                  keysChange ? "Repaired the keys that were not allowed in the key configuration."
                             : (keys == FileState::Migratable ? "Upgraded the key configuration file."
                                                              : "Made the key configuration file anew with the defaults."));
    else
      rep.Failed(keyPath);
  }
}

// ---- the current user's files -------------------------------------------------------------------

// What start-up checks first: a Documents folder path that does not convert to the code page
// exactly is used through its short path, and one without such a path ends the start.
bool ReportDocumentsFolder(Report& r) {
  const std::u16string docs = vlm::DocumentsFolderWide();
  const vlm::NarrowFolder narrow = vlm::ToNarrowFolder(docs);
  const std::string shown = vlm::Utf16ToUtf8(docs);
  switch (narrow.kind) {
    case vlm::NarrowFolderKind::Exact:
      return true;
    case vlm::NarrowFolderKind::ShortPath:
      r.Add(Level::Note, "work", "documents-short-path", shown,
            "ドキュメント フォルダーのパス（" + shown + "）に日本語の文字コードで表せない文字があります。ランチャーは起動のたびに"
                "「wcstombs_s Failed」を表示し、そのあと短い名前 " + Shown(narrow.path) + " でファイルを読み書きします。",
            "The Documents folder's path (" + shown + ") has characters outside the Japanese code page: at every start "
                "the launcher shows \"wcstombs_s Failed\", then keeps its files there through the short path " +
                Shown(narrow.path) + ".");
      return true;
    case vlm::NarrowFolderKind::Unusable:
      break;
  }
  r.Add(Level::Problem, "work", "documents-unusable", shown,
        "ドキュメント フォルダーのパス（" + shown + "）に日本語の文字コードで表せない文字があり、短い名前でも表せないため、"
            "ランチャーは起動できません（終了コード 19）。フォルダー名を変えるか、ドキュメント フォルダーの場所を変えてください。"
            "このユーザーのファイルは調べていません。",
        "The Documents folder's path (" + shown + ") has characters outside the Japanese code page and no short path "
            "without them: the launcher cannot start (exit code 19). Rename the folder, or move the Documents folder. "
            "This user's files are not checked.");
  return false;
}

// The work folder, the player list, every profile folder's configuration files, the graphics ini
// and the key repairs; with repair, the configuration files mended.
void CheckUserFiles(Report& report, bool repair) {
  // The work path ends with a separator, since file names are joined to it directly.
  const std::string work = vlm::WorkFolder();
  CheckWorkFolder(report, work);
  const PlayerCheck players = CheckPlayers(report);

  // The launcher-wide folder comes first, so states[i] and keysNeedRepair[i] line up with
  // folders[i].
  std::vector<int> folders = {vlm::kLauncherWideFolder};
  folders.insert(folders.end(), players.folders.begin(), players.folders.end());
  struct FolderState {
    FileState env, keys;
  };
  std::vector<FolderState> states;
  for (int folder : folders) {
    FileState env = FileState::Missing, keys = FileState::Missing;
    // Both Conf and OfflineConf are checked and reported, but only the Conf states feed the
    // repair.
    for (bool offline : {false, true}) {
      const std::string base = vlm::PlayerFolder(folder) + (offline ? "save/OfflineConf/" : "save/Conf/");
      const std::string where = offline ? " OfflineConf" : " Conf";
      // The label is set per folder and per side, and it is cleared after the folder so later
      // findings carry none.
      if (folder < 0)
        report.SetLabel("（共通" + where + "）", "(launcher-wide" + where + ") ");
      else
        report.SetLabel("（プレイヤー " + std::to_string(folder + 1) + where + "）",
                        "(player " + std::to_string(folder + 1) + where + ") ");
      for (const char* logical : kConfigFiles) {
        const ConfigCheck c = CheckConfigFile(report, base, logical);
        if (offline) continue;
        if (std::string(logical) == vlm::kEnvironmentOptionFile) env = c.state;
        if (std::string(logical) == vlm::kKeyConfigFile) keys = c.state;
        // A missing pad caption file gets no note. Missing environment and key files do.
        if (c.state == FileState::Missing && std::string(logical) != vlm::kPadButtonCaptionFile)
          // The launcher makes a missing file itself (the first-run tool for the environment file).
          report.Add(Level::Note, "config", "missing", Shown(base) + logical,
                     std::string(logical) + " がありません。次の起動でランチャーが既定の設定で作ります。",
                     std::string(logical) + " is missing: the launcher makes it with the defaults at its next start.");
      }
    }
    report.SetLabel("", "");
    states.push_back({env, keys});
  }
  CheckGraphicsIni(report, work);

  vlm::GameConfig config;
  config.LoadKeyboardPresets();
  config.LoadPadPresets();
  config.LoadMousePresets();
  // The key repair rules need both input lists. Without them no folder is marked for a key repair.
  const bool haveLists = config.LoadInputCommonList(config.inputCommonListResource) &&
                         config.LoadInputIgnoreList(config.inputIgnoreListResource);
  std::vector<bool> keysNeedRepair;
  for (int folder : folders)
    keysNeedRepair.push_back(haveLists && IsFile(vlm::GameConfig::ConfFile(folder, vlm::kKeyConfigFile)) &&
                             KeysRepairWouldChange(config, folder, nullptr) > 0);
  CheckKeys(report, config, haveLists, folders);

  if (repair) {
    Repairer rep(report, config, BackupFolder(work));
    for (size_t i = 0; i < folders.size(); ++i)
      RepairFolder(rep, config, folders[i], states[i].env, states[i].keys, keysNeedRepair[i]);
    // Any() tells whether at least one folder needed work. Otherwise the report says nothing
    // needed a repair, even when --repair was given.
    if (rep.Any())
      report.Add(Level::Ok, "repair", "backup", Shown(rep.backup()), "変更前のファイルの保存先: " + Shown(rep.backup()),
                 "The files as they were are kept in " + Shown(rep.backup()));
    else
      report.Add(Level::Ok, "repair", "nothing", "", "修復の必要な設定ファイルはありませんでした。",
                 "No configuration file needed a repair.");
  }
}

// ---- output -------------------------------------------------------------------------------------

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

const char* LevelName(Level l) { return l == Level::Problem ? "problem" : l == Level::Note ? "note" : "ok"; }

// Writes one finding per line in the order added, with the same status that Doctor returns.
std::string Json(const Report& r, int status) {
  std::string out = "{\"status\":" + std::to_string(status) + ",\"findings\":[";
  bool first = true;
  for (const Finding& f : r.Findings()) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"level\":" + JsonString(LevelName(f.level)) + ",\"area\":" + JsonString(f.area) +
           ",\"code\":" + JsonString(f.code) + ",\"subject\":" + JsonString(f.subject) + ",\"ja\":" + JsonString(f.ja) +
           ",\"en\":" + JsonString(f.en) + "}";
  }
  return out + "\n]}\n";
}

// Findings are grouped by area in this fixed order and, within an area, kept in the order added.
// An area with no findings gets no header, and the closing sentence follows the status.
std::string Text(const Report& r, bool english, int status) {
  struct Area {
    const char* code;
    const char* ja;
    const char* en;
  } areas[] = {{"install", "インストール", "Installation"},      {"work", "作業フォルダ", "Work folder"},
               {"config", "設定ファイル", "Configuration files"}, {"players", "プレイヤーリスト", "Player list"},
               {"graphics", "グラフィック設定", "Graphics ini"},    {"keys", "キー設定", "Key configuration"},
               {"repair", "修復", "Repair"}};
  std::string out = english ? "Valmora Online launcher doctor\n" : "ヴァルモラ　オンライン　ランチャー診断\n";
  for (const Area& a : areas) {
    bool header = false;
    for (const Finding& f : r.Findings()) {
      if (f.area != a.code) continue;
      if (!header) {
        out += std::string("\n[") + (english ? a.en : a.ja) + "]\n";
        header = true;
      }
      const char* mark = f.level == Level::Problem ? (english ? "PROBLEM" : "問題") : f.level == Level::Note ? (english ? "note" : "注意") : (english ? "ok" : "正常");
      out += std::string("  ") + mark + ": " + (english ? f.en : f.ja) + "\n";
    }
  }
  out += "\n";
  if (status == 0)
    out += english ? "No problems found.\n" : "問題は見つかりませんでした。\n";
  else
    out += english ? "Problems were found (see above).\n" : "問題が見つかりました（上記をご覧ください）。\n";
  return out;
}

int Doctor(const Args& args) {
  // --json and --repair are switches. --home, --install, --user and --lang take values, and any
  // positional argument gives the usage.
  const Options o = ParseOptions(args, {"--json", "--repair"});
  if (!o.positional.empty()) return Usage("doctor");
  const std::string lang = o.Get("--lang", "ja");
  if (lang != "ja" && lang != "en") return Usage("doctor");
  const bool english = lang == "en";
  auto fail = [](const std::string& message) {
    std::fprintf(stderr, "vlmtool doctor: %s\n", message.c_str());
    return 2;
  };

#if !defined(_WIN32)
  // Outside Windows the given home folder goes into VLM_HOST_HOME before any path is looked up.
  if (!o.Has("--home") || o.Get("--home").empty()) return fail("--home FOLDER is needed on this system");
  ::setenv("VLM_HOST_HOME", o.Get("--home").c_str(), 1);
#endif
  std::unique_ptr<vlm::ScopedUserName> user;
  // The user name override lives until Doctor returns, so it covers every check.
  if (o.Has("--user")) user = std::make_unique<vlm::ScopedUserName>(o.Get("--user"));
  // The launcher works from its own folder; so do its relative paths here.
  std::string install = o.Get("--install", "");
  // --install names the installation root, and its launcher subfolder becomes the current folder.
  // Without it the current folder must already be the launcher folder.
  const std::string launcherFolder = install.empty() ? vlm::Sys().files->CurrentDirectory() : install + "/launcher";
  if (!vlm::Sys().files->IsDirectory(launcherFolder) || !vlm::Sys().files->SetCurrentDirectory(launcherFolder))
    return fail("no launcher folder " + launcherFolder);
  // Set before any check, these hooks point the player-data code at the documents folder and make
  // it silent.
  vlm::PlayerDataHooks().gameFolder = [] { return vlm::GameDocumentsFolder(); };
  vlm::PlayerDataHooks().isSilent = [] { return true; };

  Report report;
  CheckInstallation(report);
  // The launcher ends its start-up before any per-user file is touched when the Documents folder
  // has no usable path; the rest would only look relative to the current folder.
  if (ReportDocumentsFolder(report)) CheckUserFiles(report, o.Has("--repair"));

  // The status is taken after the repair, so a failed backup or write, which is a Problem, also
  // gives 1.
  const int status = report.HasProblems() ? 1 : 0;
  std::string out;
  if (o.Has("--json")) {
    out = Json(report, status);
  } else {
    out = Text(report, english, status);
#if defined(_WIN32)
    // The console shows the code page of the system, 932 here.
    out = vlm::Sys().codePage->ToAnsi(vlm::Utf8ToUtf16(out));
#endif
  }
  // A report that cannot be written is said so once, by the tool's common check of its output.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) return 2;
  return status;
}

Registration regDoctor("doctor",
                       "doctor [--home FOLDER] [--install FOLDER] [--user NAME] [--lang ja|en] [--json] [--repair]",
                       &Doctor, 2);

}  // namespace
}  // namespace vlmtool
