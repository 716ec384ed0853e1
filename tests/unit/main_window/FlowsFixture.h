/*
 * Declares FlowsTest, the fixture behind the main-window flow tests, together with the fakes it
 * wires in. SetUp points the player-data hooks at a temporary game folder, swaps in the recording
 * process port and the lockable save-file port, and moves the current directory and profile file
 * into the temporary tree. It then loads the build's message packs 266, 270 and 271 into the fake
 * resources and the catalogue. TearDown undoes these steps. A test seeds players with Register and
 * then calls Open, which builds the controller and the flows over the shared view, panel and
 * device services.
 */
#pragma once
// A main window with its player list panel, game start and side buttons over fakes: the real
// message catalogue of the build, a per-user game folder in a temporary directory, a recording
// panel, processes and device token service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "FakePorts.h"
#include "MainWindowFakes.h"
#include "app/ChildProcess.h"
#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "base/Utf.h"
#include "config/Scramble.h"
#include "net/HttpTransport.h"
#include "core/Etp.h"
#include "playerdata/PlayerDataHooks.h"
#include "playerdata/PlayerList.h"
#include "playerdata/SaveFiles.h"
#include "playerdata/UserName.h"
#include "ui/ResourceIds.h"
#include "ui/main_window/MainWindowFlows.h"

namespace vlm::test {

class FakePanel final : public MainWindowPanelView {
 public:
  struct Row {
    std::u16string text;
    bool flag;
  };
  std::vector<Row> rows;
  int selected = -1;
  std::map<int, bool> tabs;
  bool digitizer = false;
  int styleNotices = 0;
  // The movie dialog's answer: nullopt closes it otherwise.
  std::optional<std::pair<int, bool>> movieAnswer;
  std::vector<std::pair<int, bool>> movieAsked;
  std::shared_ptr<FakeBrowser> newsBrowser;
  int newsBrowsersMade = 0;

  void ClearPlayerRows() override {
    rows.clear();
    selected = -1;
  }
  void AddPlayerRow(const std::u16string& text, bool flag) override { rows.push_back({text, flag}); }
  int PlayerRowCount() override { return static_cast<int>(rows.size()); }
  // A row outside 0..count-1 clears the selection to -1 instead of keeping a stale index.
  void SelectPlayerRow(int row) override { selected = row >= 0 && row < PlayerRowCount() ? row : -1; }
  int SelectedPlayerRow() override { return selected; }
  void SetTabSelected(int id, bool s) override { tabs[id] = s; }
  bool TouchDigitizerReady() override { return digitizer; }
  void ShowStyleNotice() override { ++styleNotices; }
  // Records the values passed in; with no answer set it returns false and leaves selection and
  // remember as they were.
  bool AskOpeningMovie(int& selection, bool& remember) override {
    movieAsked.emplace_back(selection, remember);
    if (!movieAnswer) return false;
    selection = movieAnswer->first;
    remember = movieAnswer->second;
    return true;
  }
  // Each call makes a new browser, and newsBrowser keeps only the latest one.
  std::shared_ptr<MainWindowBrowser> CreateNewsBrowser(bool) override {
    ++newsBrowsersMade;
    newsBrowser = std::make_shared<FakeBrowser>();
    return newsBrowser;
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> out;
    for (const auto& r : rows) out.push_back(r.text);
    return out;
  }
};

class RecordingProcesses final : public ProcessPort {
 public:
  std::vector<std::pair<std::string, std::optional<std::string>>> started;
  // Records the command line and folder and reports success with 0 for every start.
  Result Create(const std::string& line, const std::optional<std::string>& folder, bool) override {
    started.emplace_back(line, folder);
    return {true, 0};
  }
  Result CreateWide(const std::u16string& line, const std::optional<std::u16string>&, bool) override {
    // The wide line is stored converted to UTF-8, and the folder is recorded as nullopt.
    started.emplace_back(Utf16ToUtf8(line), std::nullopt);
    return {true, 0};
  }
  void FlushStandardStreams() override {}
};

// Save files whose removal the test can make fail.
class LockableSaveFiles final : public SaveFilePort {
 public:
  std::set<std::string> locked;  // last path parts
  std::optional<std::vector<uint8_t>> ReadHeadForUpdate(const std::string& path, size_t maxBytes) override {
    return DefaultSaveFilePort().ReadHeadForUpdate(path, maxBytes);
  }
  Removal Remove(const std::string& path) override {
    // Matches on the part after the last slash or backslash; with no separator, npos + 1 wraps to
    // 0 and the whole path is matched. A locked file only fails if it exists; otherwise removal
    // goes to the default port.
    if (locked.count(path.substr(path.find_last_of("/\\") + 1)) && Sys().files->Exists(path)) return Removal::Failed;
    return DefaultSaveFilePort().Remove(path);
  }
};

// A device token service that answers from a script and records what it was sent.
class ScriptedTransport final : public HttpTransport {
 public:
  // Until Answer or Fail is called, every request gets an OK status with an empty body.
  HttpResponse reply{kHttpOk, 0, ""};
  std::vector<HttpExchange> sent;
  void Answer(const std::string& json) { reply = {kHttpOk, json.size(), json}; }
  void Fail(int status) { reply = {status, 0, ""}; }

