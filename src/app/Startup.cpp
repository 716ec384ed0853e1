/*
 * Runs the launcher's start-up checks in a fixed order and stops at the first one that fails,
 * returning the StartupEnd for it. The shell prepares the process: common controls, sockets, OLE
 * and the window class. Then the documents folder, the profile file and the message catalogue are
 * set up. Named mutexes limit launchers and instances, and the shell's main phase runs only after
 * the browser and command-line checks pass. Every path that took the launcher mutex releases the
 * held instance before it returns.
 */
#include "app/Startup.h"

#include "app/InstanceControl.h"
#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "base/Utf.h"
#include "core/Etp.h"

namespace vlm {

// Only the text before the first dot is read, so "9.11" gives 9 through AtoiLike. Text with no dot
// gives 0.
int InternetExplorerMajorVersion(const std::string& version) {
  const auto dot = version.find('.');
  if (dot == std::string::npos) return 0;
  return AtoiLike(std::string_view(version).substr(0, dot));
}

bool BrowserPrerequisiteMet() {
  auto& reg = *Sys().registry;
  if (reg.CanOpenKey(RegistryHive::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe"))
    return true;
  std::string version;
  // A missing Internet Explorer key fails the check. A key whose value can't be read counts as
  // major 0 and also fails.
  const auto read = reg.ReadString(RegistryHive::LocalMachine, "Software\\Microsoft\\Internet Explorer", "Version",
                                   260, version);
  if (read == RegistryPort::Read::NoKey) return false;
  const int major = read == RegistryPort::Read::Ok ? InternetExplorerMajorVersion(version) : 0;
  return major >= 8;
}

StartupEnd RunStartup(StartupShell& shell, const std::vector<std::u16string>& args, StartupState& state) {
  shell.InitCommonControls();
  if (!shell.StartSockets()) {
    shell.ShowStringTableMessage(103);
    return StartupEnd::SocketsFailed;
  }
  if (!shell.InitOle()) {
    shell.ShowStringTableMessage(100);
    return StartupEnd::OleFailed;
  }
  shell.EnableControlContainmentAndLocale();
  if (!shell.RegisterMainWindowClass()) return StartupEnd::WindowClassFailed;

  if (!CheckDocumentsFolder()) return StartupEnd::DocumentsFolderUnusable;
  SetProfileFile(NarrowToWide(WorkFolder()) + u"launcher.ini");
  if (!LoadMessageCatalogue({266, 270, 271})) return StartupEnd::CatalogueFailed;

  state.busySlots = CountBusySlots();

  // Up to six tries. If the lock stays held, another launcher is starting at the same moment and
  // this one stops.
  auto startLock = AcquireNamedMutex(kStartLockName, MutexRetry::SixTimes);
  if (!startLock) {
    ShowWarning(kMsgAlreadyRunning);
    return StartupEnd::StartLockBusy;
  }
  // The start lock only orders launchers that start together; it is let go once this one has
  // taken (or failed to take) its launcher mutex and instance slot.
  HeldInstance& held = ProcessInstance();
  StartupEnd end = StartupEnd::DialogEnded;
  held.launcherMutex = AcquireNamedMutex(kLauncherMutexName, MutexRetry::SixTimes);
  // Another launcher holds the launcher mutex. The command line is still parsed: a start state of
  // 5 to 8 ends quietly, and any other state warns and raises the running launcher's main window.
  if (!held.launcherMutex) {
    ReleaseAndClose(startLock);
    CheckCommandLine(args, state.values, Sys().clock->Milliseconds());
    if (state.values.startState >= 5 && state.values.startState <= 8) return StartupEnd::AnotherLauncher;
    ShowWarning(kMsgAlreadyRunning);
    Sys().windows->RaiseWindowOfClass(kMainWindowClass);
    return StartupEnd::AnotherLauncher;
  }
  // The first free slot in list order is taken; if every slot is held, instanceSlot stays empty.
  for (const char16_t* name : kInstanceSlotNames) {
    held.instanceSlot = AcquireNamedMutex(name, MutexRetry::SixTimes);
    if (held.instanceSlot) break;
  }
  ReleaseAndClose(startLock);
  if (!held.instanceSlot) {
    ShowWarning(kMsgTooManyInstances);
    held.ReleaseAll();
    return StartupEnd::NoInstanceSlot;
  }

  if (!BrowserPrerequisiteMet()) {
    ShowWarning(kMsgBrowserTooOld);
    end = StartupEnd::BrowserTooOld;
  } else {
    // A missing token ends start-up. A launch code out of range is not fatal; it is passed to the
    // main phase through state.
    const int result = CheckCommandLine(args, state.values, Sys().clock->Milliseconds());
    if (result == kCommandLineNoToken) {
      end = StartupEnd::NoValidToken;
    } else {
      state.launchCodeOutOfRange = result == kCommandLineLaunchCodeOutOfRange;
      end = shell.RunMainPhase(state);
    }
  }
  held.ReleaseAll();
  return end;
}

}  // namespace vlm
