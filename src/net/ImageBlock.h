#pragma once
// Memory that holds a downloaded banner image. In the Windows build it is fixed, zero-initialised
// global memory (GlobalAlloc), which the window code turns into a stream for GDI+.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vlm {

class ImageBlock {
 public:
  virtual ~ImageBlock() = default;
  virtual uint8_t* data() = 0;
  virtual size_t size() const = 0;
  virtual void* nativeHandle() = 0;  // the HGLOBAL on Windows; the data pointer on the host
};

// Zero-initialised memory of exactly size bytes; null when it cannot be had.
std::unique_ptr<ImageBlock> AllocateImageBlock(size_t size);

}  // namespace vlm
