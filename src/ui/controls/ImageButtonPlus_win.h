#pragma once
// The skinned push button: an owner-drawn button that shows one of four PNG images over a
// snapshot of the background it covers, double buffered.
#include <windows.h>

#include "ui/controls/Images_win.h"
#include "ui/framework/Controls_win.h"
#include "ui/framework/Gdi_win.h"

namespace vlm::ui {

class CImageButtonPlus : public CButton {
 public:
  CImageButtonPlus() = default;
  ~CImageButtonPlus() override;

  bool LoadImages(HINSTANCE module, UINT normalId, UINT hoverId);
  bool LoadDisabledImage(HINSTANCE module);  // always resource 222
  bool LoadSelectedImage(HINSTANCE module, UINT id);
  // The button owns `block` from the call on; false when it holds no decodable PNG.
  bool SetImageFromMemory(HGLOBAL block);
  // Scales all four images by (sx, sy) and moves the button to (x, y) (scaled unless both are
  // 1.0) with the normal image's scaled size.
  void Place(int x, int y, float sx, float sy);
  // Lets go of the decoded pixels of the resource images (a hidden button); they are decoded
  // again when next drawn.
  void DiscardImages();

  bool IsHover() const { return hover_ != FALSE; }
  // The image DrawItem would paint now (null when it paints nothing).
  const CImageEx* ChosenImage() const;

  BOOL selected = FALSE;  // set by the owner, who then invalidates the button
  CImageEx normalImage, hoverImage, disabledImage, selectedImage;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  void DrawItem(DRAWITEMSTRUCT* dis) override;

 private:
  BOOL hover_ = FALSE;
  BOOL hoverShown_ = FALSE;
  Bitmap backgroundBitmap_;
  MemoryDc backgroundDc_;
  Bitmap bufferBitmap_;
  MemoryDc bufferDc_;
};

}  // namespace vlm::ui