  class Session final : public HttpSession {
   public:
    explicit Session(ScriptedTransport& t) : t_(t) {}
    // Every session shares the transport's reply and log, so all requests land in one sent list.
    HttpResponse Send(const HttpExchange& ex) override {
      t_.sent.push_back(ex);
      return t_.reply;
    }

   private:
    ScriptedTransport& t_;
  };
  // Each session holds a reference to this transport, which must outlive it.
  std::unique_ptr<HttpSession> OpenSession(std::u16string_view) override { return std::make_unique<Session>(*this); }
};

// A function-local static, so that the captureless lambda given to PlayerDataHooks can read the
// folder without capturing the fixture.
inline std::string& FlowsFolder() {
  static std::string folder;
  return folder;
}

class FlowsTest : public ::testing::Test {
 protected:
  static constexpr char kUser[] = "tester";
  // 56 hexadecimal digits: a session id as the login server hands it out.
  static constexpr char16_t kSid[] = u"0123456789abcdef0123456789abcdef0123456789abcdef01234567";

  FlowsTest() : user_(kUser) {}

  void SetUp() override {
    FlowsFolder() = dir.path() + "My Games/VALMORA/";
    std::filesystem::create_directories(FlowsFolder());
    // Saved here and restored in TearDown, so later tests see the original hooks.
    savedHooks_ = PlayerDataHooks();
    PlayerDataHooks() = {[] { return FlowsFolder(); }, nullptr};
    previousSaveFiles_ = SetSaveFilePort(&saveFiles);
    SetProcessPort(&processes);
    savedCwd_ = Sys().files->CurrentDirectory();
    // Writing a file under launcher/ makes that folder exist before it becomes the current
    // directory.
    dir.Write("launcher/x", "");
    Sys().files->SetCurrentDirectory(dir.path() + "launcher");
    SetProfileFile(NarrowToWide(dir.path()) + u"launcher.ini");
    // Reset on both sides of each test, so no cached value carries over between tests.
    ResetSilentModeCache();
    for (int pack : {266, 270, 271}) {
      std::ifstream in(BinaryDir() + "/resources/bin/ETP_" + std::to_string(pack) + ".bin", std::ios::binary);
      // The packs are read from the build output; without them the catalogue cannot load.
      ASSERT_TRUE(in) << "the build's message packs";
      fake.resources.data[{"ETP", pack}] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_TRUE(LoadMessageCatalogue({266, 270, 271}));
  }
  void TearDown() override {
    // Flows are destroyed before the controller, because they were built over it.
    flows.reset();
    controller.reset();
    SetProcessPort(nullptr);
    SetSaveFilePort(previousSaveFiles_);
    PlayerDataHooks() = savedHooks_;
    Sys().files->SetCurrentDirectory(savedCwd_);
    ResetSilentModeCache();
  }

  // Registers players in slots 0, 1, ... with an optional character name in their save data,
  // and loads the list as start-up does.
  struct Player {
    std::string token;
    uint8_t yahoo = 0;
    std::string name;  // empty: no character
  };
  // Players are added through a separate manager and saved, then the fixture's list loads the file
  // as start-up does.
  void Register(const std::vector<Player>& players, int lastSelect = -1) {
    PlayerListManager seed;
    seed.Load();
    bool damaged = false;
    for (const Player& p : players) ASSERT_TRUE(seed.AddPlayer(p.token, p.yahoo, damaged));
    seed.SetLastSelect(lastSelect);
    ASSERT_TRUE(seed.Save());
    for (size_t i = 0; i < players.size(); ++i) WriteSave(seed.Slot(static_cast<int>(i)), players[i].name);
    ASSERT_TRUE(list.Load());
  }
  void WriteSave(int slot, const std::string& name) {
    SaveDataSummary s;
    s.formatMark = savedata::kFormatMark;
    s.validMark = savedata::kValidMark;
    s.firstIndex = 0;
    s.characterNames[0] = name;
    std::vector<uint8_t> image = BuildSaveDataImage(s);
    // The image is scrambled with the key of kUser, the same name user_ sets for the test's
    // lifetime.
    ScrambleBytesKeyed(image.data(), image.data(), image.size(), UserNameKey(kUser));
    dir.Write("My Games/VALMORA/" + SaveDataManager::PlayerSubFolder(slot) + "save/bin/system.bin",
              std::string(image.begin(), image.end()));
  }
  std::string SaveFile(int slot) const {
    return FlowsFolder() + SaveDataManager::PlayerSubFolder(slot) + "save/bin/system.bin";
  }

  // The window opened as after a game (start state 5: ready, no update program).
  MainWindowController& Open(int startState = 5, MainWindowState state = {}) {
    state.startState = startState;
    services.players = &list;
    services.config = config;
    controller = std::make_unique<MainWindowController>(view, music, std::move(state), services);
    GameStartServices device;
    // serviceTransport, when set, replaces the scripted transport.
    device.transport = serviceTransport ? serviceTransport : &transport;
    device.deviceId = [this] { return deviceId; };
    // An id counts as known only when deviceId is non-empty and equal to it.
    device.isKnownDeviceId = [this](std::string_view id) { return !deviceId.empty() && id == deviceId; };
    flows = std::make_unique<MainWindowFlows>(*controller, view, panel, device);
    EXPECT_TRUE(controller->Open());
    controller->CreateDueLoginBrowser();  // the message Open() posted, as the message loop delivers it
    return *controller;
  }
  FakeBrowser& Login() { return *view.loginBrowser; }
  // The form body of the last login page request.
  std::string LastBody() { return Login().requests.empty() ? "" : Login().requests.back().body; }
  std::vector<std::u16string> Boxes() const {
    std::vector<std::u16string> out;
    for (const auto& b : fake.boxes.shown) out.push_back(b.text);
    return out;
  }
  void Select(int row) {
    panel.SelectPlayerRow(row);
    // Selects the row, then sends the list's command as a click would.
    controller->OnCommand(IDC_PLAYER_LIST);
  }

  FakePlatform fake;
  TempDir dir;
  LockableSaveFiles saveFiles;
  RecordingProcesses processes;
  FakeView view;
  FakeMusic music;
  FakePanel panel;
  ScriptedTransport transport;
  HttpTransport* serviceTransport = nullptr;  // the real service instead of the script
  std::string deviceId = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c";
  PlayerListManager list;
  // When left null, Open passes null and the services use a configuration of their own.
  GameConfig* config = nullptr;  // null: a configuration of the services' own
  FakeServices services;
  // References into services, so tests can fill the game lists directly.
  std::vector<std::pair<int, GameSelection>>& games = services.games;
  std::vector<GameSelection>& offline = services.offline;
  std::unique_ptr<MainWindowController> controller;
  std::unique_ptr<MainWindowFlows> flows;

 private:
  ScopedUserName user_;
  PlayerDataHookSet savedHooks_;
  SaveFilePort* previousSaveFiles_ = nullptr;
  std::string savedCwd_;
};

}  // namespace vlm::test
