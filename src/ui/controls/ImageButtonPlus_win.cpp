/*
 * Draws a skinned owner-drawn button that picks one of four images by its enabled, selected and
 * hover state and paints it over a copy of the background taken at the first erase. Mouse tracking
 * messages switch hover on and off and invalidate the button on each change. DrawItem composes the
 * background and the image in a memory DC and copies the result to the window in one blit. Until a
 * snapshot exists, the image is drawn over whatever the buffer last held.
 */
#include "ui/controls/ImageButtonPlus_win.h"

#include "ui/controls/Geometry.h"

namespace vlm::ui {

namespace {
constexpr UINT kDisabledImageId = 222;
}

CImageButtonPlus::~CImageButtonPlus() {
  // DCs before their bitmaps: each DC selects its original bitmap back when it goes.
  bufferDc_.Reset();
  bufferBitmap_.Reset();
  backgroundDc_.Reset();
  backgroundBitmap_.Reset();
  hover_ = hoverShown_ = selected = FALSE;
  normalImage.image.Release();
  hoverImage.image.Release();
  disabledImage.image.Release();
  selectedImage.image.Release();
}

bool CImageButtonPlus::LoadImages(HINSTANCE module, UINT normalId, UINT hoverId) {
  // Both loads run even when the first one fails, so a missing normal image does not stop the
  // hover image from loading.
  const bool a = normalImage.Load(normalId, module);
  const bool b = hoverImage.Load(hoverId, module);
  return a && b;
}

bool CImageButtonPlus::LoadDisabledImage(HINSTANCE module) { return disabledImage.Load(kDisabledImageId, module); }

bool CImageButtonPlus::LoadSelectedImage(HINSTANCE module, UINT id) { return selectedImage.Load(id, module); }

bool CImageButtonPlus::SetImageFromMemory(HGLOBAL block) { return normalImage.image.LoadFromMemory(block); }

void CImageButtonPlus::Place(int x, int y, float sx, float sy) {
  // Every image gets the scale, loaded or not, so all four are drawn at the same scale.
  for (CImageEx* img : {&normalImage, &hoverImage, &disabledImage, &selectedImage}) {
    img->scaleX = sx;
    img->scaleY = sy;
  }
  // The size comes from the normal image alone: a 40 x 20 image at 1.5 makes a 60 x 30 button.
  const Rect r = PlaceRect(x, y, sx, sy, normalImage.Width(), normalImage.Height());
  ::MoveWindow(hwnd_, r.left, r.top, r.Width(), r.Height(), TRUE);
}

void CImageButtonPlus::DiscardImages() {
  for (CImageEx* img : {&normalImage, &hoverImage, &disabledImage, &selectedImage}) img->image.Discard();
}

const CImageEx* CImageButtonPlus::ChosenImage() const {
  const CImageEx* img;
  // The priority is disabled, then selected, then hover, then normal; the first two fall through
  // when their image is not loaded.
  if (!::IsWindowEnabled(hwnd_) && disabledImage.IsLoaded())
    img = &disabledImage;
  else if (selected && selectedImage.IsLoaded())
    img = &selectedImage;
  else if (hover_)
    img = &hoverImage;
  else
    img = &normalImage;
  // Null when the chosen image is not loaded; DrawItem then draws nothing.
  return img->IsLoaded() ? img : nullptr;
}

bool CImageButtonPlus::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT tme{};
      tme.cbSize = sizeof tme;
      // Each move re-arms tracking so that hover and leave messages keep arriving, and the 1 ms
      // hover time makes WM_MOUSEHOVER follow almost at once.
      tme.dwFlags = TME_HOVER | TME_LEAVE;
      tme.hwndTrack = hwnd_;
      tme.dwHoverTime = 1;
      ::TrackMouseEvent(&tme);
      return false;
    }
    case WM_MOUSEHOVER:
      if (hoverImage.IsLoaded()) {
        hover_ = TRUE;
        // hoverShown_ limits the repaint to the first hover message after entering; later hovers
        // only keep hover_ set.
        if (!hoverShown_) {
          ::InvalidateRect(hwnd_, nullptr, TRUE);
          hoverShown_ = TRUE;
        }
      }
      result = 0;
      return true;
    case WM_MOUSELEAVE:
      if (hoverImage.IsLoaded()) {
        // Leaving clears both flags and repaints, so the next hover repaints again.
        hover_ = FALSE;
        hoverShown_ = FALSE;
        ::InvalidateRect(hwnd_, nullptr, TRUE);
      }
      result = 0;
      return true;
    case WM_ERASEBKGND:
      // Never erased: the first erase keeps what the parent painted under the button.
      if (!backgroundDc_) {
        const RECT rc = GetClientRect();
        WindowDc client(hwnd_);
        backgroundBitmap_.Reset(::CreateCompatibleBitmap(client.Get(), rc.right, rc.bottom));
        backgroundDc_.Create(client.Get());
        backgroundDc_.Select(backgroundBitmap_.Get());
        ::BitBlt(backgroundDc_.Get(), 0, 0, rc.right, rc.bottom, client.Get(), 0, 0, SRCCOPY);
      }
      // Returning 1 reports the background as erased, so nothing is cleared behind the image.
      result = 1;
      return true;
    default:
      return false;
  }
}

void CImageButtonPlus::DrawItem(DRAWITEMSTRUCT*) {
  // A minimised window is not drawn.
  if (IsIconic()) return;
  const CImageEx* img = ChosenImage();
  if (!img) return;
  WindowDc dc(hwnd_);
  const RECT rc = GetClientRect();
  // The buffer is created once, sized to the client rectangle at the first draw.
  if (!bufferDc_) {
    bufferBitmap_.Reset(::CreateCompatibleBitmap(dc.Get(), rc.right, rc.bottom));
    bufferDc_.Create(dc.Get());
  }
  bufferDc_.Select(bufferBitmap_.Get());
  {
    Gdiplus::Graphics g(bufferDc_.Get());
    // The background goes into the buffer first and the image over it, so the window receives one
    // finished copy.
    if (backgroundDc_)
      ::BitBlt(bufferDc_.Get(), 0, 0, rc.right, rc.bottom, backgroundDc_.Get(), 0, 0, SRCCOPY);
    img->Draw(g);
    // The synchronous flush makes GDI+ finish drawing before the buffer is copied to the window.
    g.Flush(Gdiplus::FlushIntentionSync);
    ::BitBlt(dc.Get(), 0, 0, rc.right, rc.bottom, bufferDc_.Get(), 0, 0, SRCCOPY);
  }
}

}  // namespace vlm::ui
