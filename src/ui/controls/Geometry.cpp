/*
 * Turns design numbers into device geometry for the skinned controls, using Windows-style MulDiv
 * rounding for DPI and truncating float products for scaled positions and sizes. Every
 * float-to-int step passes through TruncToInt, so NaN and out-of-range products saturate instead
 * of reaching an undefined cast. Placement, anchoring and the list rows share one scale pair, and
 * an exact 1.0 in both scales skips the float path. The progress helpers use unsigned arithmetic
 * for the fill width and for the repaint interval.
 */
#include "ui/controls/Geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vlm::ui {

int MulDivRound(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in 64 bits, so a * b cannot overflow: 100000 * 100000 = 10^10 fits.
  const int64_t num = static_cast<int64_t>(a) * b;
  const int64_t den = c;
  const bool negative = (num < 0) != (den < 0);
  const uint64_t n = static_cast<uint64_t>(num < 0 ? -num : num);
  const uint64_t d = static_cast<uint64_t>(den < 0 ? -den : den);
  // The rounding is done on magnitudes and the sign restored afterwards, which rounds half away
  // from zero: 3 * 1 / 2 gives 2, and -3 * 1 / 2 gives -2.
  const uint64_t q = (n + d / 2) / d;
  if (q > static_cast<uint64_t>(std::numeric_limits<int>::max())) return -1;  // as MulDiv on overflow
  return negative ? -static_cast<int>(q) : static_cast<int>(q);
}

float ScaleFactor(int dpi) {
  // A DPI of zero or below counts as 96, which gives a factor of 1.0.
  if (dpi <= 0) dpi = 96;
  // The factor is rounded to hundredths first: 120 DPI gives 125, so 1.25.
  return static_cast<float>(MulDivRound(100, dpi, 96)) / 100.0f;
}

