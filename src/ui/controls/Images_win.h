#pragma once
// PNG resources held as GDI+ bitmaps, decoded when first drawn. A resource image only notes its
// resource and reads its size from the PNG header when it is loaded; the pixels are decoded the
// first time the bitmap is asked for, and shared with every other holder of the same resource
// for as long as any of them keeps it, so no resource is decoded twice at once.
//
// A PNG is decoded by the program's own decoder straight into the pixel buffer a GDI+ bitmap
// then draws from (no copy). Should that decoder refuse it (an image from elsewhere may be in
// another format), the system's decoder reads it from a stream over a global memory block that
// holds a copy of it; the pixels are then copied into a bitmap of their own and the decoder and
// block let go, since a bitmap read from a stream keeps both (a second copy of the pixels) while
// it lives. Where that copy cannot be made, the bitmap over the block is kept, and the block lives
// exactly as long as it: the bitmap is deleted first, then the block unlocked and freed. GDI+
// must be running while anything is decoded or released.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "ui/controls/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vlm::ui {

// A decoded PNG: a bitmap over pixels of its own, or over the block it reads from.
class DecodedPng {
 public:
  DecodedPng(HGLOBAL block, bool locked, std::unique_ptr<Gdiplus::Bitmap> bitmap)
      : block_(block), locked_(locked), bitmap_(std::move(bitmap)) {}
  // A bitmap drawing from `pixels` (32-bit ARGB rows of width * 4 bytes), which it keeps.
  DecodedPng(uint32_t width, uint32_t height, std::vector<uint8_t> pixels);
  ~DecodedPng();
  DecodedPng(const DecodedPng&) = delete;
  DecodedPng& operator=(const DecodedPng&) = delete;
  Gdiplus::Bitmap* Bitmap() const { return bitmap_.get(); }

 private:
  HGLOBAL block_ = nullptr;
  bool locked_ = false;
  std::vector<uint8_t> pixels_;  // declared before the bitmap, so the bitmap goes first
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

// PNG resource `id` of `module` decoded, or the one decoded earlier that someone still holds.
// Null when it is missing, empty or broken.
std::shared_ptr<DecodedPng> SharedPngResource(UINT id, HINSTANCE module);

// A PNG resource (decoded on first use) or a PNG in a memory block (decoded at once).
class LazyPng {
 public:
  // Notes resource `id` of `module`; false (and empty) when it is missing or has no PNG header.
  bool SetResource(UINT id, HINSTANCE module);
  // Takes over a block holding a PNG (owned from the call on, also when decoding fails).
  bool SetMemory(HGLOBAL block);
  // Forgets the image.
  void Release();
  // Lets go of the decoded pixels; a resource is decoded again when it is next drawn.
  void Discard();
  // There is an image to draw (a resource that turns out not to decode stops being one).
  bool IsLoaded() const { return (resource_ && !failed_) || decoded_; }
  bool IsDecoded() const { return decoded_ != nullptr; }
  // The bitmap, decoded now if it was not yet; null when there is none.
  Gdiplus::Bitmap* Bitmap() const;
  UINT Width() const { return IsLoaded() ? width_ : 0; }
  UINT Height() const { return IsLoaded() ? height_ : 0; }

 private:
  UINT id_ = 0;
  HINSTANCE module_ = nullptr;
  bool resource_ = false;
  UINT width_ = 0, height_ = 0;
  mutable bool failed_ = false;
  mutable std::shared_ptr<DecodedPng> decoded_;
};

class CBitMap {
 public:
  CBitMap() = default;
  virtual ~CBitMap() = default;
  CBitMap(const CBitMap&) = delete;
  CBitMap& operator=(const CBitMap&) = delete;
  Gdiplus::Bitmap* GetBitmap() const { return png_.Bitmap(); }

 protected:
  LazyPng png_;
};

class CImageResource : public CBitMap {
 public:
  ~CImageResource() override { Release(); }
  // Notes PNG resource `id` of `module`; false (and empty) when it is missing or not a PNG.
  bool Load(UINT id, HINSTANCE module) { return png_.SetResource(id, module); }
  // Takes over a block holding a PNG (owned from the call on, also when decoding fails).
  bool LoadFromMemory(HGLOBAL block) { return png_.SetMemory(block); }
  void Release() { png_.Release(); }
  void Discard() { png_.Discard(); }
  bool IsLoaded() const { return png_.IsLoaded(); }
  bool IsDecoded() const { return png_.IsDecoded(); }
  UINT Width() const { return png_.Width(); }
  UINT Height() const { return png_.Height(); }
};

class CGdiPlusBitmap {
 public:
  CGdiPlusBitmap() = default;
  virtual ~CGdiPlusBitmap() = default;
  CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
  CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;
  Gdiplus::Bitmap* GetBitmap() const { return png_.Bitmap(); }

 protected:
  LazyPng png_;
};

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
 public:
  ~CGdiPlusBitmapResource() override { Release(); }
  bool Load(UINT id) { return png_.SetResource(id, ::GetModuleHandleW(nullptr)); }  // the program's own module
  void Release() { png_.Release(); }
  void Discard() { png_.Discard(); }
  bool IsLoaded() const { return png_.IsLoaded(); }
  UINT Width() const { return png_.Width(); }
  UINT Height() const { return png_.Height(); }
};

// An image with the position and scale factors its owner gives it.
class CImageEx {
 public:
  virtual ~CImageEx() = default;
  bool Load(UINT id, HINSTANCE module) { return image.Load(id, module); }
  bool IsLoaded() const { return image.IsLoaded(); }
  UINT Width() const { return image.Width(); }
  UINT Height() const { return image.Height(); }
  // Draws at (x, y) x scale, size x scale x size scale, decoding the image first if needed;
  // GDI+ errors stay in the graphics' last status.
  void Draw(Gdiplus::Graphics& g) const;
  // Where Draw puts the image (from the size in its header; nothing is decoded).
  RectF DrawRect() const;

  CImageResource image;
  int x = 0, y = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  float sizeScaleX = 1.0f, sizeScaleY = 1.0f;
};

}  // namespace vlm::ui
