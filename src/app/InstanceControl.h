#pragma once
// Limits on running launchers: one launcher window (the launcher mutex) and at most four
// processes holding an instance slot. The start lock serialises launchers started together.
#include <array>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace vlm {

inline constexpr char16_t kStartLockName[] = u"{30A63A1C-CC12-4db9-BE49-E358D01CF830}";
inline constexpr char16_t kLauncherMutexName[] = u"{40CF409C-A22D-4118-9B70-44D597B475A4}";
inline constexpr std::array<const char16_t*, 4> kInstanceSlotNames = {
    u"{C351A2C5-C301-4210-B62A-586E47A19A6E}", u"{8CB43D5C-6E5B-4a95-B2B0-19A4399FD075}",
    u"{FAA4069E-0B7A-44f8-9258-8B17E02FDD91}", u"{9CF4416B-4F9B-475b-B325-DECFF67EBA28}"};

enum class MutexRetry { Once, SixTimes };

// Waits up to 100 ms per attempt; with SixTimes, up to six attempts when the wait times out.
// Returns the owned mutex, or null.
std::unique_ptr<NamedMutex> AcquireNamedMutex(std::u16string_view name, MutexRetry retry);

int CountBusySlots();

// Releases (when owned) and closes a held mutex; safe on null.
void ReleaseAndClose(std::unique_ptr<NamedMutex>& mutex);

// The mutexes this process holds for its whole life; given up before the game starts.
struct HeldInstance {
  std::unique_ptr<NamedMutex> launcherMutex;
  std::unique_ptr<NamedMutex> instanceSlot;
  void ReleaseAll() {
    ReleaseAndClose(launcherMutex);
    ReleaseAndClose(instanceSlot);
  }
};
HeldInstance& ProcessInstance();

}  // namespace vlm
