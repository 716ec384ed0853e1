#include "ui/controls/Images_win.h"

#include <cstring>
#include <map>
#include <utility>

#include "ui/controls/Geometry.h"
#include "ui/controls/PngDecoder.h"
#include "ui/controls/PngHeader.h"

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

// The pixels of a decoded bitmap in a bitmap of their own. A bitmap read from a stream keeps its
// decoder, and with it a second copy of the pixels and the PNG block, for as long as it lives;
// the copy needs neither. Null when the copy cannot be made.
std::unique_ptr<Gdiplus::Bitmap> DetachedCopy(Gdiplus::Bitmap& source) {
  const UINT w = source.GetWidth(), h = source.GetHeight();
  if (w == 0 || h == 0) return nullptr;
  auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(w), static_cast<INT>(h), PixelFormat32bppARGB);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Rect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
  Gdiplus::BitmapData in{}, out{};
  if (source.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &in) != Gdiplus::Ok) return nullptr;
  if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &out) != Gdiplus::Ok) {
    source.UnlockBits(&in);
    return nullptr;
  }
  for (UINT y = 0; y < h; ++y)
    std::memcpy(static_cast<BYTE*>(out.Scan0) + static_cast<ptrdiff_t>(y) * out.Stride,
                static_cast<const BYTE*>(in.Scan0) + static_cast<ptrdiff_t>(y) * in.Stride, size_t{w} * 4);
  copy->UnlockBits(&out);
  source.UnlockBits(&in);
  return copy;
}

// The decoded PNG: its pixels alone where they can be copied out (the block is freed at once),
// else the bitmap over the block.
std::shared_ptr<DecodedPng> Decoded(HGLOBAL block, bool locked, std::unique_ptr<Gdiplus::Bitmap> bmp) {
  if (auto copy = DetachedCopy(*bmp)) {
    bmp.reset();
    if (locked) ::GlobalUnlock(block);
    ::GlobalFree(block);
    return std::make_shared<DecodedPng>(nullptr, false, std::move(copy));
  }
  return std::make_shared<DecodedPng>(block, locked, std::move(bmp));
}

// The bytes of PNG resource `id` (they live as long as the module); false when missing or empty.
bool ResourceBytes(UINT id, HINSTANCE module, const void*& data, DWORD& size) {
  HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
  if (!res) return false;
  size = ::SizeofResource(module, res);
  if (size == 0) return false;
  HGLOBAL loaded = ::LoadResource(module, res);
  data = loaded ? ::LockResource(loaded) : nullptr;
  return data != nullptr;
}

// The image decoded by the program's own decoder; null when it refuses the bytes or the bitmap
// cannot be made.
std::shared_ptr<DecodedPng> OwnDecode(const void* data, size_t size) {
  PngImage image;
  if (DecodePng(static_cast<const uint8_t*>(data), size, image) != PngError::None) return nullptr;
  auto decoded = std::make_shared<DecodedPng>(image.width, image.height, std::move(image.bgra));
  if (!decoded->Bitmap()) return nullptr;
  return decoded;
}

// Decodes the resource in place; failing that, copies it into a new moveable block, kept locked
// while the system's decoder reads from it. On failure everything made is freed and null returned.
std::shared_ptr<DecodedPng> DecodePngResource(UINT id, HINSTANCE module) {
  const void* data = nullptr;
  DWORD size = 0;
  if (!ResourceBytes(id, module, data, size)) return nullptr;
  if (auto own = OwnDecode(data, size)) return own;
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  void* dst = ::GlobalLock(copy);
  if (!dst) {
    ::GlobalFree(copy);
    return nullptr;
  }
  std::memcpy(dst, data, size);
  auto bmp = BitmapOverBlock(copy);
  if (!bmp) {
    ::GlobalUnlock(copy);
    ::GlobalFree(copy);
    return nullptr;
  }
  return Decoded(copy, true, std::move(bmp));
}
}  // namespace

DecodedPng::DecodedPng(uint32_t width, uint32_t height, std::vector<uint8_t> pixels) : pixels_(std::move(pixels)) {
  if (width == 0 || height == 0 || width > 0x7fffffffu / 4 || pixels_.size() < size_t{width} * height * 4) return;
  bitmap_ = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(width), static_cast<INT>(height),
                                              static_cast<INT>(width * 4), PixelFormat32bppARGB, pixels_.data());
  if (bitmap_->GetLastStatus() != Gdiplus::Ok) bitmap_.reset();
}

DecodedPng::~DecodedPng() {
  bitmap_.reset();
  if (block_) {
    if (locked_) ::GlobalUnlock(block_);
    ::GlobalFree(block_);
  }
}

std::shared_ptr<DecodedPng> SharedPngResource(UINT id, HINSTANCE module) {
  // Only weak references: the pixels go when the last holder lets go of them. The window thread
  // is the only one that draws.
  static std::map<std::pair<HINSTANCE, UINT>, std::weak_ptr<DecodedPng>> decoded;
  std::weak_ptr<DecodedPng>& slot = decoded[{module, id}];
  if (auto held = slot.lock()) return held;
  auto fresh = DecodePngResource(id, module);
  slot = fresh;
  return fresh;
}

bool LazyPng::SetResource(UINT id, HINSTANCE module) {
  Release();
  const void* data = nullptr;
  DWORD size = 0;
  uint32_t w = 0, h = 0;
  if (!ResourceBytes(id, module, data, size) || !ReadPngSize(static_cast<const uint8_t*>(data), size, w, h))
    return false;
  id_ = id;
  module_ = module;
  resource_ = true;
  width_ = w;
  height_ = h;
  return true;
}

bool LazyPng::SetMemory(HGLOBAL block) {
  Release();
  if (!block) return false;
  // Images from memory come from the network (the service's banner): only the program's own PNG
  // decoder sees them, never the system's decoders of every format. The block is let go at once.
  std::shared_ptr<DecodedPng> own;
  if (const void* p = ::GlobalLock(block)) {
    own = OwnDecode(p, ::GlobalSize(block));
    ::GlobalUnlock(block);
  }
  ::GlobalFree(block);
  if (!own) return false;
  width_ = own->Bitmap()->GetWidth();
  height_ = own->Bitmap()->GetHeight();
  decoded_ = std::move(own);
  return true;
}

void LazyPng::Release() {
  decoded_.reset();
  id_ = 0;
  module_ = nullptr;
  resource_ = false;
  failed_ = false;
  width_ = height_ = 0;
}

void LazyPng::Discard() {
  if (resource_) decoded_.reset();  // an image from memory could not be made again
}

Gdiplus::Bitmap* LazyPng::Bitmap() const {
  if (!decoded_ && resource_ && !failed_) {
    decoded_ = SharedPngResource(id_, module_);
    failed_ = decoded_ == nullptr;
  }
  return decoded_ ? decoded_->Bitmap() : nullptr;
}

RectF CImageEx::DrawRect() const {
  return ImageDrawRect(x, y, Width(), Height(), scaleX, scaleY, sizeScaleX, sizeScaleY);
}

void CImageEx::Draw(Gdiplus::Graphics& g) const {
  Gdiplus::Bitmap* bmp = image.GetBitmap();
  if (!bmp) return;
  if (scaleX != 1.0f || scaleY != 1.0f || sizeScaleX != 1.0f || sizeScaleY != 1.0f)
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  const RectF r = ImageDrawRect(x, y, bmp->GetWidth(), bmp->GetHeight(), scaleX, scaleY, sizeScaleX, sizeScaleY);
  g.DrawImage(bmp, Gdiplus::RectF(r.x, r.y, r.w, r.h));
}

}  // namespace vlm::ui
