#pragma once
// The arithmetic of the main window's skin: the window's size and place on the screen, keeping it
// on the screen, the saved centre, the notice panel's size, the expansion picture, the caption
// band, the repaint rectangles and what is painted in which order. All lengths are 96-DPI design
// units unless a name says pixels; the Windows dialog only carries these numbers to the API.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/Geometry.h"

namespace vlm {

using ui::Point;
using ui::Rect;

// The screen's DPI pair and the scale rule: a length becomes MulDiv(v, dpi, 96), and the images
// get the factors MulDiv(100, dpi, 96) / 100 as 32-bit floats.
struct Scale {
  int dpiX = 96, dpiY = 96;
  int X(int v) const;
  int Y(int v) const;
  float Sx() const;
  float Sy() const;
  bool IsOne() const { return Sx() == 1.0f && Sy() == 1.0f; }
  Rect Of(const Rect& design) const { return {X(design.left), Y(design.top), X(design.right), Y(design.bottom)}; }
};

// The window's first rectangle, centred on the primary screen of screenW x screenH pixels.
Rect InitialWindowRect(const Scale& scale, int screenW, int screenH);

// Keeps a rectangle on the screen, given the work areas of all monitors. Its monitor is the one
// whose work area holds the rectangle's centre, else the one whose work area is nearest to it;
// the rectangle is then moved fully into that work area (left and top win when it is larger).
// The size never changes. No work areas: the rectangle as it is.
Rect KeepOnScreen(const Rect& r, const std::vector<Rect>& workAreas);

// The saved centre ("CenterX", "CenterY") of a normal window rectangle.
Point SavedCentre(const Rect& normal);
// A normal rectangle rebuilt around a saved centre.
Rect RectAroundCentre(const Rect& normal, Point centre);
// The window centred on the primary screen before it is kept on screen (no centre saved yet).
Rect CentredOnScreen(const Rect& window, int screenW, int screenH);

// The notice 1050 and its background picture 227 for a text.
struct NoticeLayout {
  int lineBreaks = 0;
  int fontHeight = 0;          // pixels
  float backgroundScaleY = 1;  // size-only factor of the background picture
  Rect staticRect;             // pixels, in the window's client area
};
NoticeLayout LayoutNotice(const std::u16string& text, const Scale& scale, uint32_t backgroundWidth);

// The top picture and its overlay (0: none) of the installed expansion; `exists` tells whether a
// data file below "../game/Content/" is there.
struct ExpansionPictures {
  int picture = 0;
  int overlay = 0;
};
ExpansionPictures ChooseExpansionPictures(const std::function<bool(const std::string&)>& exists);

// The caption band used for dragging: device pixels from the window's top-left corner.
bool InCaptionBand(Point screenPoint, const Rect& windowRect);

// Rectangles the window repaints (design units).
inline constexpr Rect kLoginAreaRect{255, 229, 656, 573};
inline constexpr Rect kLoginAreaFullWidthRect{0, 229, 656, 573};
inline constexpr Rect kMusicSwitchRect{30, 529, 71, 546};
inline constexpr Rect kLeftPanelRect{0, 229, 255, 573};
// The title static ends here (design x), a few pixels before the minimise button at 731.
inline constexpr int kTitleRight = 727;

// What the window paints behind its controls, in order (PNG resource numbers).
struct PaintState {
  int mode = 0;
  bool minimised = false;
  bool maintenanceShown = false;
  bool loginBrowserVisible = false;  // false also when there is no login browser
  bool noticeVisible = false;
  bool bgmOn = true;
  ExpansionPictures expansion;
};
std::vector<int> PaintOrder(const PaintState& s);

// One image of the skin: resource, design position.
struct SkinImage {
  int resource;
  int x, y;
};
// The fixed background images (not the expansion pictures), by resource number.
const std::vector<SkinImage>& SkinImages();

// One skinned button of the window: resources and design position.
struct SkinButton {
  int id;
  int normal, hover;
  int selected;  // 0: none
  bool disabledImage;
  int x, y;
};
const std::vector<SkinButton>& SkinButtons();

// One text control: anchors (-1: not set), format flags, font height, bold, colour (-1: default).
struct SkinText {
  int id;
  int left, top, right, bottom;
  bool unitScale;  // anchors scaled here, then placed with scale factors 1.0
  unsigned format;
  int fontHeight;
  bool bold;
  int64_t color;
};
const std::vector<SkinText>& SkinTexts();

}  // namespace vlm

namespace vlm {

// The saved centre of the main window in the launcher settings ("WindowPosition", "CenterX" and
// "CenterY"; -1 each when never saved).
Point ReadSavedCentre();
void WriteSavedCentre(Point centre);

}  // namespace vlm
