#include "ui/controls/Images_win.h"

#include <cstring>

#include "ui/controls/Geometry.h"

namespace vlm::ui {

namespace {
// A bitmap over a stream on the block; the stream never frees the block.
std::unique_ptr<Gdiplus::Bitmap> BitmapOverBlock(HGLOBAL block) {
  IStream* stream = nullptr;
  if (FAILED(::CreateStreamOnHGlobal(block, FALSE, &stream)) || !stream) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bmp(Gdiplus::Bitmap::FromStream(stream));
  stream->Release();
  if (bmp && bmp->GetLastStatus() != Gdiplus::Ok) bmp.reset();
  return bmp;
}
}  // namespace

bool LoadPngResource(UINT id, HINSTANCE module, HGLOBAL& block, std::unique_ptr<Gdiplus::Bitmap>& bitmap) {
  HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
  if (!res) return false;
  const DWORD size = ::SizeofResource(module, res);
  if (size == 0) return false;
  HGLOBAL loaded = ::LoadResource(module, res);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return false;
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return false;
  void* dst = ::GlobalLock(copy);
  if (!dst) {
    ::GlobalFree(copy);
    return false;
  }
  std::memcpy(dst, data, size);
  auto bmp = BitmapOverBlock(copy);
  if (!bmp) {
    ::GlobalUnlock(copy);
    ::GlobalFree(copy);
    return false;
  }
  block = copy;  // stays locked until the image is released
  bitmap = std::move(bmp);
  return true;
}

bool CImageResource::Load(UINT id, HINSTANCE module) {
  Release();
  if (!LoadPngResource(id, module, block_, bitmap_)) return false;
  locked_ = true;
  return true;
}

bool CImageResource::LoadFromMemory(HGLOBAL block) {
  Release();
  if (!block) return false;
  block_ = block;
  locked_ = false;
  bitmap_ = BitmapOverBlock(block);
  return bitmap_ != nullptr;
}

void CImageResource::Release() {
  bitmap_.reset();
  if (block_) {
    if (locked_) ::GlobalUnlock(block_);
    ::GlobalFree(block_);
  }
  block_ = nullptr;
  locked_ = false;
}

UINT CImageResource::Width() const { return IsLoaded() ? bitmap_->GetWidth() : 0; }
UINT CImageResource::Height() const { return IsLoaded() ? bitmap_->GetHeight() : 0; }

bool CGdiPlusBitmapResource::Load(UINT id) {
  Release();
  return LoadPngResource(id, ::GetModuleHandleW(nullptr), block_, bitmap_);
}

void CGdiPlusBitmapResource::Release() {
  bitmap_.reset();
  if (block_) {
    ::GlobalUnlock(block_);
    ::GlobalFree(block_);
  }
  block_ = nullptr;
}

UINT CGdiPlusBitmapResource::Width() const { return IsLoaded() ? bitmap_->GetWidth() : 0; }
UINT CGdiPlusBitmapResource::Height() const { return IsLoaded() ? bitmap_->GetHeight() : 0; }

void CImageEx::Draw(Gdiplus::Graphics& g) const {
  if (!IsLoaded()) return;
  Gdiplus::Bitmap* bmp = image.GetBitmap();
  if (scaleX != 1.0f || scaleY != 1.0f || sizeScaleX != 1.0f || sizeScaleY != 1.0f)
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  const RectF r = ImageDrawRect(x, y, bmp->GetWidth(), bmp->GetHeight(), scaleX, scaleY, sizeScaleX, sizeScaleY);
  g.DrawImage(bmp, Gdiplus::RectF(r.x, r.y, r.w, r.h));
}

}  // namespace vlm::ui
