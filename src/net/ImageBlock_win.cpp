/*
 * Windows ImageBlock that owns a fixed, zero-initialised GlobalAlloc block and frees it in its
 * destructor; copying is deleted so the handle is freed exactly once.
 */
#include <windows.h>

#include "net/ImageBlock.h"

namespace vlm {
namespace {
class GlobalImageBlock final : public ImageBlock {
 public:
  GlobalImageBlock(HGLOBAL handle, size_t size) : handle_(handle), size_(size) {}
  ~GlobalImageBlock() override { ::GlobalFree(handle_); }
  GlobalImageBlock(const GlobalImageBlock&) = delete;
  GlobalImageBlock& operator=(const GlobalImageBlock&) = delete;
  // GMEM_FIXED: the handle is the address.
  uint8_t* data() override { return static_cast<uint8_t*>(static_cast<void*>(handle_)); }
  size_t size() const override { return size_; }
  void* nativeHandle() override { return handle_; }

 private:
  HGLOBAL handle_;
  size_t size_;
};
}  // namespace

std::unique_ptr<ImageBlock> AllocateImageBlock(size_t size) {
  HGLOBAL h = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
  // A failed GlobalAlloc gives null, the same as the host version.
  if (!h) return nullptr;
  return std::make_unique<GlobalImageBlock>(h, size);
}

}  // namespace vlm
