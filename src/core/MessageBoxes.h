#pragma once
// The launcher's message boxes. Every one of them does nothing in silent mode, and while another
// of them is open (a request made from inside a box's modal loop is dropped, not queued).
#include <cstdint>
#include <string>

namespace vlm {

bool IsSilentMode();
// The second silent-mode variable alone, read each time: the update program sets it for an
// unattended run, and the main window then closes itself once the update is through.
bool IsUnattendedUpdate();
void ResetSilentModeCache();  // forget the cached first variable (tests)

void ShowWarningText(const std::u16string& text);
void ShowWarning(uint32_t key);
void ShowNotice(const std::u16string& text, bool withInfoIcon);
void ShowInfo(uint32_t key);
void ShowBox(const std::u16string& text, const std::u16string& caption, bool withInfoIcon);

bool IsMessageBoxOpen();

inline constexpr uint32_t kMsgCaptionWarning = 300673;
inline constexpr uint32_t kMsgCaptionNotice = 302690;

}  // namespace vlm
