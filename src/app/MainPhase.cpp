#include "app/MainPhase.h"

#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Etp.h"

namespace vlm {

int MovieTypeOfWord(const std::string& word) {
  static const char* const kWords[] = {"2nd_OPMovie", "3rd_OPMovie", "4th_OPMovie",
                                       "5th_OPMovie", "6th_OPMovie", "7th_OPMovie"};
  for (int i = 0; i < 6; ++i)
    if (word == kWords[i]) return i + 1;
  return 0;
}

namespace {

bool ComingBackFromAGame(int startState) { return startState >= 5 && startState <= 8; }

// Holds the message boxes that configuration loading raises while the service's answer is not
// yet shown, and shows them afterwards in the order they were raised, so the user sees the
// boxes in the same order as when the requests ran first.
class HeldMessageBoxes final : public MessageBoxPort {
 public:
  HeldMessageBoxes() : real_(Sys().messageBox) { Sys().messageBox = this; }
  ~HeldMessageBoxes() override { Stop(); }
  void Show(std::u16string_view text, std::u16string_view caption, BoxIcon icon, bool ownerIsMainWindow) override {
    held_.push_back({std::u16string(text), std::u16string(caption), icon, ownerIsMainWindow});
  }
  // Stops holding; later boxes go straight to the screen.
  void Stop() {
    if (Sys().messageBox == this) Sys().messageBox = real_;
  }
  void ShowHeld() {
    Stop();
    std::vector<Box> boxes = std::move(held_);
    held_.clear();
    for (const Box& b : boxes) real_->Show(b.text, b.caption, b.icon, b.owner);
  }

 private:
  struct Box {
    std::u16string text, caption;
    BoxIcon icon;
    bool owner;
  };
  MessageBoxPort* real_;
  std::vector<Box> held_;
};

}  // namespace

StartupEnd RunMainPhase(StartupState& state, MainPhaseHost& host, ServicePort& service, ConfigurationPort& config) {
  auto& clock = *Sys().clock;
  MainWindowStart start;
  host.CreateSystemInfoHolderAndComSecurity();

  const bool splash = !ComingBackFromAGame(state.values.startState);
  if (splash) host.ShowSplash();
  const uint32_t splashShownAt = clock.Milliseconds();

  // The maintenance check and the special information go out together and run while GDI+
  // starts and the configuration loads; what the user sees keeps its order: the service's
  // answer first, then GDI+'s failure, then the boxes of the configuration loading.
  const std::string idHash = ReadIdHash("player.ini");
  service.StartRequests(idHash);
  const bool gdiplus = host.StartGdiplus();
  uint32_t flags = 0;
  HeldMessageBoxes held;
  if (gdiplus) flags = config.LoadAll();
  held.Stop();

  std::string message;
  int32_t status = 0;
  if (!service.CheckServerState(idHash, message, status)) {
    service.DiscardSpecialInformation();
    ShowWarning(kMsgServiceUnreachable);
    state.values.startState = 11;
  } else if (status == 1) {
    service.DiscardSpecialInformation();
    ShowWarningText(NarrowToWide(message));
    start.maintenanceMessage = message;
    state.values.startState = 12;
  } else {
    std::string link;
    std::vector<uint8_t> image;
    if (service.FetchSpecialInformation(link, image) && !image.empty()) {
      start.specialInfoPresent = true;
      start.specialInfoLink = link;
      start.specialInfoImage = std::move(image);
    }
  }

  auto endEarly = [&](StartupEnd end) {
    if (splash) host.DestroySplash();
    host.DeleteSystemInfoHolder();
    return end;
  };
  if (!gdiplus) {
    ShowWarningText(u"GDI+ init failed!");
    return endEarly(StartupEnd::GdiplusFailed);
  }

  held.ShowHeld();
  if (flags != 0) {
    if (flags & kChangeFlagResolutions) ShowNotice(MessageText(kMsgResolutionsRemoved), false);
    const std::u16string launcherIni = ProfileFile();
    SetProfileFile(NarrowToWide(WorkFolder()) + u"config_tool.ini");
    WriteProfileInt(u"Announce", u"DispUpdateInfo", static_cast<int>(flags));
    SetProfileFile(launcherIni);
  }

  host.MakeProcessDpiUnaware();

  if (splash) {
    const uint32_t shown = clock.Milliseconds() - splashShownAt;
    if (shown < 3000) clock.Sleep(3000 - shown);
    host.DestroySplash();
  }

  if (!IsSilentMode() && !config.HasLauncherWideEnvironmentOption()) {
    if (!RunFirstRunConfigTool().started) host.ShowFirstRunToolFailure();
    start.firstRun = true;
  }

  if (start.firstRun || config.OpeningMovieEnabled()) {
    config.ReloadLauncherWideEnvironmentOption();
    config.WriteGraphicsIni();
    RunMoviePlayer(true, config.OpeningMovieType());
  }

  start.launchCodeOutOfRange = state.launchCodeOutOfRange;
  start.startState = state.values.startState;
  start.busySlots = state.busySlots;
  const StartupEnd end = host.RunMainWindow(start);
  host.DeleteSystemInfoHolder();
  return end;
}

}  // namespace vlm
