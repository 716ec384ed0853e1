#include "app/InstanceControl.h"

namespace vlm {

std::unique_ptr<NamedMutex> AcquireNamedMutex(std::u16string_view name, MutexRetry retry) {
  const int attempts = retry == MutexRetry::SixTimes ? 6 : 1;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    auto mutex = Sys().mutexes->Open(name);
    if (!mutex) return nullptr;
    switch (mutex->WaitFor(100)) {
      case NamedMutex::Wait::Signalled:
        return mutex;
      case NamedMutex::Wait::Abandoned:
        // The previous owner ended without releasing it (a launcher that crashed). The wait has
        // given us ownership, so it counts as acquired rather than as "already running".
        return mutex;
      case NamedMutex::Wait::Timeout:
        continue;  // the handle closes here; try again while attempts remain
      case NamedMutex::Wait::Failed:
        return nullptr;
    }
  }
  return nullptr;
}

void ReleaseAndClose(std::unique_ptr<NamedMutex>& mutex) {
  if (!mutex) return;
  mutex->Release();
  mutex.reset();
}

int CountBusySlots() {
  int busy = 0;
  for (const char16_t* name : kInstanceSlotNames) {
    auto slot = AcquireNamedMutex(name, MutexRetry::Once);
    if (slot)
      ReleaseAndClose(slot);
    else
      ++busy;
  }
  return busy;
}

HeldInstance& ProcessInstance() {
  static HeldInstance held;
  return held;
}

}  // namespace vlm
