#pragma once
// The size a PNG declares in its header, read without decoding it: the skin's images are placed
// by their sizes long before most of them are drawn.
#include <cstddef>
#include <cstdint>

namespace vlm::ui {

// Width and height of the IHDR chunk that must follow the PNG signature. False (and both 0)
// when the bytes are too short, the signature or the chunk is not there, or a size is 0 or
// above 2^31 - 1.
bool ReadPngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height);

}  // namespace vlm::ui
