/*
 * Test doubles for the main window's browser, music, view, services and parts interfaces, so that
 * the controller can be driven without a real window. Each fake writes what it is called with into
 * public fields the test reads afterwards, and answers queries from public fields the test sets
 * beforehand. FakeView owns one FakeBrowser and hands that same instance out as the login browser,
 * so navigation requests stay readable through the view. FakeServices falls back to a player list
 * and configuration of its own when no outside ones are given. Tests can reset FakeServices'
 * recordings between steps with ClearCalls.
 */
#pragma once
// A recording main window, music and browser for the controller tests.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "config/GameConfig.h"
#include "playerdata/PlayerList.h"
#include "ui/main_window/MainWindowController.h"

namespace vlm::test {

// Keeps each Navigate call as a Request in call order, and each OpenExternal URL in order;
// IsVisible reports whatever Show last set.
class FakeBrowser final : public MainWindowBrowser {
 public:
  struct Request {
    PageKind kind;
    int loginFlag;
    std::string query, body;
  };
  std::vector<Request> requests;
  bool visible = false;
  std::vector<std::u16string> opened;
  void Navigate(PageKind kind, int loginFlag, const std::string& query, const std::string& body) override {
    requests.push_back({kind, loginFlag, query, body});
  }
  void Show(bool show) override { visible = show; }
  bool IsVisible() override { return visible; }
  void OpenExternal(const std::u16string& url) override { opened.push_back(url); }
};

// BGM starts on; each event is appended to calls as a short word, so a test can compare the whole
// sequence.
class FakeMusic final : public MainWindowMusic {
 public:
  bool on = true;
  std::vector<std::string> calls;
  void SetBgmOn(bool v) override { on = v; }
  bool BgmOn() const override { return on; }
  void OnStartBgm() override { calls.push_back("start"); }
  // Flips the state and returns the new one, so the first switch from the default returns false.
  bool OnMusicSwitch() override {
    on = !on;
    calls.push_back("switch");
    return on;
  }
  void OnUpdateFinished(bool ok) override { calls.push_back(ok ? "finished 1" : "finished 0"); }
  void OnUpdateFailed() override { calls.push_back("failed"); }
  void Close() override { calls.push_back("close"); }
};

class FakeView final : public MainWindowView {
 public:
  // Only the methods that call Log add entries; controls, texts, timers and message texts go to
  // their own fields instead.
  std::vector<std::string> log;  // every call, in order
  std::set<int> visible, disabled;
  std::map<int, std::u16string> texts;
  std::set<int> timers;
  std::u16string title, notice, maintenance;
  // Stays -1 until SetProgress is called, which tells a test that no progress was ever set.
  int progress = -1;
  // Answers for LayoutMainWindow, QueryVersion and CreateTaskbarProgress; a test sets one false to
  // drive the controller's failure path.
  bool versionOk = true, taskbarOk = true, bannerOk = true;
  bool answerOk = true;
  bool quitPosted = false;
  std::vector<std::u16string> asked, shownOk, countdown;
  std::vector<uint64_t> pongs;
  // The same instance is returned by every CreateLoginBrowser call, so its requests can be checked
  // after the controller has navigated.
  std::shared_ptr<FakeBrowser> loginBrowser = std::make_shared<FakeBrowser>();
  // When false, CreateLoginBrowser still logs the call but returns null.
  bool makeBrowser = true;
  int browserPosts = 0;

