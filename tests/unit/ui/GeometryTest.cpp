#include <gtest/gtest.h>

#include "ui/controls/Geometry.h"

namespace vlm::ui {
namespace {

TEST(UiScale, DesignLengthsAndFactors) {
  EXPECT_EQ(ScaleLength(800, 96), 800);
  EXPECT_EQ(ScaleLength(800, 144), 1200);
  EXPECT_EQ(ScaleLength(21, 120), 26);  // 26.25 rounds down
  EXPECT_EQ(ScaleLength(19, 120), 24);  // 23.75 rounds up
  EXPECT_EQ(MulDivRound(-3, 1, 2), -2);  // half away from zero
  EXPECT_EQ(MulDivRound(5, 5, 0), -1);
  EXPECT_FLOAT_EQ(ScaleFactor(96), 1.0f);
  EXPECT_FLOAT_EQ(ScaleFactor(144), 1.5f);
  EXPECT_FLOAT_EQ(ScaleFactor(120), 1.25f);
  EXPECT_FLOAT_EQ(ScaleFactor(0), 1.0f);  // no DPI reported: design size
}

TEST(UiPlace, MovesAndSizesByTheNormalImage) {
  struct Case {
    int x, y;
    float s;
    uint32_t w, h;
    Rect want;
  } cases[] = {
      {10, 20, 1.5f, 100, 40, {15, 30, 165, 90}},
      {10, 20, 1.0f, 100, 40, {10, 20, 110, 60}},
      {731, 1, 1.25f, 33, 19, {913, 1, 954, 24}},  // 913.75 and 1.25 truncated; 41.25, 23.75 too
      {24, 496, 1.5f, 0, 0, {36, 744, 36, 744}},   // no normal image: 0 x 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const Rect r = PlaceRect(c.x, c.y, c.s, c.s, c.w, c.h);
    EXPECT_EQ(r, c.want);
  }
}

TEST(UiImageDraw, PositionScaleAndSizeScale) {
  RectF r = ImageDrawRect(4, 28, 652, 197, 1.5f, 1.5f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(r.x, 6.0f);
  EXPECT_FLOAT_EQ(r.y, 42.0f);
  EXPECT_FLOAT_EQ(r.w, 978.0f);
  EXPECT_FLOAT_EQ(r.h, 295.5f);
  // The notice background stretched by 67/50 vertically only, at 96 DPI.
  r = ImageDrawRect(300, 369, 310, 50, 1.0f, 1.0f, 1.0f, 67.0f / 50.0f);
  EXPECT_FLOAT_EQ(r.y, 369.0f);
  EXPECT_FLOAT_EQ(r.w, 310.0f);
  EXPECT_FLOAT_EQ(r.h, 67.0f);
}

TEST(UiImageDraw, TouchesTheRepaintedArea) {
  struct Case {
    RectF image;
    int left, top, right, bottom;
    bool touches;
  };
  const Case cases[] = {
      {{4, 28, 652, 197}, 0, 0, 800, 600, true},       // the whole window
      {{4, 28, 652, 197}, 700, 0, 800, 600, false},    // beside it
      {{4, 28, 652, 197}, 0, 0, 800, 27, false},       // rows above it, the nearest two away
      {{4, 28, 652, 197}, 0, 0, 800, 28, true},        // the row just above: filtering may reach it
      {{4, 28, 652, 197}, 100, 100, 101, 101, true},   // one pixel inside
      {{6.5f, 42.5f, 10, 10}, 17, 0, 40, 600, true},   // a fractional edge counts up to the next pixel
      {{6.5f, 42.5f, 10, 10}, 18, 0, 40, 600, false},
      {{4, 28, 0, 197}, 0, 0, 800, 600, false},        // an empty image
      {{4, 28, 652, 197}, 50, 50, 50, 90, false},      // an empty area
  };
  for (const Case& c : cases)
    EXPECT_EQ(DrawTouches(c.image, c.left, c.top, c.right, c.bottom), c.touches)
        << c.image.x << "," << c.image.y << " " << c.left << "," << c.top << "-" << c.right << "," << c.bottom;
}

TEST(UiMoveAnchored, AnchorsAndScaledSize) {
  const Rect current{10, 10, 110, 50};  // 100 x 40
  struct Case {
    const char* name;
    int l, t, r, b;
    float s;
    Rect want;
  } cases[] = {
      {"right and bottom keep the scaled size", -1, -1, 557, 456, 1.5f, {407, 396, 557, 456}},
      {"right and bottom at 1.0", -1, -1, 557, 456, 1.0f, {457, 416, 557, 456}},
      {"all four", 64, 90, 334, 190, 1.5f, {64, 90, 334, 190}},
      {"left and top only", 97, 358, -1, -1, 1.0f, {97, 358, 197, 398}},
      {"right only keeps the vertical extent", -1, -1, 639, -1, 1.0f, {539, 10, 639, 50}},
      {"nothing set", -1, -1, -1, -1, 2.0f, {10, 10, 110, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnchoredRect(current, c.l, c.t, c.r, c.b, c.s, c.s), c.want);
  }
}

TEST(UiProgress, FillWidth) {
  EXPECT_EQ(ProgressFillWidth(50, 0, 100, 300), 150u);
  EXPECT_EQ(ProgressFillWidth(0, 0, 100, 300), 0u);
  EXPECT_EQ(ProgressFillWidth(100, 0, 100, 300), 300u);
  EXPECT_EQ(ProgressFillWidth(15, 10, 20, 300), 150u);
  // At 1.5 the 150 image pixels are drawn 225 wide.
  EXPECT_FLOAT_EQ(ImageDrawRect(0, 0, 150, 20, 1.5f, 1.5f, 1, 1).w, 225.0f);
  EXPECT_FLOAT_EQ(ImageDrawRect(0, 0, 150, 20, 1.5f, 1.5f, 1, 1).h, 30.0f);
  // Broken ranges never divide by zero nor draw beyond the image.
  EXPECT_EQ(ProgressFillWidth(5, 7, 7, 300), 0u);
  EXPECT_EQ(ProgressFillWidth(-1, 0, 100, 300), 300u);
  EXPECT_EQ(ProgressFillWidth(100000, 0, 100000, 4000), 4000u);  // 32-bit product would overflow
}

TEST(UiProgress, RepaintThrottle) {
  EXPECT_TRUE(ProgressNeedsPaint(10, -2, 0, 0));          // first paint
  EXPECT_FALSE(ProgressNeedsPaint(10, 10, 5900, 5000));   // same position within a second
  EXPECT_FALSE(ProgressNeedsPaint(10, 10, 6000, 5000));
  EXPECT_TRUE(ProgressNeedsPaint(10, 10, 6001, 5000));    // after a second
  EXPECT_TRUE(ProgressNeedsPaint(11, 10, 5001, 5000));    // a new position at once
  EXPECT_TRUE(ProgressNeedsPaint(10, 10, 500, 0xFFFFF000u));  // timer wrap: 0x1100 ms passed
}

TEST(UiListBox, DesignRectMarkerAndRowHeight) {
  const Rect row{0, 27, 288, 54};
  EXPECT_EQ(RowDesignRect(row, 1.0f, 1.0f), row);
  EXPECT_EQ(RowDesignRect(row, 1.5f, 1.5f), (Rect{0, 18, 192, 36}));
  EXPECT_EQ(RowDesignRect({1, 28, 289, 55}, 1.5f, 1.5f), (Rect{0, 18, 192, 36}));
  EXPECT_EQ(MarkerLeft(192, 0, 30), 162);
  EXPECT_EQ(MarkerLeft(192, -4, 30), 158);
  EXPECT_EQ(ListRowHeight(12), 18);
  EXPECT_EQ(ListRowHeight(13), 19);
  EXPECT_EQ(ListRowHeight(-1), 0);
}

// The list's rows scale with the DPI like everything else: the row height follows the scaled font
// height, the row pictures (drawn with the row's scale) fill exactly one row, and the marker ends
// at the row's right edge.
TEST(UiListBox, RowPicturesFitTheRowAtEveryDpi) {
  for (int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    const float s = ScaleFactor(dpi);
    const int rowHeight = ListRowHeight(ScaleLength(12, dpi));
    const int listWidth = ScaleLength(192, dpi);
    for (int index : {0, 1, 5}) {
      const Rect row{0, index * rowHeight, listWidth, (index + 1) * rowHeight};
      const Rect design = RowDesignRect(row, s, s);
      // the selection picture is 18 design rows high, the marker 20 design columns wide
      const RectF selection = ImageDrawRect(design.left, design.top, 192, 18, s, s, 1.0f, 1.0f);
      EXPECT_LE(selection.y + selection.h, static_cast<float>(row.bottom) + 1.0f);
      EXPECT_GE(selection.y, static_cast<float>(row.top) - 1.0f);
      const RectF marker = ImageDrawRect(MarkerLeft(design.right, 0, 20), design.top, 20, 14, s, s, 1.0f, 1.0f);
      EXPECT_NEAR(marker.x + marker.w, static_cast<float>(row.right), 1.5f);
      // A row's text stops short of the marker it shows, and runs to the row's end without one.
      const int textRight = RowTextRight(row.right, true, MarkerLeft(design.right, 0, 20), s);
      EXPECT_LT(static_cast<float>(textRight), marker.x);
      EXPECT_GE(static_cast<float>(textRight), marker.x - 3.0f * s);
      EXPECT_EQ(RowTextRight(row.right, false, MarkerLeft(design.right, 0, 20), s), row.right);
    }
  }
}

TEST(UiSplash, CentredOnTheScreen) {
  EXPECT_EQ(SplashPosition(1920, 1080, 640, 480), (Point{640, 300}));
  EXPECT_EQ(SplashPosition(1366, 768, 640, 480), (Point{363, 144}));
  EXPECT_EQ(SplashPosition(600, 400, 640, 480), (Point{-20, -40}));  // larger than the screen
  EXPECT_EQ(SplashPosition(601, 401, 640, 480), (Point{-19, -39}));
}

}  // namespace
}  // namespace vlm::ui
