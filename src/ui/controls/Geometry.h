#pragma once
// The arithmetic of the skinned controls: DPI scaling, button placement, anchored placement,
// the progress bar's fill, the list rows' design rectangle and the splash position. Pure
// functions, so the Windows classes only carry the numbers to the window calls.
#include <cstdint>

namespace vlm::ui {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
};

// MulDiv of Windows: a * b / c rounded half away from zero, -1 when c is 0.
int MulDivRound(int a, int b, int c);

// A 96-DPI design length at the given DPI: MulDiv(v, dpi, 96).
inline int ScaleLength(int v, int dpi) { return MulDivRound(v, dpi, 96); }

// The scale factor of a DPI: MulDiv(100, dpi, 96) / 100 (1.5 at 144 DPI).
float ScaleFactor(int dpi);

// A float product truncated toward zero the way a C cast does, saturated to the int range.
int TruncToInt(float v);

// Where a skinned button goes for Place(x, y, sx, sy) with a normal image of imageW x imageH
// (0 x 0 when it has none). Exactly 1.0 in both scales keeps the position as given.
Rect PlaceRect(int x, int y, float sx, float sy, uint32_t imageW, uint32_t imageH);

// The destination of an image drawn at (x, y) with its position-and-size scale and its
// size-only scale.
RectF ImageDrawRect(int x, int y, uint32_t w, uint32_t h, float sx, float sy, float sizeSx, float sizeSy);

// Whether an image drawn into `r` can touch any pixel of the area [left, right) x [top, bottom):
// `r` is widened to whole pixels and by one more on every side, for the filtering of a scaled
// image. An empty area or image touches nothing.
bool DrawTouches(const RectF& r, int left, int top, int right, int bottom);

// MoveAnchored: `current` is the window's rectangle in its parent's client coordinates; a
// negative anchor is not set. The size is scaled when the scale is not 1.0.
Rect AnchoredRect(const Rect& current, int left, int top, int right, int bottom, float sx, float sy);

// Width in image pixels of the progress fill for pos in [lower, upper] (unsigned arithmetic as
// the bar has always drawn it). An empty range draws no fill, and the fill never exceeds the
// image.
uint32_t ProgressFillWidth(int pos, int lower, int upper, uint32_t fillImageWidth);

// The progress bar repaints an unchanged position at most once a second.
bool ProgressNeedsPaint(int pos, int lastPos, uint32_t now, uint32_t lastPaint);

// A list row's rectangle in 96-DPI design units (the images are drawn with the scale pair).
Rect RowDesignRect(const Rect& row, float sx, float sy);

// Left edge of the row marker in design units: design right + offset - marker width (the marker
// is drawn with the row's scale, so it ends at the row's right edge at every scale).
int MarkerLeft(int designRight, int markerOffsetX, uint32_t markerWidth);

// The right edge (device pixels) that a row's text may reach: two design units short of the
// marker's left edge (design units, drawn with the scale `sx`) when the row shows the marker,
// otherwise the row's right edge. A longer text ends in an ellipsis there.
int RowTextRight(int rowRight, bool showsMarker, int markerLeft, float sx);

// Row height of the multi-line list box: font height x 1.5. A negative (or zero) font height has
// no row height of its own; the caller falls back to the control's font.
int ListRowHeight(int fontHeight);

// The splash dialog, a picture of w x h, centred on a screen of screenW x screenH.
Point SplashPosition(int screenW, int screenH, int w, int h);

}  // namespace vlm::ui
