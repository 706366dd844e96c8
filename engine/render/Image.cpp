/*
 * Keeps a picture as one flat byte array, four bytes per pixel with no padding between rows, and
 * reads, writes, shrinks and saves it. At and Set find a pixel from the same offset formula and
 * check its position by assertion alone. Halved wraps HalvedPixels, which works on bare bytes so
 * that pictures with another channel count can share it.
 */
#include "engine/render/Image.h"

#include <spdlog/spdlog.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cassert>

namespace engine {

Image::Image(int width, int height, glm::u8vec4 fill) : _width(width), _height(height) {
  assert(width >= 0 && height >= 0 && "image sizes are not negative");
  // Widened before multiplying, so a large picture does not overflow int.
  _pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < _pixels.size(); i += 4) {
    _pixels[i] = fill.r;
    _pixels[i + 1] = fill.g;
    _pixels[i + 2] = fill.b;
    _pixels[i + 3] = fill.a;
  }
}

glm::u8vec4 Image::At(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < _width && y < _height && "pixel inside the image");
  // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
  return {_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]};
}

void Image::Set(int x, int y, glm::u8vec4 color) {
  assert(x >= 0 && y >= 0 && x < _width && y < _height && "pixel inside the image");
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
  _pixels[i] = color.r;
  _pixels[i + 1] = color.g;
  _pixels[i + 2] = color.b;
  _pixels[i + 3] = color.a;
}

Image Image::Halved() const {
  Image half;
  // These sizes must follow the same rule as HalvedPixels, or the byte count would no longer match
  // width and height.
  half._width = std::max(1, _width / 2);
  half._height = std::max(1, _height / 2);
  half._pixels = HalvedPixels(_pixels, _width, _height, 4);
  return half;
}

std::vector<std::uint8_t> Image::HalvedPixels(std::span<const std::uint8_t> pixels, int width, int height,
                                              int channels) {
  assert(pixels.size() ==
             static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels) &&
         "a whole picture to halve");
  const int halfWidth = std::max(1, width / 2);
  const int halfHeight = std::max(1, height / 2);
  std::vector<std::uint8_t> half(static_cast<std::size_t>(halfWidth) * static_cast<std::size_t>(halfHeight) *
                                 static_cast<std::size_t>(channels));
  // Distance to the second sample: 1 normally, 0 on a side of 1, where stepping on would leave the
  // picture.
  const int dx = width > 1 ? 1 : 0;
  const int dy = height > 1 ? 1 : 0;
  const auto pixel = static_cast<std::size_t>(channels);
  const auto row = static_cast<std::size_t>(width) * pixel;
  std::uint8_t* out = half.data();
  for (int y = 0; y < halfHeight; ++y) {
    // Output row y covers source rows 2y and 2y + 1. With 5 source rows, two are produced from
    // rows 0 to 3.
    const std::uint8_t* top = pixels.data() + static_cast<std::size_t>(y) * (1 + dy) * row;
    const std::uint8_t* bottom = top + dy * row;
    for (int x = 0; x < halfWidth; ++x) {
      const std::size_t left = static_cast<std::size_t>(x) * (1 + dx) * pixel;
      const std::size_t right = left + dx * pixel;
      // The sum is an int, as four bytes reach 1020. Adding 2 rounds to nearest: 1, 2, 2, 2 sum to
      // 7 and give 2, where plain division gives 1.
      for (std::size_t c = 0; c < pixel; ++c) {
        // A side of 1 reads its one pixel twice.
        const int sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
        *out++ = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
  return half;
}

bool Image::WritePng(const std::filesystem::path& path) const {
  if (Empty()) {
    spdlog::error("render: refusing to write an empty image to {}", path.string());
    return false;
  }
  // The last argument is the row stride in bytes; the writer reports failure as 0.
  const int ok = stbi_write_png(path.string().c_str(), _width, _height, 4, _pixels.data(), _width * 4);
  if (ok == 0) {
    spdlog::error("render: could not write PNG {}", path.string());
    return false;
  }
  return true;
}

}  // namespace engine
