/*
 * Shows the launcher's message boxes with captions taken from the message catalogue, going through
 * the platform's message box. A box is shown only when silent mode is off and no box is already
 * open. The first silent variable is cached in silentCache until ResetSilentModeCache, while the
 * second is read on every call.
 */
#include "core/MessageBoxes.h"

#include "base/Utf.h"
#include "platform/Platform.h"
#include "core/Etp.h"

namespace vlm {
namespace {

// -1 means the first variable has not been read yet; any value read, 0 included, is kept.
int32_t silentCache = -1;
bool boxOpen = false;

// The value of a silent-mode variable: a value of more than 15 characters does not fit the
// 16-character buffer and counts as absent; an empty one counts as 0.
int SilentValue(const char16_t* name) {
  auto v = Sys().environment->Get(name);
  if (!v || v->empty() || v->size() > 15) return 0;
  return AtoiLike(std::u16string_view(*v));
}

void Show(const std::u16string& text, const std::u16string& caption, BoxIcon icon) {
  if (IsSilentMode() || boxOpen) return;
  // Set before the modal call so that requests made from inside its loop are dropped. It is
  // cleared again before rethrowing, so a failed box does not block every later one.
  boxOpen = true;
  try {
    Sys().messageBox->Show(text, caption, icon, true);
  } catch (...) {
    boxOpen = false;
    throw;
  }
  boxOpen = false;
}

}  // namespace

bool IsSilentMode() {
  if (silentCache == -1) silentCache = SilentValue(u"QWMPB7XNLHVS");
  if (silentCache != 0) return true;
  return IsUnattendedUpdate();
}

bool IsUnattendedUpdate() { return SilentValue(u"TJDF3WRUYENO") != 0; }

void ResetSilentModeCache() { silentCache = -1; }

bool IsMessageBoxOpen() { return boxOpen; }

void ShowWarningText(const std::u16string& text) { Show(text, MessageText(kMsgCaptionWarning), BoxIcon::Warning); }

void ShowWarning(uint32_t key) { ShowWarningText(MessageText(key)); }

void ShowNotice(const std::u16string& text, bool withInfoIcon) {
  Show(text, MessageText(kMsgCaptionNotice), withInfoIcon ? BoxIcon::Information : BoxIcon::None);
}

void ShowInfo(uint32_t key) { ShowNotice(MessageText(key), true); }

void ShowBox(const std::u16string& text, const std::u16string& caption, bool withInfoIcon) {
  Show(text, caption, withInfoIcon ? BoxIcon::Information : BoxIcon::None);
}

}  // namespace vlm