int TruncToInt(float v) {
  if (std::isnan(v)) return 0;
  // Values at or above this bound saturate to INT_MAX, so the cast below only sees values that
  // fit.
  if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

Rect PlaceRect(int x, int y, float sx, float sy, uint32_t imageW, uint32_t imageH) {
  Rect r;
  // An exact 1.0 in both scales keeps x and y as given; otherwise they are scaled and truncated,
  // so x = 11 at 1.5 gives 16.
  if (sx == 1.0f && sy == 1.0f) {
    r.left = x;
    r.top = y;
  } else {
    r.left = TruncToInt(static_cast<float>(x) * sx);
    r.top = TruncToInt(static_cast<float>(y) * sy);
  }
  // The size is scaled even at 1.0; a 0 x 0 image gives an empty rectangle at the position.
  r.right = r.left + TruncToInt(static_cast<float>(imageW) * sx);
  r.bottom = r.top + TruncToInt(static_cast<float>(imageH) * sy);
  return r;
}

bool DrawTouches(const RectF& r, int left, int top, int right, int bottom) {
  // The negated comparisons also reject NaN sizes.
  if (!(r.w > 0.0f) || !(r.h > 0.0f) || right <= left || bottom <= top) return false;
  // Widens to whole pixels plus one on every side: r.x = 10.3 and w = 5 give l = 9 and rr = 17.
  const double l = std::floor(static_cast<double>(r.x)) - 1.0, t = std::floor(static_cast<double>(r.y)) - 1.0;
  const double rr = std::ceil(static_cast<double>(r.x) + r.w) + 1.0, b = std::ceil(static_cast<double>(r.y) + r.h) + 1.0;
  return l < right && rr > left && t < bottom && b > top;
}

RectF ImageDrawRect(int x, int y, uint32_t w, uint32_t h, float sx, float sy, float sizeSx, float sizeSy) {
  RectF r{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
  if (sx != 1.0f || sy != 1.0f) {
    r.x *= sx;
    r.w *= sx;
    r.y *= sy;
    r.h *= sy;
  }
  // The size-only scale multiplies just w and h after the position scale: x = 10, w = 20, sx = 1.5
  // and sizeSx = 2 give x = 15 and w = 60.
  if (sizeSx != 1.0f || sizeSy != 1.0f) {
    r.w *= sizeSx;
    r.h *= sizeSy;
  }
  return r;
}

Rect AnchoredRect(const Rect& current, int left, int top, int right, int bottom, float sx, float sy) {
  int w = current.Width();
  int h = current.Height();
  // Only a scale other than 1.0 changes the size, truncated: a width of 101 at 1.5 becomes 151.
  if (sx != 1.0f) w = TruncToInt(static_cast<float>(w) * sx);
  if (sy != 1.0f) h = TruncToInt(static_cast<float>(h) * sy);
  Rect r = current;
  // A set left wins over right for the position; with both set, the width comes from the two
  // anchors, not from w.
  if (left >= 0) {
    r.left = left;
    r.right = right >= 0 ? right : left + w;
  } else if (right >= 0) {
    r.right = right;
    r.left = right - w;
  }
  if (top >= 0) {
    r.top = top;
    r.bottom = bottom >= 0 ? bottom : top + h;
  } else if (bottom >= 0) {
    r.bottom = bottom;
    r.top = bottom - h;
  }
  // An axis with no anchor keeps current's edges even when its size was scaled.
  return r;
}

uint32_t ProgressFillWidth(int pos, int lower, int upper, uint32_t fillImageWidth) {
  // Unsigned subtraction still gives the span for negative bounds: lower = -10 and upper = 10 give
  // 20.
  const uint32_t span = static_cast<uint32_t>(upper) - static_cast<uint32_t>(lower);
  if (span == 0) return 0;
  const uint32_t done = static_cast<uint32_t>(pos) - static_cast<uint32_t>(lower);
  // 64-bit intermediate: the 32-bit product overflows for wide images and long ranges.
  const uint64_t width = static_cast<uint64_t>(done) * fillImageWidth / span;
  // A position of 50 in [0, 200] with a 300-pixel image gives 50 * 300 / 200 = 75.
  return width > fillImageWidth ? fillImageWidth : static_cast<uint32_t>(width);
}

bool ProgressNeedsPaint(int pos, int lastPos, uint32_t now, uint32_t lastPaint) {
  // The unsigned difference survives a tick counter wrap: now = 5 after lastPaint = 4294967040
  // gives 261.
  return pos != lastPos || now - lastPaint > 1000;
}

Rect RowDesignRect(const Rect& row, float sx, float sy) {
  // Each edge is divided back to design units: a right edge of 150 at 1.5 gives 100.
  if (sx == 1.0f && sy == 1.0f) return row;
  Rect r;
  r.left = TruncToInt(static_cast<float>(row.left) / sx);
  r.right = TruncToInt(static_cast<float>(row.right) / sx);
  r.top = TruncToInt(static_cast<float>(row.top) / sy);
  r.bottom = TruncToInt(static_cast<float>(row.bottom) / sy);
  return r;
}

int MarkerLeft(int designRight, int markerOffsetX, uint32_t markerWidth) {
  // The marker is drawn with the row's scale, position and size alike, so its width comes off in
  // design units: its right edge then meets the row's right edge at every scale.
  return designRight + markerOffsetX - static_cast<int>(markerWidth);
}

int RowTextRight(int rowRight, bool showsMarker, int markerLeft, float sx) {
  if (!showsMarker) return rowRight;
  // markerLeft - 2 is scaled to device pixels, so 100 at 1.5 gives 147; the smaller of that and
  // the row's right edge is used.
  const int markerDeviceLeft = TruncToInt(static_cast<float>(markerLeft - 2) * sx);
  return markerDeviceLeft < rowRight ? markerDeviceLeft : rowRight;
}

int ListRowHeight(int fontHeight) {
  if (fontHeight <= 0) return 0;
  // A font height of 14 gives 21, and 15 gives 22 (22.5 truncated).
  return TruncToInt(static_cast<float>(fontHeight) * 1.5f);
}

Point SplashPosition(int screenW, int screenH, int w, int h) {
  // Halves toward minus infinity: -3 gives -2, where plain division would give -1.
  auto half = [](int64_t v) { return static_cast<int>(v >= 0 ? v / 2 : -((-v + 1) / 2)); };  // floor
  // The +1 rounds the centred offset up: a screen of 1920 and w = 101 give 910, not 909.
  return {half(static_cast<int64_t>(screenW) - w + 1), half(static_cast<int64_t>(screenH) - h + 1)};
}

}  // namespace vlm::ui
