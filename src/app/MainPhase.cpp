#include "app/MainPhase.h"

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
}  // namespace

StartupEnd RunMainPhase(StartupState& state, MainPhaseHost& host, ServicePort& service, ConfigurationPort& config) {
  auto& clock = *Sys().clock;
  MainWindowStart start;
  host.CreateSystemInfoHolderAndComSecurity();

  const bool splash = !ComingBackFromAGame(state.values.startState);
  if (splash) host.ShowSplash();
  const uint32_t splashShownAt = clock.Milliseconds();

  const std::string idHash = ReadIdHash("player.ini");
  std::string message;
  int32_t status = 0;
  if (!service.CheckServerState(idHash, message, status)) {
    ShowWarning(kMsgServiceUnreachable);
    state.values.startState = 11;
  } else if (status == 1) {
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
  if (!host.StartGdiplus()) {
    ShowWarningText(u"GDI+ init failed!");
    return endEarly(StartupEnd::GdiplusFailed);
  }

  const uint32_t flags = config.LoadAll();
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
