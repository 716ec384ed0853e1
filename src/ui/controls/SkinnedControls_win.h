#pragma once
// The progress bar drawn from two PNG images, the coloured static over its background, the
// owner-drawn multi-line list box of the player list, and anchored placement.
#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/controls/Images_win.h"
#include "ui/framework/Controls_win.h"
#include "ui/framework/Gdi_win.h"

namespace vlm::ui {

class CLayeredProgressGDIPlusCtrl : public CProgressCtrl {
 public:
  // Reloads frame 211 and fill 212 and places the bar at (x, y) (its current place when either
  // is negative) with the frame's scaled size. False, leaving the bar where it is, when an image
  // cannot be loaded.
  bool Init();
  // How many times the bar actually painted (the throttle skips the rest).
  unsigned PaintCount() const { return paintCount_; }
  // Lets go of the decoded pixels of both images (a hidden bar); they are decoded again when
  // the bar next paints.
  void DiscardImages() {
    frameImage.Discard();
    fillImage.Discard();
  }

  CGdiPlusBitmapResource frameImage;
  CGdiPlusBitmapResource fillImage;
  int x = -1, y = -1;
  float scaleX = 1.0f, scaleY = 1.0f;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  void Paint(HDC dc);
  int lastPos_ = -2;
  uint32_t lastPaint_ = 0;
  unsigned paintCount_ = 0;
};

class CColorStatic : public CStatic {
 public:
  ~CColorStatic() override;
  void SetText(const std::u16string& text);
  const std::u16string& GetText() const { return text_; }

  COLORREF textColor = RGB(255, 255, 255);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;  // 37
  BYTE bold = 0;
  int fontHeight = -1;  // negative: the parent's font height

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  void Paint(HDC dc);
  std::u16string text_;
  Bitmap backgroundBitmap_;
  MemoryDc backgroundDc_;
};

class CMultiLineListBox : public CListBox {
 public:
  struct Item {
    std::u16string text;
    BYTE flag = 0;  // shows the marker image
  };
  ~CMultiLineListBox() override;

  // Appends a row; returns its index (negative when the list refused it).
  int AddItem(const std::u16string& text, BYTE flag);
  const Item* GetItem(int index) const;
  // Removes a row and releases its record; all rows.
  void DeleteItem(int index);
  void ResetContent();

  COLORREF backgroundColor = 0x151E2B;
  COLORREF textColor = 0xFFFFFF;
  COLORREF selectionColor = 0x00000B;
  CImageEx selectedIcon, icon;
  int iconOffsetX = 0, iconOffsetY = 0;
  CImageEx separatorImage;
  int separatorOffsetX = 0, separatorOffsetY = 0;
  CImageEx selectionImage;
  int selectionOffsetX = 0, selectionOffsetY = 0;
  CImageEx markerImage;
  int markerOffsetX = 0, markerOffsetY = 0;
  BYTE bold = 0;
  int fontHeight = 12;
  float scaleX = 1.0f, scaleY = 1.0f;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  void DrawItem(DRAWITEMSTRUCT* dis) override;
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;

 private:
  void ReleaseItems();
  HFONT MakeFont(bool smoothed = false) const;  // the caller deletes it
};

// Places a child window by anchors in its parent's client coordinates (negative: not set),
// with its size scaled when the scale is not 1.0; repaints it.
void MoveAnchored(HWND window, int left, int top, int right, int bottom, float sx, float sy);
inline void MoveAnchored(CWnd& window, int left, int top, int right, int bottom, float sx, float sy) {
  MoveAnchored(window.GetSafeHwnd(), left, top, right, bottom, sx, sy);
}

}  // namespace vlm::ui
