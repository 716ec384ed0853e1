#pragma once
// PNG resources held as GDI+ bitmaps. The bitmap reads from a stream over a global memory block
// that holds a copy of the PNG, so the block lives exactly as long as the bitmap: releasing an
// image deletes the bitmap first, then unlocks and frees the block. GDI+ must be running.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

namespace vlm::ui {

class CBitMap {
 public:
  CBitMap() = default;
  virtual ~CBitMap() = default;
  CBitMap(const CBitMap&) = delete;
  CBitMap& operator=(const CBitMap&) = delete;
  Gdiplus::Bitmap* GetBitmap() const { return bitmap_.get(); }

 protected:
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

class CImageResource : public CBitMap {
 public:
  ~CImageResource() override { Release(); }
  // Loads PNG resource `id` of `module`; false (and empty) when it is missing, empty or broken.
  bool Load(UINT id, HINSTANCE module);
  // Takes over a block holding a PNG (owned from the call on, also when decoding fails).
  bool LoadFromMemory(HGLOBAL block);
  void Release();
  bool IsLoaded() const { return bitmap_ && block_; }
  UINT Width() const;
  UINT Height() const;

 private:
  HGLOBAL block_ = nullptr;
  bool locked_ = false;
};

class CGdiPlusBitmap {
 public:
  CGdiPlusBitmap() = default;
  virtual ~CGdiPlusBitmap() = default;
  CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
  CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;
  Gdiplus::Bitmap* GetBitmap() const { return bitmap_.get(); }

 protected:
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
 public:
  ~CGdiPlusBitmapResource() override { Release(); }
  bool Load(UINT id);  // from the program's own module
  void Release();
  bool IsLoaded() const { return bitmap_ && block_; }
  UINT Width() const;
  UINT Height() const;

 private:
  HGLOBAL block_ = nullptr;
};

// An image with the position and scale factors its owner gives it.
class CImageEx {
 public:
  virtual ~CImageEx() = default;
  bool Load(UINT id, HINSTANCE module) { return image.Load(id, module); }
  bool IsLoaded() const { return image.IsLoaded(); }
  UINT Width() const { return image.Width(); }
  UINT Height() const { return image.Height(); }
  // Draws at (x, y) x scale, size x scale x size scale; GDI+ errors stay in the graphics'
  // last status.
  void Draw(Gdiplus::Graphics& g) const;

  CImageResource image;
  int x = 0, y = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  float sizeScaleX = 1.0f, sizeScaleY = 1.0f;
};

// Copies PNG resource `id` of `module` into a new moveable block (locked when `lock`) and
// decodes it. On failure everything made is freed and false returned.
bool LoadPngResource(UINT id, HINSTANCE module, HGLOBAL& block, std::unique_ptr<Gdiplus::Bitmap>& bitmap);

}  // namespace vlm::ui