  void Log(const std::string& s) { log.push_back(s); }
  // Formats a rectangle as "left,top,right,bottom", e.g. {1,2,3,4} gives "1,2,3,4", for the
  // invalidate and redraw entries.
  static std::string R(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  void SizeAndCentre() override { Log("size"); }
  bool LayoutMainWindow(bool banner) override {
    Log(std::string("layout ") + (banner ? "banner" : "no banner"));
    return bannerOk;
  }
  void CreateToolTip(const std::u16string& tip) override { Log("tooltip " + Utf16ToUtf8(tip)); }
  void SetNoticeText(const std::u16string& t) override { notice = t; }
  bool QueryVersion() override { return versionOk; }
  bool CreateTaskbarProgress() override { return taskbarOk; }
  void PlaceTitleStatic() override { Log("title static"); }
  std::shared_ptr<MainWindowBrowser> CreateLoginBrowser(bool useIE) override {
    Log(std::string("browser ") + (useIE ? "ie" : "default"));
    if (!makeBrowser) return nullptr;
    return loginBrowser;
  }
  void PostCreateLoginBrowser() override {
    Log("post browser");
    ++browserPosts;
  }
  void ShowMaintenancePanel(const std::u16string& t) override {
    maintenance = t;
    // Also marks control 1062 visible, so IsControlVisible(1062) is true after the panel is shown.
    visible.insert(1062);
  }
  void RestoreWindowPosition() override { Log("restore position"); }
  void AddMinimizeBoxes() override { Log("minimize boxes"); }
  // An id never passed here counts as hidden, and one never passed to EnableControl counts as
  // enabled.
  void ShowControl(int id, bool show) override {
    if (show)
      visible.insert(id);
    else
      visible.erase(id);
  }
  void EnableControl(int id, bool enable) override {
    if (enable)
      disabled.erase(id);
    else
      disabled.insert(id);
  }
  bool IsControlVisible(int id) override { return visible.count(id) != 0; }
  void SetControlText(int id, const std::u16string& t) override { texts[id] = t; }
  void SetWindowTitle(const std::u16string& t) override { title = t; }
  void SetProgress(int p) override { progress = p; }
  void Invalidate(const Rect& r, bool erase) override { Log("invalidate " + R(r) + (erase ? " erase" : "")); }
  void RedrawNow(const Rect& r) override { Log("redraw " + R(r)); }
  void Focus() override { Log("focus"); }
  void SetTaskbarState(TaskbarState s) override {
    // Any state other than None and Normal is logged as "error".
    Log(std::string("taskbar ") + (s == TaskbarState::None ? "none" : s == TaskbarState::Normal ? "normal" : "error"));
  }
  void SetTaskbarValue(uint32_t d, uint32_t t) override { Log("taskbar " + std::to_string(d) + "/" + std::to_string(t)); }
  // Records the text, logs the caption and returns answerOk, so a test chooses the user's answer
  // beforehand.
  bool AskOkCancel(const std::u16string& text, const std::u16string& caption) override {
    asked.push_back(text);
    Log("ask " + Utf16ToUtf8(caption));
    return answerOk;
  }
  void ShowOk(const std::u16string& text, const std::u16string& caption) override {
    shownOk.push_back(text);
    Log("ok box " + Utf16ToUtf8(caption));
  }
  // The caption is ignored; only the text is kept.
  void ShowCountdownMessage(const std::u16string& text, const std::u16string&) override { countdown.push_back(text); }
  // timers holds the ids currently running: setting an id twice keeps one entry but logs twice,
  // and KillTimer removes it without logging.
  void SetTimer(int id, uint32_t ms) override {
    timers.insert(id);
    Log("set timer " + std::to_string(id) + " " + std::to_string(ms));
  }
  void KillTimer(int id) override { timers.erase(id); }
  void PostQuit() override {
    quitPosted = true;
    Log("quit");
  }
  void PostSysCommandMinimize() override { Log("minimize"); }
  void PostSysCommandClose() override { Log("sc close"); }
  void SendPong(uint64_t w) override { pongs.push_back(w); }
  uint64_t HandleValue() override { return 4660; }

  // Matches whole entries only, so "taskbar" does not match "taskbar none".
  bool Logged(const std::string& s) const {
    for (const auto& l : log)
      if (l == s) return true;
    return false;
  }
};

// The launcher's services as the window's tests see them: each call is recorded.
class FakeServices final : public MainWindowServices {
 public:
  PlayerListManager* players = nullptr;  // null: a list of the fake's own
  GameConfig* config = nullptr;          // null: a configuration of the fake's own
  int bgmLevel = 9;
  int firstChecks = 0, reloads = 0;
  std::vector<std::pair<int, GameSelection>> games;
  std::vector<GameSelection> offline;
  std::vector<int> otherCommands;
  bool handleOther = false;

  // Returns the object pointed to when one was set, otherwise the fake's own member.
  PlayerListManager& Players() override { return players ? *players : ownList_; }
  GameConfig& Config() override { return config ? *config : ownConfig_; }
  // Resets only the counters and recorded lists; bgmLevel, handleOther and the players and config
  // pointers keep their values.
  void ClearCalls() {
    firstChecks = reloads = 0;
    games.clear();
    offline.clear();
    otherCommands.clear();
  }
  int BgmLevel() override { return bgmLevel; }
  void FirstCheck() override { ++firstChecks; }
  void ReloadConfig() override { ++reloads; }
  void StartGame(int initialData, const GameSelection& s) override { games.emplace_back(initialData, s); }
  void StartOffline(const GameSelection& s) override { offline.push_back(s); }
  // Records every id and returns handleOther, so the test decides whether the services claim the
  // command.
  bool OtherCommand(int id) override {
    otherCommands.push_back(id);
    return handleOther;
  }

 private:
  // These live as long as the fake, so references from Players() and Config() stay valid for that
  // long.
  PlayerListManager ownList_;
  GameConfig ownConfig_;
};

// The window's parts for the controller's own tests: answers set by the test, calls counted.
class FakeParts final : public MainWindowParts {
 public:
  int registered = 0;
  bool lastSelectValid = false;
  GameSelection selection;
  // Counts calls by name; OnCommand counts under "command <id>", e.g. "command 5".
  std::map<std::string, int> calls;
  // The pointers are only stored, so a test must read through them while the results still exist.
  std::vector<const LoginResult*> loginResults;
  std::set<int> ownCommands;  // the ids OnCommand handles

  void RefreshPlayerList() override { ++calls["refresh"]; }
  void OnPlayerSelected() override { ++calls["selected"]; }
  int RegisteredPlayers() override { return registered; }
  bool LastSelectValid() override { return lastSelectValid; }
  void SavePlayerList() override { ++calls["save"]; }
  void ShowTitleInformation() override { ++calls["title"]; }
  void NewsButton() override { ++calls["news"]; }
  void SpecialInfoButton() override { ++calls["special"]; }
  // Counts every id but reports it handled only when the test put it in ownCommands.
  bool OnCommand(int id) override {
    ++calls["command " + std::to_string(id)];
    return ownCommands.count(id) != 0;
  }
  void OnLoginResult(const LoginResult* r) override { loginResults.push_back(r); }
  GameSelection Selection() override { return selection; }
};

}  // namespace vlm::test
