/*
 * Reads and writes the saved window centre in the WindowPosition settings section.
 */
#include "core/Settings.h"
#include "ui/main_window/MainWindowLayout.h"

namespace vlm {

Point ReadSavedCentre() {
  // Each coordinate that was never saved reads as -1.
  return {GetProfileInt(u"WindowPosition", u"CenterX", -1), GetProfileInt(u"WindowPosition", u"CenterY", -1)};
}

void WriteSavedCentre(Point centre) {
  WriteProfileInt(u"WindowPosition", u"CenterX", centre.x);
  WriteProfileInt(u"WindowPosition", u"CenterY", centre.y);
}

}  // namespace vlm
