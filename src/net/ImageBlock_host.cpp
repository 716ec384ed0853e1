/*
 * Host ImageBlock on a zero-filled vector; nativeHandle returns the data pointer, and a failed
 * allocation gives null instead of an exception.
 */
#include <new>
#include <vector>

#include "net/ImageBlock.h"

namespace vlm {
namespace {
class HeapImageBlock final : public ImageBlock {
 public:
  explicit HeapImageBlock(size_t size) : bytes_(size, 0) {}
  uint8_t* data() override { return bytes_.data(); }
  size_t size() const override { return bytes_.size(); }
  void* nativeHandle() override { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
};
}  // namespace

std::unique_ptr<ImageBlock> AllocateImageBlock(size_t size) {
  try {
    return std::make_unique<HeapImageBlock>(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace vlm
