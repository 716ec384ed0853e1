// While a service request runs, the thread that waits for it keeps its windows alive: painting,
// timers, messages from other programs (the update program, a test driver's queries) are
// dispatched as usual. The user's keyboard and mouse input to these windows is dropped, so
// nothing the user clicks acts in the middle of a request; it behaves as if the window were busy.
#include <windows.h>

#include "net/RequestRunner.h"

namespace vlm {
namespace {

bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_MOUSEHOVER ||
         message == WM_MOUSELEAVE || message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE;
}

}  // namespace

struct RequestDone::Impl {
  HANDLE event = nullptr;
};

RequestDone::RequestDone() : impl_(std::make_unique<Impl>()) {
  impl_->event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

RequestDone::~RequestDone() {
  if (impl_->event) ::CloseHandle(impl_->event);
}

void RequestDone::Set() {
  if (impl_->event) ::SetEvent(impl_->event);
}

bool RequestDone::Wait(uint32_t timeoutMs) {
  if (!impl_->event) {  // no event could be made: wait without dispatching, in short steps
    ::Sleep(timeoutMs < 10 ? timeoutMs : 10);
    return false;
  }
  const DWORD start = ::GetTickCount();
  bool quit = false;
  WPARAM quitCode = 0;
  bool set = false;
  for (;;) {
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= timeoutMs) break;
    const DWORD r = ::MsgWaitForMultipleObjectsEx(1, &impl_->event, timeoutMs - spent, QS_ALLINPUT,
                                                  MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0) {
      set = true;
      break;
    }
    if (r != WAIT_OBJECT_0 + 1) break;  // time-out (or a failed wait: the caller's loop decides)
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Kept for the loop that owns the thread, after the request.
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      if (IsUserInput(msg.message)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (::WaitForSingleObject(impl_->event, 0) == WAIT_OBJECT_0) {
      set = true;
      break;
    }
  }
  if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  return set;
}

}  // namespace vlm
