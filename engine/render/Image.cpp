/*
 * Keeps a picture as one flat byte array, four bytes per pixel and row after row, and hands it to
 * stb for PNG output. The constructor, At, Set and WritePng all rely on that same layout, with no
 * padding between rows.
 */
#include "engine/render/Image.h"

#include <spdlog/spdlog.h>
#include <stb/stb_image_write.h>

#include <cassert>

namespace engine {

Image::Image(int width, int height, glm::u8vec4 fill) : _width(width), _height(height) {
  assert(width >= 0 && height >= 0 && "image sizes are not negative");
  // Each size is widened before the multiplication, so a large picture does not overflow int.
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
  // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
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

bool Image::WritePng(const std::filesystem::path& path) const {
  if (Empty()) {
    spdlog::error("render: refusing to write an empty image to {}", path.string());
    return false;
  }
  // The last argument is the length of a row in bytes; stb returns 0 on failure.
  const int ok = stbi_write_png(path.string().c_str(), _width, _height, 4, _pixels.data(), _width * 4);
  if (ok == 0) {
    spdlog::error("render: could not write PNG {}", path.string());
    return false;
  }
  return true;
}

}  // namespace engine
