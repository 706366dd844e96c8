/*
 * Copies the window's back buffer into an image with its top row first and every pixel opaque, and
 * can pass that image on to be written as a PNG.
 */
#include "engine/render/Screenshot.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace engine {

Image Screenshot::Capture(glm::ivec2 size) {
  // An empty size gives a default image, before any GL call is made.
  if (size.x <= 0 || size.y <= 0) return {};
  Image image(size.x, size.y);
  std::vector<std::uint8_t>& pixels = image.Pixels();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows must arrive without padding, because the flip below steps by exactly width times four
  // bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows start at the bottom.
  const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
  std::vector<std::uint8_t> row(stride);
  // Rows trade places from the outside in; at height 5, 0 swaps with 4, 1 with 3, and 2 stays.
  for (int y = 0; y < size.y / 2; ++y) {
    std::uint8_t* top = pixels.data() + static_cast<std::size_t>(y) * stride;
    std::uint8_t* bottom = pixels.data() + static_cast<std::size_t>(size.y - 1 - y) * stride;
    std::memcpy(row.data(), top, stride);
    std::memcpy(top, bottom, stride);
    std::memcpy(bottom, row.data(), stride);
  }
  // The window is opaque whatever the blending left in the alpha channel.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return image;
}

bool Screenshot::Save(glm::ivec2 size, const std::filesystem::path& path) { return Capture(size).WritePng(path); }

}  // namespace engine
